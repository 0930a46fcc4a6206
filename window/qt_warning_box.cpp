#include "qt_warning_box.h"

#include "window/utf8.h"
#include "window/window_system.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace calc {
namespace {

// A message box that opens centred, frame and all, over the window it
// belongs to, wherever that window is, and wholly inside that window's
// screen. Placed before it is first shown, it asks the window manager for
// that place as the program's own choice, rather than leaving it to Qt's
// guess at the size of a frame that is not there yet: the window manager
// says how wide the frame will be. One that does not say beforehand (kwin)
// or says it late has the box placed again once it has framed it, by the
// frame it really drew.
class CentredMessageBox final : public QMessageBox {
public:
    CentredMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* parent)
        : QMessageBox(icon, title, text, buttons, parent)
    {
        // A modal warning to answer, not a window to put away: a title and
        // a close button, and nothing to minimise (which would leave the
        // calculator blocked by a box nowhere to be seen) or maximise. Said
        // outright; left to the window manager, kwin and openbox offer both.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        WindowSystem::Current().WhenFramed(*this, [this](QMargins frame) {
            if (frame != placedWith_)
                Place(frame);
        });
        // Destroyed by another program (xdotool, a task manager), the box
        // is answered as a close would answer it: otherwise the calculator
        // would wait for it for ever, no key working and OFF refused.
        WindowSystem::Current().WhenDestroyedFromOutside(*this, [this] { reject(); });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // settles the box's size
        Place(WindowSystem::Current().ComingFrame(*this).value_or(QMargins()));
    }

    // Minimised all the same (kwin and openbox offer it whatever the box
    // says, and kwin minimises the calculator with it), the box would leave
    // a calculator that no key works, or none at all, and nothing in a
    // taskbar to bring either back: both are shown again at once.
    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && isMinimized())
            QMetaObject::invokeMethod(this, &CentredMessageBox::ShowAgain, Qt::QueuedConnection);
    }

private:
    // The window the box belongs to, if any.
    QWidget* Owner() const { return parentWidget() != nullptr ? parentWidget()->window() : nullptr; }

    void ShowAgain()
    {
        if (!isVisible() || !isMinimized())
            return;
        if (QWidget* over = Owner(); over != nullptr)
            over->setWindowState(over->windowState() & ~Qt::WindowMinimized);
        setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    }

    // Centred with the frame the window manager puts round it.
    void Place(QMargins frame)
    {
        placedWith_ = frame;
        QWidget* over = Owner();
        if (over == nullptr)
            return;
        // By the size the box was given (a fixed one, once it is shown), not
        // the one Qt last read back from the window system: that can be the
        // box's size before it was laid out for a moment, when a window
        // manager reports the size it took the window on with (kwin, on a
        // busy machine, as it frames the box).
        const QSize boxSize = minimumSize() == maximumSize() ? maximumSize() : size();
        QRect placed(QPoint(), boxSize.grownBy(frame));
        // Over the window where it really is, which is where Qt last put it
        // only if the window manager let it.
        QRect where = over->frameGeometry();
        if (const auto real = WindowSystem::Current().PlaceOf(*over))
            where.moveTopLeft(*real);
        placed.moveCenter(where.center());
        if (const QScreen* screen = over->screen()) {
            const QRect room = screen->availableGeometry();
            placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width() + 1)));
            placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height() + 1)));
        }
        // The place of the box itself, inside its frame: a window manager
        // frames a window round the position given for it.
        if (QWindow* window = windowHandle())
            window->setPosition(placed.topLeft() + QPoint(frame.left(), frame.top()));
    }

    QMargins placedWith_;
};

} // namespace

void QtWarningBox::ShowWarning(std::string_view message, std::string_view title)
{
    CentredMessageBox box(QMessageBox::Warning, FromUtf8(title), FromUtf8(message), QMessageBox::Ok, parent_);
    // A click on the calculator while the box waits may give the calculator
    // the keyboard (Qt's doing, on X11): it comes back to the box. (The
    // calculator also calls BringToFront once it is active.)
    if (parent_ != nullptr)
        WindowSystem::Current().KeepKeyboardWhileShown(box, *parent_);
    open_ = &box;
    // Shown again for as long as it was hidden only to come back on top
    // (see BringToFront).
    do {
        showAgain_ = false;
        box.exec();
    } while (showAgain_);
}

void QtWarningBox::BringToFront()
{
    if (open_ == nullptr)
        return;
    // Where a window comes back on top with the keyboard only when shown
    // anew (Wayland), the box is hidden, which ends its event loop, and
    // ShowWarning shows it again at once, centred over the calculator.
    if (WindowSystem::Current().RaisesOnlyWhatIsShownAnew()) {
        if (!showAgain_) {
            showAgain_ = true;
            open_->hide();
        }
        return;
    }
    open_->raise();
    open_->activateWindow();
}

} // namespace calc
