/*
 * Holds the table that places each split layout's display groups in the camera part, and helpers
 * that read or reset fields of a DvrCameraConfig in place. Each reset function writes defaults
 * only into the first cameras or sensors rows, clamped to the array size, and leaves later rows
 * untouched. Fields shared by all rows, such as the sensor and motion notification words, are
 * reset whatever the count.
 */
#include "dvrlib/DvrCameraConfig.h"

#include <algorithm>
#include <cstring>

// Each offset is the previous one plus its group count times 20 bytes (one DisplayGroupRecord):
// 2488 + 16 * 20 = 2808, 2808 + 8 * 20 = 2968. The groups add up to 57, ending at 3628.
const DisplayLayout DisplayLayouts[kDisplayLayouts] = {
    {"1-Display", 2488, 16, 1},
    {"2H-Display", 2808, 8, 2},
    {"2V-Display", 2968, 8, 2},
    {"4-Display", 3128, 4, 4},
    {"7-Display", 3208, 4, 7},
    {"8-Display", 3288, 4, 8},
    {"9-Display", 3368, 4, 9},
    {"10-Display", 3448, 4, 10},
    {"13-Display", 3528, 4, 13},
    {"16-Display", 3608, 1, 16},
};

namespace {

// Row counts beyond the arrays are taken to the arrays.
int Rows(int count, int size)
{
    // A negative count gives no rows; a count above the array size gives the whole array.
    return std::clamp(count, 0, size);
}

}  // namespace

DisplayGroupRecord* DisplayGroup(DvrCameraConfig& config, int layout, int group)
{
    if (layout < 0 || layout >= kDisplayLayouts || group < 0 || group >= DisplayLayouts[layout].groups)
        return nullptr;
    // The layout's byte offset becomes an index into displayGroups: for 2H-Display, (2808 - 2488)
    // / 20 = 16, so its group 0 is displayGroups[16].
    const std::size_t first = (DisplayLayouts[layout].offset - offsetof(DvrCameraConfig, displayGroups)) / sizeof(DisplayGroupRecord);
    return &config.displayGroups[first + static_cast<std::size_t>(group)];
}

int FullMotionCellCount(bool ntsc)
{
    // 22 * 15 = 330 cells on NTSC, 22 * 18 = 396 otherwise.
    return MotionAreaRecord::kColumns * (ntsc ? 15 : 18);
}

BYTE MotionAreaMode(const DvrCameraConfig& config, int camera, bool ntsc)
{
    if (camera < 0 || camera >= DvrCameraConfig::kCameras)
        return 0;
    // Out-of-range cameras give 0. Example on NTSC: motion detection on with 330 cells gives 0
    // (full), with 200 cells gives 1; with motion detection off the count does not matter.
    return config.record[camera].motionDetection && config.motion[camera].setCells != FullMotionCellCount(ntsc) ? 1 : 0;
}

BYTE DefaultRecordSpeed(int model)
{
    switch (model) {
    // Models not listed get 0.
    case 3: case 7: case 8: case 9: return 16;
    case 4: case 5: return 8;
    case 6: return 12;
    default: return 0;
    }
}

BYTE InternalPtzPort(int model)
{
    // Model 7 gives 1; every other model gives 2.
    return model == 7 ? 1 : 2;
}

void ResetRecordDefaults(DvrCameraConfig& config, int cameras, int model, bool ntsc, WORD cameraMask)
{
    const int rows = Rows(cameras, DvrCameraConfig::kCameras);
    for (int n = 0; n < rows; ++n) {
        config.recordMode[n] = 1;
        config.scheduleHours[n] = 0;
        config.eventRecording[n] = 0;
        config.preRecordRate[n] = 255;
        CameraRecordSettings& record = config.record[n];
        record.motionDetection = 0;
        // Code 2, with bit 4 added on NTSC: 18 on NTSC, 2 otherwise.
        record.resolution = static_cast<BYTE>(2 + (ntsc ? 16 : 0));
        record.quality = 4;
        record.recordSpeed = DefaultRecordSpeed(model);
        record.audioInput = 255;
        MotionAreaRecord& motion = config.motion[n];
        motion.sensitivity = 4;
        motion.areaMode = 0;
        // The full cell count together with all-ones row masks makes MotionAreaMode report 0
        // (full) for this camera.
        motion.setCells = static_cast<WORD>(FullMotionCellCount(ntsc));
        std::memset(motion.rowMasks, 0xFF, sizeof(motion.rowMasks));
    }
    // Written even when rows is 0.
    config.networkTransfer = cameraMask;
}

void ResetCameraDefaults(DvrCameraConfig& config, int cameras, int model)
{
    const int rows = Rows(cameras, DvrCameraConfig::kCameras);
    for (int n = 0; n < rows; ++n) {
        // AGC off, brightness 128, contrast 71, saturation 64.
        config.image[n] = CameraImageSettings{0, 128, 71, 64};
        config.ptzController[n] = 0;
        config.ptzPort[n] = InternalPtzPort(model);
    }
}

void ResetSensorDefaults(DvrCameraConfig& config, int sensors)
{
    config.sensorContactType = 0;
    config.sensorBeep = 0;
    config.sensorEmail = 0;
    config.sensorDialUp = 0;
    const int rows = Rows(sensors, DvrCameraConfig::kSensors);
    for (int s = 0; s < rows; ++s) {
        config.sensorAlarmOutputs[s] = 0;
        config.sensorRecordCameras[s] = 0;
        config.sensorDuration[s] = 2;
        config.sensorSpotCamera[s] = 255;
        config.sensorDisplayCamera[s] = 255;
        // -1 in the signed byte means no preset camera.
        config.sensorPresetCamera[s] = -1;
        config.sensorPresetA[s] = 0;
        config.sensorPresetB[s] = 0;
    }
}

void ResetMotionDefaults(DvrCameraConfig& config, int cameras)
{
    config.motionSpot = 0;
    config.motionDisplay = 0;
    config.motionBeep = 0;
    config.motionEmail = 0;
    config.motionDialUp = 0;
    const int rows = Rows(cameras, DvrCameraConfig::kCameras);
    for (int n = 0; n < rows; ++n) {
        config.motionDuration[n] = 2;
        config.motionAlarmOutputs[n] = 0;
    }
}

DWORD NetworkAudioMask(const DvrCameraConfig& config)
{
    DWORD mask = 0;
    for (int n = 0; n < DvrCameraConfig::kCameras; ++n)
        if (config.record[n].audioInput != 255 && (config.networkTransfer >> n & 1))
            mask |= 1u << n;
    return mask;
}
