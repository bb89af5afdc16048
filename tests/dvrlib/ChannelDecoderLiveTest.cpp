// Live pictures end to end: the simulator streams MPEG-4 pictures of its
// cameras on the live data connection, the live decode thread hands them to
// the channels' decoders, and RenderChannel draws them.
#include "LiveTestSupport.h"

#include "dvrlib/CChannelDecoder.h"
#include "dvrlib/ColorConversion.h"
#include "dvrlib/PictureOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

int FramesOf(const LiveSession& session, int channel)
{
    int n = 0;
    for (const SessionEvent& e : session.Events())
        n += e.group == SEV_FRAME && e.sub == 32 && e.p1 == channel;
    return n;
}

}  // namespace

TEST(ChannelDecoderLive, SimulatorPicturesComeOutOfRenderChannel)
{
    DvrSimConfig config;
    config.installedMask = 0x000F;
    CDvrSimulator simulator{config};
    SimLiveConfig live;
    live.format = 18;
    live.keyInterval = 10;
    live.textSeconds = 0;
    live.audioMask = 0;  // no speaker mark over the picture
    simulator.Live().SetConfig(live);
    ASSERT_TRUE(simulator.Start());

    LiveSession session;
    ASSERT_TRUE(LoginAndStartLive(session, simulator));
    session.SetOpenChannels(0x0005, 0);
    session.SetLiveStreamMask(0x0005);
    ASSERT_TRUE(WaitUntil([&] { return FramesOf(session, 0) >= 5 && FramesOf(session, 2) >= 5; }, 8000));

    // Drawn while the decode thread goes on: the default options' layout
    // puts the 352 x 240 picture between 24-row gradient bars.
    std::vector<DWORD> target(352 * 288);
    EXPECT_GE(session.RenderChannel(2, 352, 288, reinterpret_cast<BYTE*>(target.data()), 0, -1, nullptr), 0);
    EXPECT_EQ(target[0], 0xFF1D243Au);

    // Stopped, the last picture stays; what RenderChannel draws is exactly
    // that picture, with the tint of each camera.
    session.SetLiveStreamMask(0);
    std::size_t seen = 0;
    WaitUntil([&] {
        const std::size_t now = session.Events().size();
        const bool still = now == seen;
        seen = now;
        return still;
    });
    PumpFor(300);
    for (const int channel : {0, 2}) {
        SCOPED_TRACE(channel);
        int stride = 0, width = 0, height = 0;
        const BYTE *y = nullptr, *u = nullptr, *v = nullptr;
        ASSERT_GE(session.GetChannelFrameInfo(channel, &stride, &width, &height, &y, &u, &v, 0), 0);
        ASSERT_EQ(width, 352);
        ASSERT_EQ(height, 240);
        const double meanU = std::accumulate(u, u + width / 2, 0.0) / (width / 2);
        const double meanV = std::accumulate(v, v + width / 2, 0.0) / (width / 2);
        EXPECT_NEAR(meanU, 128 + 48 * std::cos(0.39 * channel), 4);
        EXPECT_NEAR(meanV, 128 + 48 * std::sin(0.39 * channel), 4);

        std::vector<DWORD> expected(std::size_t(width) * height);
        Yv12ToBgra(y + std::size_t(height - 1) * stride, u + std::size_t(height / 2 - 1) * (stride / 2),
                   v + std::size_t(height / 2 - 1) * (stride / 2), width, height, -stride, -(stride / 2),
                   reinterpret_cast<BYTE*>(expected.data()), width * 4);
        PictureOptions options;
        options.layout = 1;
        options.datePlace = options.timePlace = options.titlePlace = options.namePlace = 0;
        std::vector<DWORD> picture(expected.size());
        ASSERT_GE(session.RenderChannel(channel, width, height, reinterpret_cast<BYTE*>(picture.data()), 0, -1, &options), 0);
        EXPECT_EQ(picture, expected);
    }
    session.CloseAll();
}
