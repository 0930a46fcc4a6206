// FaceDrag: dragging the calculator's bare face moves its window. The
// window hands it the left button's presses, moves and releases on the face.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

#include <optional>

class QMouseEvent;
class QWidget;

namespace calc {

class FaceDrag final : public QObject {
public:
    explicit FaceDrag(QWidget& window);

    void Press(const QMouseEvent& event);
    void Move(const QMouseEvent& event);
    void Release(const QMouseEvent& event);

private:
    void AskWindowSystemToMove();
    [[nodiscard]] QPoint KeptGraspable(QPoint topLeft, QPointF pointer) const;

    QWidget& window_;
    // A drag the window makes itself: the point pressed, in the window and
    // on the screen, and whether the pointer has gone past the drag
    // distance yet.
    struct Drag {
        QPointF grip;
        QPointF pressGlobal;
        bool moving = false;
    };
    std::optional<Drag> drag_;
    // Where the window system moves the window: the left button is down on
    // the face, as far as the program has heard, and a move is being asked
    // for.
    bool pressed_ = false;
    bool asking_ = false;
};

} // namespace calc
