// A DVR that refuses live video while it stays logged in: its panes say so in
// words; it is asked again when the operator shows it again (a double click
// in the DVR tree, the Live View tab back from another mode or over the View
// Screen, which keeps its layout), and once it gives live video again its
// pictures come; however often the operator shows it, it is asked no more
// often than a lost live connection is tried again (a pause from the first
// retry's, doubled after each refusal). On the
// real main window with two simulators of 16 cameras on loopback, the shown
// one refusing live video as its terminal's "refuse live" makes it.
#include "LiveWalkSupport.h"

#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class ShownAgainBy { DoubleClick, LiveViewTab, LiveViewTabOverViewScreen };
const char* const kShownAgainByNames[] = {"DoubleClick", "LiveViewTab", "LiveViewTabOverViewScreen"};

class LiveRefusedRoadTest : public TwoDvrRoadTest {
protected:
    // DVR 10 shown with its pictures, then refusing live video; its log's
    // refusals are timed.
    void ShowDvrThenRefuse()
    {
        ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
        ASSERT_TRUE(WaitUntil([&] { return Shows(10) && PlacedPanesShowPicturesOf(10); }, 10000)) << DescribedInFull();
        Simulator(10).SetLogSink([this](const std::string& line) {
            if (line.find("live video refused") == std::string::npos)
                return;
            std::lock_guard<std::mutex> lock(mutex);
            refusals.push_back(Clock::now());
        });
        Simulator(10).Live().SetRefusing(true);
    }
    std::vector<Clock::time_point> Refusals()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return refusals;
    }

    // The pane says in words that its DVR refuses live video: no picture,
    // the pane area's fill with a text on it.
    static bool SaysRefused(CVideoPane& pane)
    {
        const QImage shown = ShownPicture(pane);
        if (shown.isNull() || IsTestPicture(shown))
            return false;
        const QRgb fill = ColorFromRef(view_layout::kPaneAreaColor).rgb();
        int text = 0, background = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                background += pixel == fill;
                text += qGray(pixel) > 200;
            }
        return background * 10 > shown.width() * shown.height() * 8 && text >= 20;
    }
    bool PanesSayRefused()
    {
        const std::vector<int> placed = PlacedPanes(*view);
        return !placed.empty() && std::all_of(placed.begin(), placed.end(), [&](int p) {
            return view->m_panes[p].GetSession() == Session(10) && SaysRefused(view->m_panes[p]) &&
                   view->m_panes[p].Notice() == LoadLangString(OwnStrings::kLiveRefused);
        });
    }

    void ShowAgain(ShownAgainBy way)
    {
        if (way == ShownAgainBy::DoubleClick) {
            ASSERT_NO_FATAL_FAILURE(DoubleClickDvr(10));
            return;
        }
        if (way == ShownAgainBy::LiveViewTabOverViewScreen) {
            // Live View already on the View Screen: its layout stays.
            ASSERT_EQ(view->m_functionMode, 0);
            ASSERT_EQ(view->m_panelMode, 0);
            const std::vector<int> layout = PlacedPanes(*view);
            const int level = view->m_splitLevelIndex;
            ClickSkinButton(view->m_functionTabs[0]);
            ASSERT_EQ(PlacedPanes(*view), layout);
            ASSERT_EQ(view->m_splitLevelIndex, level);
            return;
        }
        ClickSkinButton(view->m_functionTabs[3]);
        ASSERT_EQ(view->m_functionMode, 3);
        ClickSkinButton(view->m_functionTabs[0]);
        ASSERT_EQ(view->m_functionMode, 0);
    }

    std::mutex mutex;
    std::vector<Clock::time_point> refusals;
};

class LiveRefusedShownAgainTest : public LiveRefusedRoadTest, public ::testing::WithParamInterface<ShownAgainBy> {};

TEST_P(LiveRefusedShownAgainTest, RefusedPanesSaySoAndTheDvrShownAgainIsAskedAgain)
{
    ASSERT_NO_FATAL_FAILURE(ShowDvrThenRefuse());
    // The live connection ends; tried again, it is refused.
    ASSERT_TRUE(WaitUntil([&] { return !Refusals().empty(); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return PanesSayRefused(); }, 5000)) << "the panes say the DVR refuses live video: " << Described();
    EXPECT_TRUE(NodeLoggedIn(10));

    // Shown again while it still refuses: it is asked again, and refuses.
    const std::size_t before = Refusals().size();
    ASSERT_NO_FATAL_FAILURE(ShowAgain(GetParam()));
    EXPECT_TRUE(WaitUntil([&] { return Refusals().size() > before; }, 15000)) << "asked again";
    EXPECT_TRUE(WaitUntil([&] { return PanesSayRefused(); }, 5000)) << Described();

    // It gives live video again: shown again, its pictures come.
    Simulator(10).Live().SetRefusing(false);
    ASSERT_NO_FATAL_FAILURE(ShowAgain(GetParam()));
    EXPECT_TRUE(WaitUntil([&] { return Shows(10) && view->m_functionMode == 0 && PlacedPanesShowPicturesOf(10); }, 20000))
        << DescribedInFull();
    EXPECT_TRUE(WaitUntil([&] { return AskedCameras(10) == ShownCameras(10) && ShownCameras(10) != 0; })) << DescribedInFull();
}

