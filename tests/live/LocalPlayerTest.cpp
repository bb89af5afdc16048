// The view's local player: the event receiver plays a clip file written
// from the simulator's recording, and every picture it decodes in the
// playback bank reaches the pane of its channel with the frame counters in
// order.
#include "MainWindowTestSupport.h"
#include "PlaybackViewSupport.h"
#include "FifoFile.h"

#include "live/CEventReceiver.h"
#include "dvrlib/CFrameThread.h"
#include "dvrlib/CPlaybackIndex.h"

#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <mutex>
#include <vector>

namespace {

// A pane that notes the counter of every picture it is given (on the frame
// thread, with the decoder lock held).
class CounterPane : public CVideoPane {
public:
    BOOL DrawFrame() override
    {
        CDvrSession* session = GetSession();
        if (!session || GetBank() != kPlaybackBank)
            return FALSE;
        const std::string counter = PlaybackCounter(*session, GetChannel());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_counters.push_back(counter);
        return TRUE;
    }
    std::vector<std::string> Counters() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counters;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_counters;
};

class LocalPlayerTest : public MainWindowRoadTest {};

}  // namespace

TEST_F(LocalPlayerTest, TheEventReceiverPlaysAClipFileIntoThePanesOfItsChannels)
{
    OpenMainWindow();
    CAppDvrSession* player = view->LocalPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player, static_cast<CAppDvrSession*>(view->m_eventReceiver));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("REC00003.zb3");
    ASSERT_TRUE(WriteSimClip(path));

    // Channels 0-3 have a pane each; slot 2 is left empty.
    CounterPane panes[4];
    CVideoPane* bound[16] = {&panes[0], &panes[1], nullptr, &panes[3]};
    player->SetPlaybackPanes(bound, 16);
    player->BindPlaybackPanes();
    EXPECT_EQ(panes[0].GetSession(), player);
    EXPECT_EQ(panes[3].GetChannel(), 3);
    EXPECT_EQ(panes[3].GetBank(), CVideoPane::kPlaybackBank);
    EXPECT_EQ(panes[2].GetSession(), nullptr);

    ASSERT_TRUE(player->OpenClipFile(path.toUtf8().constData()));
    PlaybackInfoRecord info;
    ASSERT_TRUE(WaitUntil([&] { return player->GetPlaybackInfo(&info); }));
    player->SetOpenChannels(0xF, CVideoPane::kPlaybackBank);
    player->SetPlaySpeed(8);
    ASSERT_TRUE(player->SetPlaybackChannels(0xF, PM_PLAY));
    ASSERT_TRUE(WaitUntil([&] { return panes[3].Counters().size() > std::size_t(kLastSimFrame); }, 60000));

    for (int c : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "channel " << c);
        const std::vector<std::string> shown = panes[c].Counters();
        ASSERT_EQ(shown.size(), std::size_t(kLastSimFrame + 1));
        for (std::size_t n = 0; n < shown.size(); ++n)
            EXPECT_EQ(shown[n], SimRecordings::CounterText(int(n))) << "picture " << n;
    }
    player->StopPlayback();
    player->SetPlaybackPanes(nullptr, 0);
}

// The clip player given a FIFO: it says the name holds no clip and ends at
// once, instead of waiting for a writer before its time limit starts.
TEST(ClipPlayerProgram, AFifoIsRefusedAtOnce)
{
    QTemporaryDir dir;
    FifoFile fifo(dir.filePath(QStringLiteral("clip.zb3")));
    ASSERT_TRUE(fifo.Valid());
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    player.setProcessEnvironment(environment);
    player.start(QStringLiteral(KUV_PLAYER_BINARY), {QStringLiteral("--frames"), QStringLiteral("1"), fifo.Path()});
    ASSERT_TRUE(player.waitForFinished(30000));
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 2);
    EXPECT_TRUE(player.readAllStandardError().contains("holds no playable clip"));
    EXPECT_FALSE(fifo.Released()) << "the player waited on the FIFO";
}
