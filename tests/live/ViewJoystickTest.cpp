// The joystick poll with a source of the test's own: axes to pad directions,
// the last pad button released before the next is pressed, buttons to the
// pane selection or the PTZ function, nothing outside Live View and nothing
// without a joystick.
#include "AppSessionTestSupport.h"

#include "live/CSdlJoystickSource.h"
#include "live/JoystickPad.h"

namespace {

// Both ends of the raw range reach exactly ±1000, and the midpoint 16384 reaches 500.
TEST(ViewJoystickTest, AxesScaleToAThousandEachWay)
{
    EXPECT_EQ(CSdlJoystickSource::ScaleAxis(32767), 1000);
    EXPECT_EQ(CSdlJoystickSource::ScaleAxis(-32768), -1000);
    EXPECT_EQ(CSdlJoystickSource::ScaleAxis(0), 0);
    EXPECT_EQ(CSdlJoystickSource::ScaleAxis(16384), 500);
}

// -1 is no direction; 0-3 are up, down, left, right (negative y is up); 4-7 are up-right, up-left,
// down-right, down-left. An axis counts from 500, so (499, -499) stays -1 and (1000, 499) is plain
// right.
TEST(ViewJoystickTest, TheStickPointsToAPadButton)
{
    struct Row {
        int x, y, direction;
    } const rows[] = {
        {0, 0, -1},       {499, -499, -1},  {0, -500, 0},      {0, 500, 1},      {-500, 0, 2},
        {500, 0, 3},      {500, -500, 4},   {-500, -500, 5},   {500, 500, 6},    {-500, 500, 7},
        {1000, -1000, 4}, {1000, 499, 3},   {-499, 1000, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(JoystickPadDirection(r.x, r.y), r.direction) << r.x << "," << r.y;
}

// -1 means no function yet: forward goes to 1, backward to 4, and the steps wrap between 1 and 4.
TEST(ViewJoystickTest, PtzFunctionStepsWrapWithinOneToFour)
{
    struct Row {
        int from;
        bool forward;
        int to;
    } const rows[] = {{-1, true, 1}, {-1, false, 4}, {1, false, 4}, {4, true, 1}, {2, true, 3}, {3, false, 2}};
    for (const Row& r : rows)
        EXPECT_EQ(SteppedPtzFunction(r.from, r.forward), r.to) << r.from << " " << r.forward;
}

// Read hands back `state` whether or not `readable` is set, so a test can switch off the stick
// without touching its axes.
class FakeJoystick : public CJoystickSource {
public:
    bool Read(JoystickState* out) override
    {
        *out = state;
        return readable;
    }
    JoystickState state;
    bool readable = true;
};

class ViewJoystickViewTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        auto source = std::make_unique<FakeJoystick>();
        stick = source.get();
        view->m_joystickSource = std::move(source);
        // Function mode 0 is the one where the stick acts; the outside case uses 1.
        view->m_functionMode = 0;
        view->m_ptzFunction = 1;
        for (CSkinButton& b : view->m_ptzPad)
            b.Enable(true);
        view->swallowed = {3110, 3103, 3104, 3105, 3106, 3107};
    }
    // The pad events so far as "<pad button>:<event>" (0 pressed, 1 clicked).
    QStringList PadEvents()
    {
        // Pad messages are posted, so they are handled before `messages` is read.
        QCoreApplication::processEvents();
        QStringList events;
        // Message 3110 carries the pad button as wParam - 3110 and the event in lParam.
        for (const RecordedMessage& m : view->messages)
            if (m.msg == 3110)
                events << QStringLiteral("%1:%2").arg(m.wParam - 3110).arg(m.lParam);
        return events;
    }
    void Poll(int x, int y)
    {
        stick->state.x = x;
        stick->state.y = y;
        view->PollJoystick();
    }
    FakeJoystick* stick = nullptr;
};

// The pointer events the pad buttons receive, as "<pad button>:<event>".
class PadEventLog : public QObject {
public:
    QStringList events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const char* name = event->type() == QEvent::MouseButtonPress     ? "down"
                           : event->type() == QEvent::MouseButtonRelease ? "up"
                           : event->type() == QEvent::Leave              ? "leave"
                                                                         : nullptr;
        if (name)
            events << QStringLiteral("%1:%2").arg(watched->property("pad").toInt()).arg(QLatin1String(name));
        return false;
    }
};

TEST_F(ViewJoystickViewTest, TheLastPadButtonIsReleasedBeforeTheNextIsPressed)
{
    PadEventLog log;
    for (int k = 0; k < 8; ++k) {
        view->m_ptzPad[k].setProperty("pad", k);
        view->m_ptzPad[k].installEventFilter(&log);
    }
    // Holding a direction across polls must not press again; a new direction first releases the
    // previous button.
    Poll(1000, 0);      // right
    Poll(1000, 0);      // held: no second press
    Poll(1000, -1000);  // up-right
    Poll(0, 0);         // centred
    EXPECT_EQ(log.events, (QStringList{"3:down", "3:up", "3:leave", "4:down", "4:up", "4:leave"}));
    // Centring releases the last button and clears the remembered direction.
    EXPECT_EQ(view->m_lastJoystickDirection, -1);
    // Each pad button reported one press and one click.
    EXPECT_EQ(PadEvents().size(), 4);
    EXPECT_TRUE(PadEvents().contains(QStringLiteral("3:1")));
    EXPECT_TRUE(PadEvents().contains(QStringLiteral("4:1")));
    for (int k = 0; k < 8; ++k)
        view->m_ptzPad[k].removeEventFilter(&log);
}

// The poll must stay silent in each of three cases: outside mode 0, with an unreadable stick, and
// with no source at all.
TEST_F(ViewJoystickViewTest, NothingHappensOutsideLiveViewOrWithoutAStick)
{
    view->m_functionMode = 1;
    Poll(1000, 0);
    stick->readable = false;
    view->m_functionMode = 0;
    Poll(1000, 0);
    view->m_joystickSource.reset();
    view->PollJoystick();
    EXPECT_TRUE(PadEvents().isEmpty());
}

TEST_F(ViewJoystickViewTest, HeldButtonsStepThePtzFunction)
{
    for (CSkinButton& b : view->m_ptzFunctionButtons)
        b.Enable(true);
    // Each poll with the button held takes one step: two polls move 1 to 3, then three backward
    // polls move 3 to 2, 1, 4.
    stick->state.buttons[1] = true;
    view->PollJoystick();
    view->PollJoystick();
    EXPECT_EQ(view->m_ptzFunction, 3);
    stick->state.buttons[1] = false;
    stick->state.buttons[0] = true;
    view->PollJoystick();
    view->PollJoystick();
    view->PollJoystick();
    EXPECT_EQ(view->m_ptzFunction, 4);
    QCoreApplication::processEvents();
    // The counts match message 3103 plus each function reached (2, 3, 2, 1, 4), so 3105 comes
    // twice.
    EXPECT_EQ(view->Count(3105), 2);
    EXPECT_EQ(view->Count(3106), 1);
    EXPECT_EQ(view->Count(3104), 1);
    EXPECT_EQ(view->Count(3107), 1);
}

}  // namespace
