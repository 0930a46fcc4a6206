#include "calculator.h"

#include "window/face_picture.h"
#include "window/hotspot.h"
#include "window/key_table.h"
#include "window/memory_label.h"
#include "window/readout_label.h"
#include "window/svg_render.h"
#include "window/utf8.h"
#include "window/x11_hints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>

#include <algorithm>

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
    Hotspot* offKey = nullptr;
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
            offKey = new Hotspot(this, QStringLiteral(":/calcolatrice/off.svg"), QStringLiteral("off"));
            connect(offKey, &QAbstractButton::clicked, this, &Calculator::OffClicked);
            widget = offKey;
            break;
        }
        case ControlKind::Readout:
            readout_ = new ReadoutLabel(this);
            readout_->StartFromPicture();
            widget = readout_;
            break;
        case ControlKind::Face:
            face = new FacePicture(this);
            face_ = face;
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
    if (face != nullptr)
        face->installEventFilter(this);
}

// The first frame shows the face, the OFF key and the display's opening
// text, all read from pictures the build drew. What it has no use for
// follows it, some milliseconds of work done long before anyone can click:
// the display's fonts (Qt's font database and fontconfig) and its tooltip,
// and the window icon. That waits a little first: the X server, or the
// compositor, needs the processor to put the frame on the screen. (The
// accessible names are given with the controls: they cost next to nothing,
// and a screen reader finds them as soon as the window shows.)
bool Calculator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == face_ && event->type() == QEvent::Paint) {
        face_->removeEventFilter(this);
        constexpr int kFrameShownMs = 50; // three refreshes of a 60 Hz screen
        QTimer::singleShot(kFrameShownMs, this, &Calculator::AfterFirstFrame);
    }
    return QWidget::eventFilter(watched, event);
}

void Calculator::AfterFirstFrame()
{
    readout_->Settle();
    // The first frame wrote the face straight onto the window; the face's
    // picture is made now, for the keys' pushed-in look and any repaint,
    // long before anyone can click.
    static_cast<void>(face_->Picture());
    // The window system has no use for the icon before the first frame, and
    // rendering it in its several sizes would only have delayed it. It is
    // drawn here at sizes up to 256 pixels: given the SVG, Qt would draw it
    // at its sizes times the pixel ratio, 384 pixels at a ratio of 3, and an
    // image that large is converted for the window system by its thread
    // pool, whose two threads would then sit idle for 30 s.
    QIcon icon;
    for (const int side : {16, 32, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(RenderSvg(QStringLiteral(":/calcolatrice/icon.svg"), QSize(side, side), 1)));
    setWindowIcon(icon);
    // The sizes the window system asked for are kept, scaled, in Qt's pixmap
    // cache, which would wake the program 30 s later to age them out.
    // Nothing draws them again: they are let go now.
    QPixmapCache::clear();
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
    // Sent before the window is mapped: the window manager finds the state
    // there when it takes the window on.
    KeepOutOfTaskbarAndPager(this);
    if (!watchingForDestruction_) {
        WhenDestroyedFromOutside(this, [this] { EndProgram(); });
        watchingForDestruction_ = true;
    }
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
    if (ended_)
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

void Calculator::OffClicked()
{
    if (warnings_.open) {
        QApplication::beep();
        return;
    }
    EndProgram();
}

void Calculator::MirrorTexts()
{
    readout_->setText(QString::fromStdString(engine_.ReadoutText()));
    memoryLabel_->setText(QString::fromStdString(engine_.MemoryText()));
}

void Calculator::EndProgram()
{
    // The event loop ends once the event at hand is done; no key queued
    // behind the end may run meanwhile.
    ended_ = true;
    QCoreApplication::exit(0);
}

void Calculator::closeEvent(QCloseEvent* event)
{
    // Accepted, the close would have Qt destroy the window here and now;
    // the window stays until the program ends, which first has the window
    // manager let it go (WithdrawFromWindowManager).
    event->ignore();
    EndProgram();
}

// Dragging the bare face moves the window.
//
// On X11 the window follows the pointer itself, from the press on, with the
// point pressed kept under the pointer: its place is always the pointer's
// less that point. Nothing else counts, neither where the program last asked
// the window to be nor where Qt last heard it was: a window manager may have
// held an earlier move back (kept the window on the screen, say), and the
// next drag must start from where the window really is. The window manager
// is never handed the move, so a click released before it could take the
// pointer can never leave the window stuck to it.
//
// On Wayland only the compositor can move a window, and only while the
// button that started it is down: there the move is asked for at the press.
void Calculator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    drag_.reset();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        facePressed_ = true;
        // Asked once Qt has handed out every input event it has read: a
        // release read with the press is then known.
        QMetaObject::invokeMethod(this, &Calculator::AskCompositorToMove, Qt::QueuedConnection);
        return;
    }
    drag_ = Drag{event->position(), event->globalPosition(), false};
}

void Calculator::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_ || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPointF pointer = event->globalPosition();
    if (!drag_->moving) {
        if ((pointer - drag_->pressGlobal).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return; // a click, however unsteady the hand
        drag_->moving = true;
    }
    move(KeptGraspable((pointer - drag_->grip).toPoint(), pointer));
}

void Calculator::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        drag_.reset();
        facePressed_ = false;
    }
}

// A request to move carries the serial of the last button event the
// program has read, and some compositors (sway) check only that it is the
// last one they sent: asked with the serial of a release, a move would start
// after the click and leave the window following the pointer. So what Qt
// has already read is delivered first; the request goes only if the release
// is not among it, and then it carries the press's serial, which every
// compositor refuses once the button is up.
void Calculator::AskCompositorToMove()
{
    if (askingToMove_ || windowHandle() == nullptr || !facePressed_)
        return;
    askingToMove_ = true;
    QGuiApplication::sync();
    QCoreApplication::processEvents(); // what the round trip brought in
    askingToMove_ = false;
    if (facePressed_ && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton))
        windowHandle()->startSystemMove();
}

// Where the program moves the window itself, enough of it stays on the
// screen under the pointer to be grasped and dragged back: a square of
// kGraspable pixels at the least. Every edge of the face is bare for 16
// pixels or more, so any such square that is left holds a strip of bare
// face wider than a title bar, whichever corner or edge it is.
QPoint Calculator::KeptGraspable(QPoint topLeft, QPointF pointer) const
{
    constexpr int kGraspable = 48;
    const QScreen* screen = QGuiApplication::screenAt(pointer.toPoint());
    if (screen == nullptr)
        screen = this->screen();
    if (screen == nullptr)
        return topLeft;
    const QRect area = screen->availableGeometry();
    return {std::clamp(topLeft.x(), area.left() + kGraspable - width(), area.right() + 1 - kGraspable),
            std::clamp(topLeft.y(), area.top() + kGraspable - height(), area.bottom() + 1 - kGraspable)};
}

} // namespace calc
