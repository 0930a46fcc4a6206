#include "calculator.h"

#include "window/accessibility.h"
#include "window/face_picture.h"
#include "window/hotspot.h"
#include "window/key_table.h"
#include "window/memory_label.h"
#include "window/readout_label.h"
#include "window/svg_picture.h"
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

namespace calc {
Calculator::Calculator(WarningService* warnings)
    : warningBox_(this), warnings_(warnings != nullptr ? *warnings : warningBox_), engine_(numbers_, warnings_)
{
    InstallAccessibility();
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
            offKey = new Hotspot(this, QStringLiteral(":/calcolatrice/off.svg"));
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
    // The pictures are made ready on a worker thread while the rest of the
    // window is set up (read as drawn by the build, or drawn from their SVGs
    // at other pixel ratios); their first paint then only waits for what is
    // left of it. One thread for both: lettered in the same typeface, when
    // they are drawn here it is loaded once.
    std::vector<SvgPicture::Order> pictures;
    if (face != nullptr) {
        pictures.push_back(face->PictureOrder());
        face->installEventFilter(this);
    }
    if (offKey != nullptr) {
        if (auto order = offKey->PictureOrder())
            pictures.push_back(*order);
    }
    SvgPicture::Prepare(pictures);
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
    // The window system has no use for the icon before the first frame, and
    // rendering it in its several sizes would only have delayed it.
    setWindowIcon(QIcon(QStringLiteral(":/calcolatrice/icon.svg")));
    // The SVG icon engine keeps the sizes it has just rendered for the window
    // system in Qt's pixmap cache, which then wakes the program 30 s later to
    // age them out. Nothing draws them again: they are let go now.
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
    event->accept();
    EndProgram();
}

// Dragging the bare face moves the window. On X11 the window follows the
// pointer itself, from the press on: the window manager is never handed the
// move, so a click released before it could take the pointer can never leave
// the window stuck to it, and the grab point is the press itself, not where
// the pointer had got to by the time the press was read. On Wayland only the
// compositor can move a window, and only from the press: there it is asked
// at once (a compositor checks that the button is still down).
void Calculator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    drag_.reset();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && windowHandle() != nullptr
        && windowHandle()->startSystemMove())
        return;
    drag_ = Drag{event->globalPosition(), pos(), false};
}

void Calculator::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_ || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPointF moved = event->globalPosition() - drag_->pressGlobal;
    if (!drag_->moving) {
        if (moved.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        drag_->moving = true;
    }
    move(drag_->pressWindowPos + moved.toPoint());
}

void Calculator::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        drag_.reset();
}

} // namespace calc
