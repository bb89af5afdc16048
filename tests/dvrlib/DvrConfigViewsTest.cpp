// The field views of a DVR configuration block: where each named field lands
// among the block's bytes, and what a grid's "ALL" box writes.
#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrSystemConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A block whose every byte differs from its neighbours.
std::unique_ptr<DvrConfigBlock> PatternedBlock()
{
    auto block = std::make_unique<DvrConfigBlock>();
    auto* bytes = reinterpret_cast<BYTE*>(block.get());
    // Byte n holds (n * 7 + 3) mod 256, so neighbouring bytes always differ by 7: byte 0 is 3,
    // byte 1 is 10, and byte 37 wraps to 6. A write at the wrong offset or with the wrong width
    // then shows up as a break in this pattern.
    for (std::size_t n = 0; n < sizeof(DvrConfigBlock); ++n)
        bytes[n] = static_cast<BYTE>(n * 7 + 3);
    return block;
}

// Each field is set through the typed SystemConfig view and then read back from the raw system
// bytes at offsets worked out by hand. The test therefore fixes the struct layout, not just the
// round trip.
TEST(DvrConfigViews, SystemFieldsLandAtTheirOffsets)
{
    auto block = PatternedBlock();
    DvrSystemConfig& system = SystemConfig(*block);
    system.networkPort = 2711;
    system.users[14].rights = DvrUserRights::kNetControl | DvrUserRights::kLocalTimeLimit;
    system.users[1].viewCameras = 0x00F0;
    system.timeLimits[14] = 0x00FFFF00;
    system.alarmServers[3] = 0xC0A80105;
    system.timeZone = -300;
    system.weekSchedule[6][23] = 9;

    EXPECT_EQ(block->Port(), 2711);
    // User records start at 36 and are 24 bytes each, with rights as their first field, so user
    // 14's rights sit at 36 + 336 = 372.
    EXPECT_EQ(GetHost32(block->system, 36 + 24 * 14), DvrUserRights::kNetControl | DvrUserRights::kLocalTimeLimit);
    // viewCameras lies 20 bytes into a user record, so user 1's copy is at 36 + 24 + 20 = 80.
    EXPECT_EQ(GetHost16(block->system, 36 + 24 + 20), 0x00F0);
    // Time limits are 4-byte entries from 652, so entry 14 is at 652 + 56 = 708.
    EXPECT_EQ(GetHost32(block->system, 652 + 4 * 14), 0x00FFFF00u);
    EXPECT_EQ(GetHost32(block->system, 640), 0xC0A80105u);
    // The time zone is stored as 16 bits, and casting back to int16_t is what recovers the sign of
    // -300.
    EXPECT_EQ(static_cast<std::int16_t>(GetHost16(block->system, 34)), -300);
    // The week schedule is rows of 24 hourly bytes from 412, so day 6, hour 23 is 412 + 144 + 23 =
    // 579.
    EXPECT_EQ(block->system[412 + 6 * 24 + 23], 9);
    // The first octet of an address is its most significant byte: at +3 in memory.
    EXPECT_EQ(block->system[640 + 3], 0xC0);
}

TEST(DvrConfigViews, FullTextsAreReadWithoutTheFollowingField)
{
    auto block = PatternedBlock();
    DvrSystemConfig& system = SystemConfig(*block);
    // Exactly 16 characters with no terminator, and the bytes after the field still hold the
    // pattern. SystemName must therefore stop at the field's width rather than at a NUL.
    std::memcpy(system.systemName, "ABCDEFGHIJKLMNOP", 16);
    std::memcpy(system.email, "0123456789012345678901234567890123456789", 40);
    EXPECT_EQ(system.SystemName(), "ABCDEFGHIJKLMNOP");
    // The email filled to all 40 of its bytes also comes back as exactly 40 characters.
    EXPECT_EQ(system.Email().size(), 40u);
    std::memcpy(system.users[0].name, "abcdefgh", 8);
    // The block's DvrName points at the same 16 bytes that the view wrote.
    EXPECT_EQ(std::string(block->DvrName(), 16), "ABCDEFGHIJKLMNOP");
    EXPECT_FALSE(system.users[0].IsFree());
    // Clearing only the first byte of the name is enough to mark the slot free.
    system.users[2].name[0] = 0;
    EXPECT_TRUE(system.users[2].IsFree());
}