const auto kShownAgainName = [](const ::testing::TestParamInfo<ShownAgainBy>& info) {
    return std::string(kShownAgainByNames[int(info.param)]);
};

INSTANTIATE_TEST_SUITE_P(Ways, LiveRefusedShownAgainTest,
                         ::testing::Values(ShownAgainBy::DoubleClick, ShownAgainBy::LiveViewTab, ShownAgainBy::LiveViewTabOverViewScreen),
                         kShownAgainName);

// The DVR gives live video again while the client's ask is still under
// way, and the operator shows it before the refusal of that ask comes back:
// the refusal answers the ask sent before, not the operator's show, and the
// DVR is asked again after the pause. The simulator holds its refusal of
// the retry after the lost connection until the operator has clicked.
TEST_F(LiveRefusedRoadTest, ShownWhileAnAskIsUnderWayIsAskedAgainWhenThatAskComesBackRefused)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(10));
    ASSERT_TRUE(WaitUntil([&] { return Shows(10) && PlacedPanesShowPicturesOf(10); }, 10000)) << DescribedInFull();

    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false, released = false;
        void Release()
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    // However the test ends, the simulator's thread is not left waiting.
    const std::unique_ptr<Gate, std::function<void(Gate*)>> release(gate.get(), [](Gate* g) { g->Release(); });
    Simulator(10).SetLogSink([gate](const std::string& line) {
        if (line.find("live video refused") == std::string::npos)
            return;
        std::unique_lock<std::mutex> lock(gate->mutex);
        if (gate->reached)
            return;
        gate->reached = true;
        gate->changed.notify_all();
        gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->released; });
    });
    Simulator(10).Live().SetRefusing(true);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(gate->mutex);
        return gate->reached;
    }, 10000)) << "the live connection is tried again after its loss";

    // Its refusal still held, the DVR gives live video again and the
    // operator shows it with the Live View tab over the View Screen.
    Simulator(10).Live().SetRefusing(false);
    ASSERT_NO_FATAL_FAILURE(ShowAgain(ShownAgainBy::LiveViewTabOverViewScreen));
    gate->Release();

    EXPECT_TRUE(WaitUntil([&] { return Shows(10) && PlacedPanesShowPicturesOf(10); }, 20000)) << DescribedInFull();
    EXPECT_TRUE(WaitUntil([&] { return AskedCameras(10) == ShownCameras(10) && ShownCameras(10) != 0; })) << DescribedInFull();
    Simulator(10).SetLogSink(nullptr);
}

// A flood of double clicks in the tree, or of clicks on the Live View tab
// over the View Screen.
class LiveRefusedFloodTest : public LiveRefusedRoadTest, public ::testing::WithParamInterface<ShownAgainBy> {};

TEST_P(LiveRefusedFloodTest, AFloodOfShowsAsksNoMoreOftenThanTheLossRetry)
{
    ASSERT_NO_FATAL_FAILURE(ShowDvrThenRefuse());
    // The first refusal answers the retry after the lost connection.
    ASSERT_TRUE(WaitUntil([&] { return !Refusals().empty(); }, 10000));
    const Clock::time_point start = Clock::now();
    int clicks = 0;
    while (Clock::now() - start < std::chrono::milliseconds(7500)) {
        ASSERT_NO_FATAL_FAILURE(ShowAgain(GetParam()));
        ++clicks;
    }
    const std::vector<Clock::time_point> asked = Refusals();
    ASSERT_GE(asked.size(), 2u) << "asked again during " << clicks << " shows";
    // Each pause is at least the loss retry's: the first one's, doubled
    // after each failed try (up to the longest), with a timer's leeway.
    double pauseMs = CAppDvrSession::kLiveRetryFirstMs;
    for (std::size_t n = 1; n < asked.size(); ++n) {
        pauseMs = std::min(pauseMs * 2, double(CAppDvrSession::kLiveRetryLongestMs));
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(asked[n] - asked[n - 1]).count();
        EXPECT_GE(gap, 0.9 * pauseMs) << "ask " << n << " of " << asked.size() << " after " << clicks << " shows";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LiveRefusedFloodTest, ::testing::Values(ShownAgainBy::DoubleClick, ShownAgainBy::LiveViewTabOverViewScreen),
                         kShownAgainName);

}  // namespace
