// The real Calculator window, offscreen: clicks at twips-derived points go
// through Qt's own hit-testing to whichever control lies on top there.
#include "support/engine_fixture.h"
#include "tests/widgets/eventually.h"
#include "window/calculator.h"
#include "window/face_picture.h"
#include "window/key_table.h"
#include "window/memory_label.h"
#include "window/readout_label.h"
#include "window/start_pictures.h"
#include "window/svg_picture.h"
#include "window/svg_render.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace calc::test {
namespace {

QPoint PixelsAt(int leftTwips, int topTwips) { return TwipsToPixels({leftTwips, topTwips, 0, 0}).topLeft(); }

QPoint CentreOf(const ControlDef& control) { return TwipsToPixels(control.rect).center(); }

const ControlDef& Control(QStringView objectName)
{
    for (const auto& control : kControls) {
        if (ObjectName(control) == objectName)
            return control;
    }
    throw std::invalid_argument("no such control");
}

// A shown calculator with a recording warning box and a log of which
// hotspot reported each click.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<Calculator>(&warnings);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (auto* button : window->findChildren<QAbstractButton*>()) {
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [this, button] { clicked.push_back(button->objectName()); });
        }
    }

    void ClickAt(QPoint point) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point); }
    void Click(QStringView objectName) { ClickAt(CentreOf(Control(objectName))); }
    QString Readout() const { return window->findChild<ReadoutLabel*>(QStringLiteral("Readout"))->text(); }
    QString Memory() const { return window->findChild<MemoryLabel*>(QStringLiteral("memory"))->text(); }

    RecordingWarnings warnings;
    std::unique_ptr<Calculator> window;
    std::vector<QString> clicked;
};

TEST_F(WindowTest, OpensAsABorderlessCalculatorShowingZero)
{
    EXPECT_EQ(window->windowTitle(), "Calcolatrice");
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // An ordinary top-level window, as window managers expect of a program's
    // main window (it asks to be kept out of taskbars by a hint of its own).
    EXPECT_EQ(window->windowType(), Qt::Window);
    EXPECT_EQ(window->size(), QSize(234, 330));
    EXPECT_EQ(Readout(), "0,");
    EXPECT_EQ(Memory(), "0");
}

// Once its first frame is shown, the window settles: the display draws with
// the fonts from then on (and has its tooltip), and the window has its icon.
TEST_F(WindowTest, SettlesAfterItsFirstFrame)
{
    auto* readout = window->findChild<ReadoutLabel*>(QStringLiteral("Readout"));
    EXPECT_TRUE(Eventually([readout] { return readout->Settled(); })) << "the display never took up its fonts";
    EXPECT_EQ(readout->toolTip(), "0,");
    EXPECT_TRUE(Eventually([this] { return !window->windowIcon().isNull(); })) << "the window has no icon";
    EXPECT_FALSE(window->windowIcon().pixmap(32, 32).isNull());
}

TEST_F(WindowTest, MemoryLabelLiesUnderTheFace)
{
    // Siblings stack in the order of the window's children, bottom first.
    const auto* label = window->findChild<MemoryLabel*>(QStringLiteral("memory"));
    const auto* face = window->findChild<QWidget*>(QStringLiteral("face"));
    ASSERT_TRUE(label != nullptr && face != nullptr);
    EXPECT_LT(window->children().indexOf(label), window->children().indexOf(face));
    EXPECT_TRUE(face->geometry().contains(label->geometry()));
    Click(u"number7");
    Click(u"memoryplus");
    EXPECT_EQ(Memory(), "7");
}