TEST(DvrConfigViews, CameraFieldsMatchTheBlockAccessors)
{
    auto block = PatternedBlock();
    DvrCameraConfig& camera = CameraConfig(*block);
    // Pointers are compared, not values, so the view and the block's accessors must address the
    // very same bytes for each camera.
    EXPECT_EQ(reinterpret_cast<BYTE*>(&camera.motion[5]), block->CameraEntry(5));
    EXPECT_EQ(reinterpret_cast<BYTE*>(&camera.image[9]), block->CameraPicture(9));
    EXPECT_EQ(camera.label[15], block->CameraTitle(15));
    EXPECT_EQ(&camera.ptzController[3], &block->PtzType(3));
    EXPECT_EQ(&camera.ptzId[3], &block->PtzId(3));
    EXPECT_EQ(&camera.ptzPort[3], &block->PtzPort(3));
    camera.motion[2].rowMasks[17] = 0x003FFFFF;
    // Motion records are 80 bytes each from 128, and the row masks begin 8 bytes into a record.
    // Record 2, mask 17 is therefore at 128 + 160 + 8 + 68 = 364.
    EXPECT_EQ(GetHost32(block->camera, 128 + 80 * 2 + 8 + 4 * 17), 0x003FFFFFu);
    camera.sensorPresetCamera[15] = -1;
    // sensorPresetCamera holds signed bytes from 2076, so -1 is stored as 0xFF.
    EXPECT_EQ(block->camera[2076 + 15], 0xFF);
}

TEST(DvrConfigViews, DisplayLayoutsTileTheDisplayGroups)
{
    // Each layout's offset must equal the running end of the ones before it, so the layouts follow
    // one another in table order with no gap or overlap.
    std::size_t offset = offsetof(DvrCameraConfig, displayGroups);
    int groups = 0;
    for (const DisplayLayout& layout : DisplayLayouts) {
        EXPECT_EQ(layout.offset, offset) << layout.caption;
        EXPECT_LE(layout.cells, DisplayGroupRecord::kCells);
        offset += sizeof(DisplayGroupRecord) * static_cast<std::size_t>(layout.groups);
        groups += layout.groups;
    }
    // The last layout must end at 3628, and the group counts must add up to kDisplayGroups.
    EXPECT_EQ(offset, 3628u);
    EXPECT_EQ(groups, DvrCameraConfig::kDisplayGroups);

    auto block = PatternedBlock();
    DvrCameraConfig& camera = CameraConfig(*block);
    // Layout 3 starts at 3128, and its group 2 is 2 * 20 bytes further on.
    DisplayGroupRecord* group = DisplayGroup(camera, 3, 2);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(reinterpret_cast<BYTE*>(group) - block->camera, 3128 + 2 * 20);
    // Both of these out-of-range requests give nullptr.
    EXPECT_EQ(DisplayGroup(camera, 9, 1), nullptr);
    EXPECT_EQ(DisplayGroup(camera, 10, 0), nullptr);
}

TEST(DvrConfigViews, RightsBitsOfTheLoginByte)
{
    // LoginByte turns each network right into its login-byte bit, and those bits equal the
    // DVR_RIGHT_ constants.
    EXPECT_EQ(DvrUserRights::LoginByte(DvrUserRights::kNetInformation), DvrUserRights::kLoginInformation);
    EXPECT_EQ(DvrUserRights::LoginByte(DvrUserRights::kNetControl), DvrUserRights::kLoginControl);
    EXPECT_EQ(DvrUserRights::kLoginInformation, DVR_RIGHT_REMOTE_SETUP);
    EXPECT_EQ(DvrUserRights::kLoginControl, DVR_RIGHT_REMOTE_KEYS);
    EXPECT_EQ(DvrUserRights::kLoginSetup, DVR_RIGHT_CONFIG_WRITE);
    EXPECT_EQ(DvrUserRights::kLoginLogView, DVR_RIGHT_LOGS);
}

TEST(DvrConfigViews, ReceivedSlotIsBigEndian)
{
    DvrConfigBlock block{};
    // setupId is written big-endian, and ReceivedConfigSlot must read it back as host value 7.
    WriteBE32(&block.setupId, 7);
    EXPECT_EQ(ReceivedConfigSlot(block), 7u);
}

// "ALL" on the Record grid of an NTSC DVR with eight cameras.
TEST(DvrCameraDefaults, RecordGridOnNtsc)
{
    auto block = PatternedBlock();
    // A whole copy of the block taken before the reset, used to show which bytes the reset left
    // alone.
    const auto before = *block;
    DvrCameraConfig& camera = CameraConfig(*block);
    // Only the first 8 cameras are reset; quality comes back as the 4 passed here and
    // networkTransfer as the last argument.
    ResetRecordDefaults(camera, 8, 4, true, 0x00FF);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(camera.record[n].resolution, 0x12);
        EXPECT_EQ(camera.record[n].recordSpeed, 8);
        EXPECT_EQ(camera.record[n].quality, 4);
        EXPECT_EQ(camera.record[n].audioInput, 255);
        EXPECT_EQ(camera.record[n].motionDetection, 0);
        EXPECT_EQ(camera.motion[n].setCells, 330);
        EXPECT_EQ(camera.motion[n].sensitivity, 4);
        EXPECT_EQ(camera.motion[n].areaMode, 0);
        for (DWORD mask : camera.motion[n].rowMasks)
            EXPECT_EQ(mask, 0xFFFFFFFFu);
        EXPECT_EQ(camera.recordMode[n], 1);
        EXPECT_EQ(camera.eventRecording[n], 0);
        EXPECT_EQ(camera.scheduleHours[n], 0u);
        EXPECT_EQ(camera.preRecordRate[n], 255);
    }
    EXPECT_EQ(camera.networkTransfer, 0x00FF);
    // Cameras 8-15 and the reserved bytes keep what they held.
    EXPECT_EQ(std::memcmp(&camera.record[8], before.camera + 64, 64), 0);
    EXPECT_EQ(std::memcmp(&camera.motion[8], before.camera + 128 + 640, 640), 0);
    EXPECT_EQ(camera.recordMode[8], before.camera[1408 + 8]);
    EXPECT_EQ(std::memcmp(camera.reserved1504, before.camera + 1504, 64), 0);
    // The reset must not touch the system half of the block at all.
    EXPECT_EQ(std::memcmp(block->system, before.system, sizeof(block->system)), 0);
}

