#include "calculator.h"

#include "window/face_picture.h"
#include "window/first_frame_settle.h"
#include "window/hotspot.h"
#include "window/key_table.h"
#include "window/memory_label.h"
#include "window/readout_label.h"
#include "window/start_path.h"
#include "window/utf8.h"
#include "window/window_system.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

namespace calc {
Calculator::Calculator(WarningService* warnings)
    : warningBox_(this), warnings_(warnings != nullptr ? *warnings : warningBox_), engine_(numbers_, warnings_)
{
    setObjectName(QStringLiteral("Calculator"));
    setWindowTitle(QStringLiteral("Calcolatrice"));
    // No frame, no title bar. An ordinary top-level window, so that window
    // managers place it, move it and centre its warning over it as they do
    // any other; it asks to be left out of taskbars and pagers when shown.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_QuitOnClose);
    setFixedSize(TwipsToPixels(kWindowTwips).size());

    BuildControls();
    MirrorTexts();
    PlaceOnScreen();
}

void Calculator::BuildControls()
{
    // Bottom of the stack first: each control created lies over those before.
    FacePicture* face = nullptr;
    for (auto it = kControls.rbegin(); it != kControls.rend(); ++it) {
        const ControlDef& control = *it;
        QWidget* widget = nullptr;
        switch (control.kind) {
        case ControlKind::Hotspot: {
            auto* hotspot = new Hotspot(this);
            hotspot->ShowPressedOn(face, control.faceId);
            const Key key = *control.key;
            connect(hotspot, &QAbstractButton::clicked, this, [this, key] { Press(key); });
            widget = hotspot;
            break;
        }
        case ControlKind::OffKey: {
            auto* offKey = new Hotspot(this, QStringLiteral(":/calcolatrice/off.svg"), QStringLiteral("off"));
            connect(offKey, &QAbstractButton::clicked, this, &Calculator::OffClicked);
            widget = offKey;
            break;
        }
        case ControlKind::Readout:
            readout_ = new ReadoutLabel(this);
            if (Takes(StartPart::DisplayPicture))
                readout_->StartFromPicture();
            widget = readout_;
            break;
        case ControlKind::Face:
            face = new FacePicture(this);
            widget = face;
            break;
        case ControlKind::MemoryLabel:
            memoryLabel_ = new MemoryLabel(this);
            widget = memoryLabel_;
            break;
        }
        widget->setObjectName(ObjectName(control));
        widget->setGeometry(TwipsToPixels(control.rect));
        if (!control.accessibleName.empty())
            widget->setAccessibleName(FromUtf8(control.accessibleName));
    }
    if (face != nullptr && readout_ != nullptr)
        new FirstFrameSettle(*this, *face, *readout_);
}

void Calculator::PlaceOnScreen()
{
    // At its own place when that is on a screen, else centred on the primary.
    QRect frame = TwipsToPixels(kWindowTwips);
    const QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    if (screen == nullptr || !screen->availableGeometry().contains(frame)) {
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            frame.moveCenter(primary->availableGeometry().center());
    }
    move(frame.topLeft());
}

void Calculator::showEvent(QShowEvent* event)
{
    // Before the window is mapped: the window manager finds the state there
    // when it takes the window on.
    WindowSystem::Current().KeepOutOfTaskbarAndPager(*this);
    end_.WatchForDestruction(*this);
    QWidget::showEvent(event);
}

// The warning waits for an answer: should the calculator be brought up
// over it meanwhile (a click on it, on a desktop that raises what is
// clicked), the warning comes back on top with the keyboard.
void Calculator::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && warnings_.open)
        warningBox_.BringToFront();
    QWidget::changeEvent(event);
}

void Calculator::WarningGate::ShowWarning(std::string_view message, std::string_view title)
{
    open = true;
    shown_.ShowWarning(message, title);
    open = false;
}

KeyOutcome Calculator::Press(Key key)
{
    if (end_.Ended())
        return KeyOutcome::Refused;
    // A key can reach the window while the warning is open, though its box is
    // modal: an accessibility action runs inside the box's event loop, in the
    // middle of the key that warned. It is refused like any key that cannot
    // be done, and the key that warned finishes undisturbed.
    if (warnings_.open) {
        QApplication::beep();
        return KeyOutcome::Refused;
    }
    const KeyOutcome outcome = engine_.Press(key);
    if (outcome == KeyOutcome::Refused)
        QApplication::beep();
    MirrorTexts();
    return outcome;
}

void Calculator::MirrorTexts()
{
    readout_->setText(QString::fromStdString(engine_.ReadoutText()));
    memoryLabel_->setText(QString::fromStdString(engine_.MemoryText()));
}

void Calculator::OffClicked()
{
    if (warnings_.open) {
        QApplication::beep();
        return;
    }
    end_.Now();
}

void Calculator::closeEvent(QCloseEvent* event)
{
    // Accepted, the close would have Qt destroy the window here and now;
    // the window stays until the program ends (ProgramEnd).
    event->ignore();
    // While the warning waits the close is refused, as OFF is. Qt holds back
    // a close the window system asks for while a modal box blocks the
    // window; this refuses one that comes any other way.
    if (warnings_.open)
        QApplication::beep();
    else
        end_.Now();
}

void Calculator::mousePressEvent(QMouseEvent* event) { drag_.Press(*event); }
void Calculator::mouseMoveEvent(QMouseEvent* event) { drag_.Move(*event); }
void Calculator::mouseReleaseEvent(QMouseEvent* event) { drag_.Release(*event); }

} // namespace calc