// Each hotspot, clicked at its centre, runs exactly its own key: the window's
// engine ends up where an engine pressing that key by hand does.
TEST_F(WindowTest, EveryHotspotRunsItsKey)
{
    const char* setup = "5 M+ 1 2";
    for (const auto& control : kControls) {
        if (control.kind != ControlKind::Hotspot)
            continue;
        SCOPED_TRACE(ObjectName(control).toStdString());
        window = std::make_unique<Calculator>(&warnings);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EngineRig expected;
        expected.PressTokens(setup);
        for (std::string_view token : {"5", "M+", "1", "2"})
            window->Press(*KeyFromToken(token));
        ASSERT_EQ(window->engine().Fields(), expected.engine.Fields());
        expected.engine.Press(*control.key);
        ASSERT_NE(window->engine().Fields(), expected.engine.Fields()) << "the key must show";

        Click(ObjectName(control));
        EXPECT_EQ(window->engine().Fields(), expected.engine.Fields());
        EXPECT_EQ(Readout().toStdString(), expected.engine.ReadoutText());
        EXPECT_EQ(Memory().toStdString(), expected.engine.MemoryText());
    }
}

// Where two rectangles overlap, the control higher in the stack takes it.
TEST_F(WindowTest, SeamsGoToTheUpperControl)
{
    struct Seam {
        QPoint at;
        const char* upper;
    };
    const Seam seams[] = {
        {PixelsAt(1440, 2700), "number8"},   // 7 | 8 share a column of pixels
        {PixelsAt(2040, 3200), "number6"},   // 5 | 6
        {PixelsAt(2100, 3840), "operator4"}, // = over 3
        {PixelsAt(2640, 4000), "operator4"}, // = over +
        {PixelsAt(2040, 4100), "operator4"}, // = over the decimal point
        {PixelsAt(2700, 2400), "operator3"}, // x over ÷
        {PixelsAt(2700, 2880), "operator3"}, // x over −
        {PixelsAt(2700, 3360), "operator2"}, // − over +
        {PixelsAt(840, 1950), "memoryrecall"},   // MR over MC
    };
    for (const auto& seam : seams) {
        clicked.clear();
        ClickAt(seam.at);
        ASSERT_EQ(clicked.size(), 1u) << seam.upper;
        EXPECT_EQ(clicked.front(), seam.upper);
    }
}

TEST_F(WindowTest, BareFaceDisplayPanelAndRootKeyDoNothing)
{
    window->Press(Key::Digit4);
    const KeypadFields before = window->engine().Fields();
    const QPoint places[] = {
        TwipsToPixels({240, 3000, 615, 375}).center(), // the drawn square-root key
        CentreOf(Control(u"Readout")),                 // the display
        PixelsAt(2700, 1500),                          // the solar panel
        PixelsAt(1700, 4700),                          // bare body under the keys
        PixelsAt(3400, 2200),                          // the right-hand margin
    };
    for (const QPoint& at : places)
        ClickAt(at);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(window->engine().Fields(), before);
    EXPECT_EQ(Readout(), "4,");
}

TEST_F(WindowTest, DivisionByZeroWarnsThenShowsTheFirstOperand)
{
    for (auto name : {u"number6", u"operator0", u"number0", u"operator4"})
        Click(name);
    ASSERT_EQ(warnings.count, 1u);
    EXPECT_EQ(warnings.lastMessage, "Impossibile dividere per zero");
    EXPECT_EQ(warnings.lastTitle, "Calcolatrice");
    EXPECT_EQ(Readout(), "6,");
}

TEST_F(WindowTest, ARefusedKeyChangesNothing)
{
    for (auto name : {u"number3", u"operator3", u"operator2"})
        Click(name);
    const KeypadFields before = window->engine().Fields();
    Click(u"percent"); // the readout is a lone minus sign
    EXPECT_EQ(window->engine().Fields(), before);
    EXPECT_EQ(Readout(), "-");
}

TEST_F(WindowTest, DraggingTheBareFaceMovesTheWindow)
{
    const QPoint start = window->pos();
    const QPoint grip = PixelsAt(1700, 4700);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(window->windowHandle(), grip + QPoint(40, 20));
    // The pointer has carried the face with it: it is over the same spot.
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, grip);
    EXPECT_EQ(window->pos(), start + QPoint(40, 20));
    EXPECT_TRUE(clicked.empty());
}

TEST_F(WindowTest, AnUnsteadyClickOnTheFaceLeavesTheWindow)
{
    const QPoint start = window->pos();
    const QPoint grip = PixelsAt(1700, 4700);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, grip);
    for (const QPoint jitter : {QPoint(1, 0), QPoint(2, 1), QPoint(0, 2), QPoint(-2, 0)})
        QTest::mouseMove(window->windowHandle(), grip + jitter);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, grip + QPoint(1, 1));
    EXPECT_EQ(window->pos(), start);
}

