// Calculator: the program's one window, a borderless pocket calculator. It
// builds its controls from the key table (hotspots over the drawn keys, the
// display, the OFF picture, the face and the covered memory label), runs the
// engine operation of each hotspot clicked and mirrors the engine's two
// texts into the display and the memory label after every key.
#pragma once

#include "engine/keypad_engine.h"
#include "engine/keys.h"
#include "window/qt_warning_box.h"

#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <optional>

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void AfterFirstFrame();
    void PlaceOnScreen();
    void MirrorTexts();
    void OffClicked();
    void EndProgram();
    void AskCompositorToMove();
    [[nodiscard]] QPoint KeptGraspable(QPoint topLeft, QPointF pointer) const;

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
    FacePicture* face_ = nullptr;

    // A drag of the bare face under way (on X11, where the window moves
    // itself): the point pressed, in the window and on the screen, and
    // whether the pointer has gone past the drag distance yet.
    struct Drag {
        QPointF grip;
        QPointF pressGlobal;
        bool moving = false;
    };
    std::optional<Drag> drag_;
    // On Wayland: the left button is down on the bare face, as far as the
    // program has heard, and a move is being asked for.
    bool facePressed_ = false;
    bool askingToMove_ = false;
    bool watchingForDestruction_ = false;
    bool ended_ = false; // the program is ending: no more keys
};

} // namespace calc
