// The recording budget: the speed limit a camera gets from the others'
// speeds and resolutions, the pre-record limit of a speed, and the models
// and codes the weight table has no entry for.
#include "remotesetup/RecordSpeedBudget.h"

#include "dvrlib/DvrCameraConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr BYTE kQcif = 1, kCif = 2, kD1 = 4;

struct Cameras {
    std::unique_ptr<DvrCameraConfig> config = std::make_unique<DvrCameraConfig>();
    // Every camera at speed 2 (free) and CIF.
    explicit Cameras(bool ntsc = false)
    {
        std::memset(config.get(), 0, sizeof(DvrCameraConfig));
        for (CameraRecordSettings& r : config->record) {
            r.recordSpeed = 2;
            r.resolution = BYTE(kCif | (ntsc ? 0x10 : 0));
        }
    }
    void Set(int camera, BYTE resolution, BYTE speed)
    {
        config->record[camera].resolution = resolution;
        config->record[camera].recordSpeed = speed;
    }
    BYTE LimitSpeed(int camera, int model, bool ntsc, int cameras, bool uniform) const
    {
        return RecordSpeedList(ntsc)[RecordSpeedLimitIndex(*config, camera, model, ntsc, cameras, uniform)];
    }
};

TEST(RecordSpeedBudgetTest, TheOthersSpeedsWeighedByResolutionLimitACamera)
{
    // Model 4 PAL: the budget 300 x 200; camera 0 (CIF, 100) takes 30,000,
    // camera 1 (QCIF, 100) 15,000; camera 2 at CIF may have 50: the entry 48.
    Cameras cams;
    cams.Set(0, kCif, 100);
    cams.Set(1, kQcif, 100);
    EXPECT_EQ(cams.LimitSpeed(2, 4, false, 16, false), 48);
    // Its own speed does not count against it.
    cams.Set(2, kCif, 100);
    EXPECT_EQ(cams.LimitSpeed(2, 4, false, 16, false), 48);
    // Speeds of 1/4 and 1/2 image per second cost nothing.
    Cameras idle;
    EXPECT_EQ(idle.LimitSpeed(5, 4, false, 16, false), 100);
    // An overspent budget still leaves 1/2.
    cams.Set(3, kD1, 100);
    EXPECT_EQ(cams.LimitSpeed(2, 4, false, 16, false), 2);
}

TEST(RecordSpeedBudgetTest, ModelsEightAndNineShareWithinGroupsOfFour)
{
    Cameras cams;
    for (int n = 4; n < 16; ++n)
        cams.Set(n, kD1, 100);
    const BYTE alone = cams.LimitSpeed(1, 8, false, 16, false);
    EXPECT_EQ(alone, 100) << "cameras 4 to 15 do not touch camera 1's budget";
    cams.Set(2, kD1, 100);
    EXPECT_EQ(cams.LimitSpeed(1, 8, false, 16, false), 2) << "camera 2 of its group takes it all";
    EXPECT_EQ(cams.LimitSpeed(1, 9, false, 16, false), cams.LimitSpeed(1, 8, false, 16, false));
}

TEST(RecordSpeedBudgetTest, UniformSettingsGiveEveryCameraAnEqualShare)
{
    Cameras cams;
    EXPECT_EQ(cams.LimitSpeed(0, 3, false, 16, true), 48) << "800 / 16 = 50";
    EXPECT_EQ(cams.LimitSpeed(-1, 3, false, 16, false), 48) << "no camera row: the same share";
    Cameras ntsc(true);
    EXPECT_EQ(ntsc.LimitSpeed(0, 3, true, 16, true), 60) << "960 / 16";
    // Models 8 and 9 count four times the weight.
    EXPECT_EQ(cams.LimitSpeed(0, 8, false, 16, true), 100) << "4 x 400 / 16";
}

TEST(RecordSpeedBudgetTest, ModelsAndCodesOutsideTheTableIndexNothingBeyondIt)
{
    for (int model : {-1, 0, 1, 2, 10, 255})
        EXPECT_EQ(ResolutionWeightRow(model, false), nullptr) << model;
    for (int model = 3; model <= 9; ++model) {
        ASSERT_NE(ResolutionWeightRow(model, true), nullptr) << model;
        EXPECT_GT(ResolutionWeightRow(model, true)[2], 0) << model;
    }
    // No weights: the client sets no limit.
    Cameras cams;
    for (int model : {0, 1, 2, 12})
        EXPECT_EQ(RecordSpeedLimitIndex(*cams.config, 0, model, false, 16, false), kRecordSpeedCount - 1) << model;
    // Codes 12 to 15 (and other unknown codes) weigh 1.
    const std::int16_t* row = ResolutionWeightRow(5, false);
    for (BYTE code : {0, 5, 11, 12, 13, 15})
        EXPECT_EQ(ResolutionWeight(row, code), 1) << int(code);
    EXPECT_EQ(ResolutionWeight(row, 0x1A), 400) << "QVGA with the NTSC flag";
    cams.Set(0, 0x1F, 100);
    EXPECT_EQ(cams.LimitSpeed(1, 5, false, 16, false), 2);
    // No cameras: nothing to share, and no division by zero.
    EXPECT_EQ(cams.LimitSpeed(0, 3, false, 0, true), 2);
    EXPECT_EQ(cams.LimitSpeed(0, 3, false, 0, false), 2);
}

TEST(RecordSpeedBudgetTest, PreRecordFollowsTheRecordSpeed)
{
    const struct {
        BYTE speed;
        int limit;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {16, 7}, {17, 8}, {40, 13}, {100, 13}, {120, 13}};
    for (const auto& c : cases)
        EXPECT_EQ(PreRecordLimitIndex(c.speed), c.limit) << int(c.speed);
    EXPECT_EQ(ClampPreRecordRate(40, 7), 16);
    EXPECT_EQ(ClampPreRecordRate(8, 7), 8);
    EXPECT_EQ(ClampPreRecordRate(255, 2), 255) << "Buffer is never lowered";
    EXPECT_EQ(ClampRecordSpeed(100, 12, false), 48);
    EXPECT_EQ(ClampRecordSpeed(16, 12, false), 16);
    EXPECT_EQ(ClampRecordSpeed(120, 99, true), 120) << "a limit past the list stays inside it";
}

}  // namespace