// Dragged past any edge of the screen, a square of the face stays on it to
// be grasped again, whichever corner the drag heads for.
TEST_F(WindowTest, ADragOffTheScreenLeavesAPartToGrasp)
{
    constexpr int kGraspable = 48;
    const QRect area = window->screen()->availableGeometry();
    const QPoint grip = PixelsAt(1700, 4700);
    for (const QPoint far : {QPoint(-5000, -5000), QPoint(5000, -5000), QPoint(-5000, 5000), QPoint(5000, 5000)}) {
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(window->windowHandle(), grip + far);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, grip + far);
        const QRect onScreen = window->frameGeometry().intersected(area);
        EXPECT_EQ(onScreen.width(), kGraspable) << "dragged by " << far.x() << "," << far.y();
        EXPECT_EQ(onScreen.height(), kGraspable) << "dragged by " << far.x() << "," << far.y();
        window->move(area.center() - window->rect().center());
    }
}

// The calculator takes no keyboard input: no key of the keyboard does
// anything, and a clicked key does not take the focus, where Space or Enter
// would click it again.
TEST_F(WindowTest, NoKeyboardKeyDoesAnything)
{
    Click(u"number7");
    ASSERT_EQ(Readout(), "7,");
    for (auto* button : window->findChildren<QAbstractButton*>())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_7, Qt::Key_Plus, Qt::Key_Escape,
                              Qt::Key_Tab, Qt::Key_Delete}) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key);
    }
    EXPECT_EQ(Readout(), "7,");
    EXPECT_TRUE(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == window.get());
    EXPECT_EQ(clicked, std::vector<QString>{QStringLiteral("number7")});
}

// Runs the event loop until the program ends, as it should at once; a loop
// still running after a few seconds is ended with another status, so that a
// key that does nothing fails here instead of hanging.
int RunUntilTheProgramEnds()
{
    constexpr int kStillRunning = 99;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QApplication::exit(kStillRunning); });
    bound.start(5000);
    return QApplication::exec();
}

TEST_F(WindowTest, OffKeyEndsTheProgram)
{
    // A key clicked straight after OFF, before the event loop has ended,
    // does nothing.
    QTimer::singleShot(0, window.get(), [this] {
        Click(u"off");
        Click(u"number7");
    });
    EXPECT_EQ(RunUntilTheProgramEnds(), 0);
    EXPECT_EQ(Readout(), "0,");
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgram)
{
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    EXPECT_EQ(RunUntilTheProgramEnds(), 0);
}

// While the warning is up, keys pressed the way a screen reader presses them
// (a key's accessible Press action, whose click then comes from the event
// loop of the box) or through Calculator::Press change nothing, and OFF and
// a close end nothing; the key that warned then finishes as if none had been
// pressed.
class PressingWarnings final : public WarningService {
public:
    void ShowWarning(std::string_view, std::string_view) override
    {
        ++shown;
        readoutWhileOpen = window->findChild<ReadoutLabel*>(QStringLiteral("Readout"))->text();
        fieldsWhileOpen = window->engine().Fields();
        std::vector<QAbstractButton*> keys;
        for (const char* name : {"cancel", "number2", "memoryplus", "off"}) {
            keys.push_back(window->findChild<QAbstractButton*>(QString::fromLatin1(name)));
            QAccessible::queryAccessibleInterface(keys.back())->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        }
        // The box's own event loop, until every press has come out as a click.
        clicksDone = QTest::qWaitFor([&] {
            return std::none_of(keys.begin(), keys.end(), [](const QAbstractButton* key) { return key->isDown(); });
        });
        pressed = window->Press(Key::Digit9);
        window->close(); // not through the window system, which Qt holds back itself
        fieldsAfterPresses = window->engine().Fields();
    }
    Calculator* window = nullptr;
    int shown = 0;
    bool clicksDone = false;
    QString readoutWhileOpen;
    KeypadFields fieldsWhileOpen;
    KeypadFields fieldsAfterPresses;
    KeyOutcome pressed = KeyOutcome::Done;
};