TEST(DvrCameraDefaults, RecordSpeedAndPtzPortByModel)
{
    const struct { int model; BYTE speed; BYTE port; } cases[] = {
        {0, 0, 2}, {2, 0, 2}, {3, 16, 2}, {4, 8, 2}, {5, 8, 2}, {6, 12, 2}, {7, 16, 1}, {8, 16, 2}, {9, 16, 2},
    };
    for (const auto& c : cases) {
        // The expected record speed and internal PTZ port are listed for each model number the
        // test covers.
        EXPECT_EQ(DefaultRecordSpeed(c.model), c.speed) << c.model;
        EXPECT_EQ(InternalPtzPort(c.model), c.port) << c.model;
    }
}

TEST(DvrCameraDefaults, CameraGridKeepsPtzIdAndLabel)
{
    auto block = PatternedBlock();
    const auto before = *block;
    DvrCameraConfig& camera = CameraConfig(*block);
    ResetCameraDefaults(camera, 16, 7);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(camera.image[n].agc, 0);
        EXPECT_EQ(camera.image[n].brightness, 128);
        EXPECT_EQ(camera.image[n].contrast, 71);
        EXPECT_EQ(camera.image[n].saturation, 64);
        EXPECT_EQ(camera.ptzController[n], 0);
        EXPECT_EQ(camera.ptzPort[n], 1);
        // ptzId and the 16-byte label keep their patterned values while the other camera fields
        // are reset.
        EXPECT_EQ(camera.ptzId[n], before.PtzId(n));
        EXPECT_EQ(std::memcmp(camera.label[n], before.CameraTitle(n), 16), 0);
    }
}

TEST(DvrCameraDefaults, SensorAndMotionGrids)
{
    auto block = PatternedBlock();
    const auto before = *block;
    DvrCameraConfig& camera = CameraConfig(*block);
    // Only sensors and motion entries 0-3 are reset; index 4 still holds the pattern at 2020, 3636
    // and 2160.
    ResetSensorDefaults(camera, 4);
    ResetMotionDefaults(camera, 4);
    // An OR of the mask fields is zero only if every one of them is zero.
    EXPECT_EQ(camera.sensorContactType | camera.sensorBeep | camera.sensorEmail | camera.sensorDialUp, 0);
    EXPECT_EQ(camera.motionSpot | camera.motionDisplay | camera.motionBeep | camera.motionEmail | camera.motionDialUp, 0);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(camera.sensorAlarmOutputs[s], 0);
        EXPECT_EQ(camera.sensorRecordCameras[s], 0);
        EXPECT_EQ(camera.sensorDuration[s], 2);
        EXPECT_EQ(camera.sensorSpotCamera[s], 255);
        EXPECT_EQ(camera.sensorDisplayCamera[s], 255);
        EXPECT_EQ(camera.sensorPresetCamera[s], -1);
        EXPECT_EQ(camera.sensorPresetA[s], 0);
        EXPECT_EQ(camera.sensorPresetB[s], 0);
        EXPECT_EQ(camera.motionDuration[s], 2);
        EXPECT_EQ(camera.motionAlarmOutputs[s], 0);
    }
    EXPECT_EQ(camera.sensorDuration[4], before.camera[2020 + 4]);
    EXPECT_EQ(camera.sensorPresetB[4], before.camera[3636 + 4]);
    EXPECT_EQ(camera.motionDuration[4], before.camera[2160 + 4]);
}

TEST(DvrCameraDefaults, AreaModeFollowsTheCellCount)
{
    DvrConfigBlock block{};
    DvrCameraConfig& camera = CameraConfig(block);
    camera.record[0].motionDetection = 1;
    camera.motion[0].setCells = 330;
    // With detection on and 330 cells set, the mode is 0 when the flag is true and 1 when it is
    // false. With detection off it is 0, and camera 16 also gives 0.
    EXPECT_EQ(MotionAreaMode(camera, 0, true), 0);
    EXPECT_EQ(MotionAreaMode(camera, 0, false), 1);
    camera.record[0].motionDetection = 0;
    EXPECT_EQ(MotionAreaMode(camera, 0, false), 0);
    EXPECT_EQ(MotionAreaMode(camera, 16, false), 0);
    EXPECT_EQ(FullMotionCellCount(false), 396);
}

}  // namespace
