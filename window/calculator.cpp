#include "calculator.h"

#include "window/accessibility.h"
#include "window/face_picture.h"
#include "window/hotspot.h"
#include "window/key_table.h"
#include "window/readout_label.h"
#include "window/x11_hints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>

namespace calc {
namespace {
QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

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
    engine_.Form_Load();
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
            // Under the face it is never seen; hidden as well, so that no
            // screen reader announces the memory that no one else can see.
            memoryLabel_ = new QLabel(this);
            memoryLabel_->hide();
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
    QWidget::showEvent(event);
}

void Calculator::WarningGate::ShowWarning(std::string_view message, std::string_view title)
{
    open = true;
    shown_.ShowWarning(message, title);
    open = false;
}

KeyOutcome Calculator::Press(Key key)
{
    // A key can reach the window while the warning is open, though its box is
    // modal: an accessibility action runs inside the box's event loop, in the
    // middle of the key that warned. It is refused like any key that cannot
    // be done, and the key that warned finishes undisturbed.
    if (warnings_.open) {
        QApplication::beep();
        return KeyOutcome::Refused;
    }
    const KeyOutcome outcome = calc::Press(engine_, key);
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

void Calculator::EndProgram() { QCoreApplication::exit(0); }

void Calculator::closeEvent(QCloseEvent* event)
{
    event->accept();
    EndProgram();
}

void Calculator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    // Handed over at the press itself, a window manager or compositor moves
    // the window by all the pointer moves, so the grab point stays under it;
    // a press released without a move leaves the window where it was.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        pressed_ = false;
        return;
    }
    pressed_ = true;
    pressGlobal_ = event->globalPosition().toPoint();
    pressWindowPos_ = pos();
}

void Calculator::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    const QPoint moved = event->globalPosition().toPoint() - pressGlobal_;
    if (!dragging_) {
        if (moved.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        dragging_ = true;
    }
    move(pressWindowPos_ + moved);
}

void Calculator::mouseReleaseEvent(QMouseEvent*)
{
    pressed_ = false;
    dragging_ = false;
}

} // namespace calc