TEST(WarningOpen, NoKeyRunsUntilItIsDismissed)
{
    PressingWarnings warnings;
    Calculator window(&warnings);
    warnings.window = &window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Inside the event loop, as in the program: had OFF or the close been
    // let through while the warning was up, the loop would end with 0.
    constexpr int kCarriedOn = 42;
    KeyOutcome equals = KeyOutcome::Done;
    QTimer::singleShot(0, &window, [&] {
        for (const Key key : {Key::Digit6, Key::Divide, Key::Digit0})
            window.Press(key);
        equals = window.Press(Key::Equals);
        QTimer::singleShot(0, [] { QApplication::exit(kCarriedOn); });
    });
    EXPECT_EQ(RunUntilTheProgramEnds(), kCarriedOn);
    EXPECT_EQ(equals, KeyOutcome::Warned);

    ASSERT_EQ(warnings.shown, 1);
    EXPECT_TRUE(warnings.clicksDone);
    EXPECT_EQ(warnings.readoutWhileOpen, "0,"); // the display is rewritten once it is dismissed
    EXPECT_EQ(warnings.pressed, KeyOutcome::Refused);
    EXPECT_EQ(warnings.fieldsAfterPresses, warnings.fieldsWhileOpen);
    EXPECT_FALSE(window.WarningOpen());
    EXPECT_EQ(window.findChild<ReadoutLabel*>(QStringLiteral("Readout"))->text(), "6,");
    EXPECT_EQ(window.engine().Fields().FirstOperand, TaggedValue::Text("6,"));
    EXPECT_EQ(window.engine().MemoryText(), "0");
    // Nor did OFF or the close end the program: keys still run.
    EXPECT_EQ(window.Press(Key::Digit1), KeyOutcome::Done) << "the program ended while the warning waited";
}

// A key held down looks pushed in; it comes back when the pointer leaves
// it, and a press released off its key runs nothing.
TEST_F(WindowTest, AHeldKeyLooksPushedInUntilReleasedOrLeft)
{
    const QRect seven = TwipsToPixels(Control(u"number7").rect);
    const QImage before = window->grab(seven).toImage();
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, seven.center());
    EXPECT_NE(window->grab(seven).toImage(), before);
    QTest::mouseMove(window->windowHandle(), PixelsAt(1700, 4700));
    EXPECT_EQ(window->grab(seven).toImage(), before);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, PixelsAt(1700, 4700));
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(Readout(), "0,");

    const QRect clear = TwipsToPixels(Control(u"memoryclear").rect);
    const QImage clearBefore = window->grab(clear).toImage();
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, clear.center());
    EXPECT_NE(window->grab(clear).toImage(), clearBefore);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, clear.center());
    EXPECT_EQ(window->grab(clear).toImage(), clearBefore);
    EXPECT_EQ(clicked, std::vector<QString>{"memoryclear"});
}

