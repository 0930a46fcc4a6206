// Where the program moves the window itself (X11), the window follows the
// pointer from the press on, with the point pressed kept under the pointer:
// its place is always the pointer's less that point. Nothing else counts,
// neither where the program last asked the window to be nor where Qt last
// heard it was: a window manager may have held an earlier move back (kept
// the window on the screen, say), and the next drag must start from where
// the window really is. The window manager is never handed the move, so a
// click released before it could take the pointer can never leave the
// window stuck to it.
//
// Where only the window system can move a window, and only while the button
// that started it is down (Wayland), the move is asked for at the press.
#include "face_drag.h"

#include "window/window_system.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace calc {

FaceDrag::FaceDrag(QWidget& window) : window_(window) {}

void FaceDrag::Press(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    drag_.reset();
    if (WindowSystem::Current().MovesWindowsItself()) {
        pressed_ = true;
        // Asked once Qt has handed out every input event it has read: a
        // release read with the press is then known.
        QMetaObject::invokeMethod(this, &FaceDrag::AskWindowSystemToMove, Qt::QueuedConnection);
        return;
    }
    drag_ = Drag{event.position(), event.globalPosition(), false};
}

void FaceDrag::Move(const QMouseEvent& event)
{
    if (!drag_ || !event.buttons().testFlag(Qt::LeftButton))
        return;
    const QPointF pointer = event.globalPosition();
    if (!drag_->moving) {
        if ((pointer - drag_->pressGlobal).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return; // a click, however unsteady the hand
        drag_->moving = true;
    }
    window_.move(KeptGraspable((pointer - drag_->grip).toPoint(), pointer));
}

void FaceDrag::Release(const QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton) {
        drag_.reset();
        pressed_ = false;
    }
}

// A request to move carries the serial of the last button event the
// program has read, and some compositors (sway) check only that it is the
// last one they sent: asked with the serial of a release, a move would start
// after the click and leave the window following the pointer. So what Qt
// has already read is delivered first (a round trip, where the platform
// makes one for sync(): Qt 6.4's Wayland makes none, and what its reading
// thread has read by then is delivered); the request goes only if the
// release is not among it, and then it carries the press's serial, which
// every compositor refuses once the button is up.
void FaceDrag::AskWindowSystemToMove()
{
    if (asking_ || window_.windowHandle() == nullptr || !pressed_)
        return;
    asking_ = true;
    QGuiApplication::sync();
    QCoreApplication::processEvents(); // what has been read by now
    asking_ = false;
    QWindow* window = window_.windowHandle();
    if (window != nullptr && pressed_ && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton))
        window->startSystemMove();
}

// Where the program moves the window itself, enough of it stays on the
// screen under the pointer to be grasped and dragged back: a square of
// kGraspable pixels at the least. Every edge of the face is bare for 16
// pixels or more, so any such square that is left holds a strip of bare
// face wider than a title bar, whichever corner or edge it is.
QPoint FaceDrag::KeptGraspable(QPoint topLeft, QPointF pointer) const
{
    constexpr int kGraspable = 48;
    const QScreen* screen = QGuiApplication::screenAt(pointer.toPoint());
    if (screen == nullptr)
        screen = window_.screen();
    if (screen == nullptr)
        return topLeft;
    const QRect area = screen->availableGeometry();
    return {std::clamp(topLeft.x(), area.left() + kGraspable - window_.width(), area.right() + 1 - kGraspable),
            std::clamp(topLeft.y(), area.top() + kGraspable - window_.height(), area.bottom() + 1 - kGraspable)};
}

} // namespace calc
