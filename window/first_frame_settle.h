// FirstFrameSettle: what the calculator's first frame has no use for,
// done once that frame is out.
//
// The first frame shows the face, the OFF key and the display's opening
// text, all read from pictures the build drew. What it has no use for
// follows it, some milliseconds of work done long before anyone can click:
// the display's fonts (Qt's font database and fontconfig) and its tooltip,
// and the window icon. That waits a little after the
// face's first paint: the X server, or the compositor, needs the processor
// to put the frame on the screen. (The accessible names are given with the
// controls: they cost next to nothing, and a screen reader finds them as
// soon as the window shows.)
#pragma once

#include <QObject>

class QWidget;

namespace calc {

class ReadoutLabel;

class FirstFrameSettle final : public QObject {
public:
    // Watches the first paint of the face, the bottom of the window's
    // stack; a child of the window.
    FirstFrameSettle(QWidget& window, QWidget& face, ReadoutLabel& readout);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Settle();

    QWidget& window_;
    QWidget& face_;
    ReadoutLabel& readout_;
};

} // namespace calc