// A held key is the drawn key pushed in: inside it, every pixel is the one
// up and to the left of it before, a shade darker.
TEST_F(WindowTest, AHeldKeyIsTheDrawnKeyMovedDownAndRight)
{
    auto* face = window->findChild<FacePicture*>(QStringLiteral("face"));
    ASSERT_NE(face, nullptr);
    const QRect key = face->KeyBounds(QStringLiteral("7")).translated(face->pos()).toAlignedRect();
    const QImage up = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, key.center());
    const QImage down = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, key.center());

    const auto shaded = [](QRgb before, QRgb after) {
        constexpr double kShade = 1.0 - 48.0 / 255.0; // black at an alpha of 48
        const auto near = [](int a, double b) { return std::abs(a - b) <= 2.0; };
        return near(qRed(after), qRed(before) * kShade) && near(qGreen(after), qGreen(before) * kShade) &&
               near(qBlue(after), qBlue(before) * kShade);
    };
    int inside = 0, moved = 0, inPlace = 0;
    for (int y = key.top() + 4; y <= key.bottom() - 4; ++y) {
        for (int x = key.left() + 4; x <= key.right() - 4; ++x) {
            ++inside;
            moved += shaded(up.pixel(x - 1, y - 1), down.pixel(x, y)) ? 1 : 0;
            inPlace += shaded(up.pixel(x, y), down.pixel(x, y)) ? 1 : 0;
        }
    }
    ASSERT_GT(inside, 100);
    EXPECT_EQ(moved, inside) << "the held key is not the drawn key moved one pixel and shaded";
    EXPECT_LT(inPlace, inside) << "the held key is only shaded, not moved";

    // Nothing outside the drawn key changes, the rest of its hotspot included.
    const QRect pushed = key.adjusted(0, 0, 1, 1);
    int outside = 0;
    for (int y = 0; y < up.height(); ++y) {
        for (int x = 0; x < up.width(); ++x)
            outside += !pushed.contains(x, y) && up.pixel(x, y) != down.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(outside, 0) << "pixels changed outside the drawn key " << key.x() << "," << key.y() << " "
                          << key.width() << "x" << key.height();
}

TEST_F(WindowTest, AssistiveTechnologySeesNamedButtonsAndTheDisplay)
{
    int buttons = 0;
    for (const auto& control : kControls) {
        if (control.kind != ControlKind::Hotspot && control.kind != ControlKind::OffKey)
            continue;
        auto* widget = window->findChild<QWidget*>(ObjectName(control));
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(a11y, nullptr);
        EXPECT_EQ(a11y->role(), QAccessible::Button);
        EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromUtf8(control.accessibleName.data()));
        ++buttons;
    }
    EXPECT_EQ(buttons, 24);
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window.get());
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), "Calcolatrice");
    // The memory is no one's to hear either: the label is not among the
    // window's accessible children.
    const auto* memory = window->findChild<MemoryLabel*>(QStringLiteral("memory"));
    ASSERT_NE(memory, nullptr);
    int children = 0;
    for (int i = 0; i < frame->childCount(); ++i) {
        ASSERT_NE(frame->child(i), nullptr);
        EXPECT_NE(frame->child(i)->object(), memory);
        EXPECT_EQ(frame->indexOfChild(frame->child(i)), i);
        ++children;
    }
    EXPECT_EQ(children, 26); // the keys, OFF, the display and the face
    Click(u"number1");
    Click(u"number5");
    QAccessibleInterface* display =
        QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(QStringLiteral("Readout")));
    EXPECT_EQ(display->role(), QAccessible::StaticText);
    EXPECT_EQ(display->text(QAccessible::Name), "15,");
    EXPECT_EQ(display->text(QAccessible::Description), "display");
}

// The face picture comes from the resources, and every key drawn on it lies
// under the hotspot that answers for it.
TEST(FacePicture, DrawnKeysLieUnderTheirHotspots)
{
    QSvgRenderer face(QStringLiteral(":/calcolatrice/face.svg"));
    ASSERT_TRUE(face.isValid());
    int keys = 0;
    for (const auto& control : kControls) {
        if (control.faceId.empty())
            continue;
        const QString id = QStringLiteral("keyrect-") + QString::fromLatin1(control.faceId.data());
        ASSERT_TRUE(face.elementExists(id)) << id.toStdString();
        const QPointF drawn = face.boundsOnElement(id).center();
        const QRectF hotspot(control.rect.left, control.rect.top, control.rect.width, control.rect.height);
        EXPECT_TRUE(hotspot.contains(drawn)) << id.toStdString();
        ++keys;
    }
    EXPECT_EQ(keys, 23);
    EXPECT_TRUE(face.elementExists(QStringLiteral("keyrect-sqrt"))); // drawn, with no hotspot
}

// Rendered for the screen's pixel ratio, so it stays sharp at 2; and only
// once per size and ratio.
TEST(FacePicture, RendersAtTheDevicePixelRatio)
{
    SvgPicture face(QStringLiteral(":/calcolatrice/face.svg"), QStringLiteral("face"));
    const QPixmap& sharp = face.At(QSize(249, 345), 2.0);
    EXPECT_EQ(sharp.size(), QSize(498, 690));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    const qint64 rendered = sharp.cacheKey();
    EXPECT_EQ(face.At(QSize(249, 345), 2.0).cacheKey(), rendered);
    EXPECT_EQ(face.At(QSize(249, 345), 1.0).size(), QSize(249, 345));
}

