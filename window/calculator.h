// Calculator: the program's one window, a borderless pocket calculator. It
// builds its controls from the key table (hotspots over the drawn keys, the
// display, the OFF picture, the face and the covered memory label), runs the
// engine operation of each hotspot clicked and mirrors the engine's two
// texts into the display and the memory label after every key. Dragging
// its bare face moves it (face_drag.h); what its first frame has no use for
// comes after it (first_frame_settle.h); OFF and a close end the program
// (program_end.h).
#pragma once

#include "engine/keypad_engine.h"
#include "engine/keys.h"
#include "window/face_drag.h"
#include "window/program_end.h"
#include "window/qt_warning_box.h"

#include <QWidget>

namespace calc {

class FacePicture;
class MemoryLabel;
class ReadoutLabel;

class Calculator final : public QWidget {
public:
    // Without a warning service of the caller's, warnings are modal boxes.
    explicit Calculator(WarningService* warnings = nullptr);

    // Runs one key, as a click on its hotspot does; refused while the
    // warning is open.
    KeyOutcome Press(Key key);

    [[nodiscard]] const KeypadEngine& engine() const { return engine_; }
    [[nodiscard]] bool WarningOpen() const { return warnings_.open; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void PlaceOnScreen();
    void MirrorTexts();
    void OffClicked();

    // Passes the engine's warning on to the box (or the caller's service)
    // and knows while it is open: the calculator waits for it, so no key
    // may run meanwhile, whatever presses it.
    class WarningGate final : public WarningService {
    public:
        explicit WarningGate(WarningService& shown) : shown_(shown) {}
        void ShowWarning(std::string_view message, std::string_view title) override;
        bool open = false;

    private:
        WarningService& shown_;
    };

    NumberText numbers_;
    QtWarningBox warningBox_;
    WarningGate warnings_;
    KeypadEngine engine_;
    ReadoutLabel* readout_ = nullptr;
    MemoryLabel* memoryLabel_ = nullptr;
    FaceDrag drag_{*this};
    ProgramEnd end_;
};

} // namespace calc