// The pictures the build draws ahead are the very pixels the window would
// draw from the SVGs now, at the size of their controls; and it draws every
// picture of the first frame at the pixel ratios of the screens people use.
TEST(StartPictures, DrawnAheadAtEveryCommonRatioAsTheWindowDrawsThem)
{
    const std::map<QString, std::pair<QString, QString>> pictures = {
        {QStringLiteral("face"), {QStringLiteral(":/calcolatrice/face.svg"), QStringLiteral("face")}},
        {QStringLiteral("off"), {QStringLiteral(":/calcolatrice/off.svg"), QStringLiteral("off")}},
        {QStringLiteral("display"), {QString(), QStringLiteral("Readout")}}};
    for (const auto& [name, picture] : pictures) {
        const QSize size = TwipsToPixels(Control(picture.second).rect).size();
        for (const qreal ratio : {1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
            SCOPED_TRACE(name.toStdString() + " at " + std::to_string(ratio));
            const QRect place = TwipsToPixels(Control(picture.second).rect);
            const QSize pixels = picture.first.isEmpty() ? ReadoutLabel::DevicePixels(QRectF(place), ratio).size()
                                                         : size * ratio;
            const QImage ahead = start_pictures::Read(name, ratio, pixels);
            ASSERT_FALSE(ahead.isNull()) << "not drawn ahead";
            EXPECT_EQ(ahead.devicePixelRatio(), ratio);
            if (picture.first.isEmpty())
                continue; // the display: the first-frame tests compare it with the text drawn
            // Where the window shows it: the face reaches past the window's
            // edges, whose last device pixels a fractional ratio leaves half
            // covered, and the build keeps it as an opaque picture.
            const QRectF window = QRectF(TwipsToPixels({0, 0, kWindowTwips.width, kWindowTwips.height}));
            const QRectF shown = window.translated(-place.topLeft()).intersected(QRectF(QPoint(0, 0), size));
            const QRect inner(QPoint(qCeil(shown.left() * ratio), qCeil(shown.top() * ratio)),
                               QPoint(qFloor(shown.right() * ratio) - 1, qFloor(shown.bottom() * ratio) - 1));
            const QImage now = RenderSvg(picture.first, size, ratio);
            EXPECT_EQ(ahead.copy(inner).convertToFormat(QImage::Format_ARGB32),
                      now.copy(inner).convertToFormat(QImage::Format_ARGB32));
        }
    }
    EXPECT_EQ(start_pictures::DisplayText(), "0,");
    EXPECT_TRUE(start_pictures::Read(u"face", 1.146, TwipsToPixels(Control(u"face").rect).size() * 1.146).isNull());
}

// A picture stored and read back is the same picture, in either format; one
// cut short is no picture at all.
TEST(StartPictures, StoredAndReadBack)
{
    // Larger than a block of zstd's (128 KiB): stored in several.
    QImage picture(256, 160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qPremultiply(qRgba(x, y, (x * y) % 256, x < 8 ? 128 : 255)));
    }
    const QByteArray stored = start_pictures::Encode(picture, u"argb32pm");
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(start_pictures::Decode(stored, u"argb32pm"), picture);
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(start_pictures::Decode(start_pictures::Encode(opaque, u"rgb32"), u"rgb32"), opaque);
    EXPECT_TRUE(start_pictures::Decode(stored.left(stored.size() - 1), u"argb32pm").isNull());
    EXPECT_TRUE(start_pictures::Decode(stored.left(8), u"argb32pm").isNull());
    EXPECT_TRUE(start_pictures::Decode(QByteArray("CALCPIX1"), u"argb32pm").isNull());
    EXPECT_TRUE(start_pictures::Encode(picture, u"png").isEmpty());
}

} // namespace
} // namespace calc::test
