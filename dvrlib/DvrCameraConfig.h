// The camera part of a DVR configuration (4,096 bytes of DvrConfigBlock,
// host order): per camera record, motion, picture, label and PTZ settings,
// the reactions to sensors, motion and other events, the notification
// targets and the display groups of the DVR's own monitor outputs. n is a
// camera (0-15), s a sensor (0-15); arrays beyond the model's counts are kept
// as received, as are the reserved bytes.
#pragma once

#include "dvrlib/DvrRecords.h"

#include <cstddef>
#include <cstdint>

struct CameraRecordSettings {
    BYTE recordSpeed;      // quarter images per second
    BYTE quality;          // 0-8 (shown 1-9)
    BYTE reserved2[2];
    BYTE motionDetection;  // 1 when the event recording is Motion
    BYTE resolution;       // low nibble the code, bit 4 the video standard flag when chosen
    BYTE audioInput;       // 255 off, else input k
    BYTE reserved7;
};
static_assert(sizeof(CameraRecordSettings) == 8);

struct MotionAreaRecord {
    static constexpr int kRows = 18;
    static constexpr int kColumns = 22;

    WORD setCells;         // cells in the area; the full count means the whole picture
    BYTE sensitivity;      // 0-8 (shown 1-9)
    BYTE areaMode;         // 0 full, 1 partial (derived)
    BYTE reserved4[4];
    DWORD rowMasks[kRows]; // bit c: cell c of the row is in the area
};
static_assert(sizeof(MotionAreaRecord) == 80);
static_assert(offsetof(MotionAreaRecord, rowMasks) == 8);

struct CameraImageSettings {
    BYTE agc;              // 0 off, 1 on
    BYTE brightness;       // 0-255
    BYTE contrast;         // 0-127
    BYTE saturation;       // 0-127
};
static_assert(sizeof(CameraImageSettings) == 4);

struct DisplayGroupRecord {
    static constexpr int kCells = 16;
    static constexpr BYTE kNoCamera = 0xF0;  // this or above: no camera (low nibble the last one)

    BYTE reserved0[2];
    WORD dwell;            // seconds, 0-99
    BYTE cameras[kCells];
};
static_assert(sizeof(DisplayGroupRecord) == 20);

// One split layout's run of display groups.
struct DisplayLayout {
    const char* caption;
    std::size_t offset;    // in the camera part
    int groups;
    int cells;
};
constexpr int kDisplayLayouts = 10;
extern const DisplayLayout DisplayLayouts[kDisplayLayouts];

struct __attribute__((may_alias)) DvrCameraConfig {
    static constexpr int kCameras = 16;
    static constexpr int kSensors = 16;
    static constexpr int kOtherEvents = 3;   // 0 hard disk, 1 video loss, 2 password
    static constexpr int kEmails = 5;
    static constexpr int kDialNumbers = 3;
    static constexpr int kDisplayGroups = 57;
    static constexpr std::size_t kLabelChars = 16;

    CameraRecordSettings record[kCameras];        //    0
    MotionAreaRecord motion[kCameras];            //  128
    BYTE recordMode[kCameras];                    // 1408: 0 off, 1 manual, 2 schedule
    BYTE eventRecording[kCameras];                // 1424: 0 off, 1 motion, 2 sensor
    DWORD scheduleHours[kCameras];                // 1440: bit h = hour h
    DWORD reserved1504[kCameras];
    BYTE preRecordRate[kCameras];                 // 1568: 255 buffer, 0 off
    WORD networkTransfer;                         // 1584: bit n = camera n sent
    BYTE reserved1586[2];
    CameraImageSettings image[kCameras];          // 1588
    char label[kCameras][kLabelChars];            // 1652
    BYTE ptzController[kCameras];                 // 1908: 0 none, 1-33
    BYTE ptzId[kCameras];                         // 1924: 0-99
    BYTE ptzPort[kCameras];                       // 1940
    WORD sensorAlarmOutputs[kSensors];            // 1956
    WORD sensorRecordCameras[kSensors];           // 1988
    BYTE sensorDuration[kSensors];                // 2020: 5 s steps, 255 endless
    BYTE sensorSpotCamera[kSensors];              // 2036: 255 none
    BYTE sensorDisplayCamera[kSensors];           // 2052: 255 none
    WORD sensorContactType;                       // 2068: bit s = normal close
    WORD sensorBeep;                              // 2070
    WORD sensorEmail;                             // 2072
    WORD sensorDialUp;                            // 2074
    std::int8_t sensorPresetCamera[kSensors];     // 2076: negative = none
    BYTE sensorPresetA[kSensors];                 // 2092: 0-8
    WORD reserved2108[4];                         // 2108
    BYTE reserved2116[4];
    WORD reserved2120[4];
    WORD motionAlarmOutputs[kCameras];            // 2128
    BYTE motionDuration[kCameras];                // 2160
    WORD motionSpot;                              // 2176
    WORD motionDisplay;                           // 2178
    WORD motionBeep;                              // 2180
    WORD motionEmail;                             // 2182
    WORD motionDialUp;                            // 2184
    BYTE reserved2186[2];
    WORD otherAlarmOutputs[8];                    // 2188: three used
    BYTE otherDuration[kOtherEvents];             // 2204
    BYTE reserved2207[5];
    BYTE otherBeep;                               // 2212: bit e
    BYTE otherEmail;                              // 2213
    BYTE otherDialUp;                             // 2214
    BYTE reserved2215;
    char emailAddress[kEmails][40];               // 2216
    char dialNumber[kDialNumbers][24];            // 2416
    DisplayGroupRecord displayGroups[kDisplayGroups];  // 2488
    BYTE reserved3628[2];
    BYTE tvFlickerFree;                           // 3630
    BYTE reserved3631;
    WORD spotDwell;                               // 3632: seconds
    BYTE videoLossSkip;                           // 3634
    BYTE reserved3635;
    BYTE sensorPresetB[kSensors];                 // 3636: 0-8
    BYTE reserved3652[440];
    DWORD checkValue;                             // 4092: wire only
};

static_assert(sizeof(DvrCameraConfig) == DvrConfigBlock::kCameraSize);
static_assert(offsetof(DvrCameraConfig, motion) == DvrConfigBlock::kCameraEntryOffset);
static_assert(offsetof(DvrCameraConfig, recordMode) == 1408);
static_assert(offsetof(DvrCameraConfig, eventRecording) == 1424);
static_assert(offsetof(DvrCameraConfig, scheduleHours) == 1440);
static_assert(offsetof(DvrCameraConfig, reserved1504) == 1504);
static_assert(offsetof(DvrCameraConfig, preRecordRate) == 1568);
static_assert(offsetof(DvrCameraConfig, networkTransfer) == 1584);
static_assert(offsetof(DvrCameraConfig, image) == DvrConfigBlock::kPictureOffset);
static_assert(offsetof(DvrCameraConfig, label) == DvrConfigBlock::kTitleOffset);
static_assert(offsetof(DvrCameraConfig, ptzController) == DvrConfigBlock::kPtzTypeOffset);
static_assert(offsetof(DvrCameraConfig, ptzId) == DvrConfigBlock::kPtzIdOffset);
static_assert(offsetof(DvrCameraConfig, ptzPort) == DvrConfigBlock::kPtzPortOffset);
static_assert(offsetof(DvrCameraConfig, sensorAlarmOutputs) == 1956);
static_assert(offsetof(DvrCameraConfig, sensorRecordCameras) == 1988);
static_assert(offsetof(DvrCameraConfig, sensorDuration) == 2020);
static_assert(offsetof(DvrCameraConfig, sensorSpotCamera) == 2036);
static_assert(offsetof(DvrCameraConfig, sensorDisplayCamera) == 2052);
static_assert(offsetof(DvrCameraConfig, sensorContactType) == 2068);
static_assert(offsetof(DvrCameraConfig, sensorDialUp) == 2074);
static_assert(offsetof(DvrCameraConfig, sensorPresetCamera) == 2076);
static_assert(offsetof(DvrCameraConfig, sensorPresetA) == 2092);
static_assert(offsetof(DvrCameraConfig, reserved2108) == 2108);
static_assert(offsetof(DvrCameraConfig, reserved2120) == 2120);
static_assert(offsetof(DvrCameraConfig, motionAlarmOutputs) == 2128);
static_assert(offsetof(DvrCameraConfig, motionDuration) == 2160);
static_assert(offsetof(DvrCameraConfig, motionSpot) == 2176);
static_assert(offsetof(DvrCameraConfig, motionDialUp) == 2184);
static_assert(offsetof(DvrCameraConfig, otherAlarmOutputs) == 2188);
static_assert(offsetof(DvrCameraConfig, otherDuration) == 2204);
static_assert(offsetof(DvrCameraConfig, otherBeep) == 2212);
static_assert(offsetof(DvrCameraConfig, otherDialUp) == 2214);
static_assert(offsetof(DvrCameraConfig, emailAddress) == 2216);
static_assert(offsetof(DvrCameraConfig, dialNumber) == 2416);
static_assert(offsetof(DvrCameraConfig, displayGroups) == 2488);
static_assert(offsetof(DvrCameraConfig, tvFlickerFree) == 3630);
static_assert(offsetof(DvrCameraConfig, spotDwell) == 3632);
static_assert(offsetof(DvrCameraConfig, videoLossSkip) == 3634);
static_assert(offsetof(DvrCameraConfig, sensorPresetB) == 3636);
static_assert(offsetof(DvrCameraConfig, reserved3652) == 3652);
static_assert(offsetof(DvrCameraConfig, checkValue) == 4092);

// The camera part of a block, edited in place.
inline DvrCameraConfig& CameraConfig(DvrConfigBlock& block)
{
    return *reinterpret_cast<DvrCameraConfig*>(block.camera);
}

inline const DvrCameraConfig& CameraConfig(const DvrConfigBlock& block)
{
    return *reinterpret_cast<const DvrCameraConfig*>(block.camera);
}

// The display group g of layout index layout (DisplayLayouts), null when
// either is out of range.
DisplayGroupRecord* DisplayGroup(DvrCameraConfig& config, int layout, int group);

// Cells of a full motion area: 22 x 15 on NTSC, 22 x 18 otherwise.
int FullMotionCellCount(bool ntsc);
// The derived area mode of camera n: 1 (partial) when its motion detection
// is on and its cell count differs from the full count, else 0.
BYTE MotionAreaMode(const DvrCameraConfig& config, int camera, bool ntsc);
// The cameras whose sound reaches a client: bit n set when camera n records
// an audio input (not 255) and is sent over the network.
DWORD NetworkAudioMask(const DvrCameraConfig& config);
// The default record speed of a model (quarter images per second).
BYTE DefaultRecordSpeed(int model);
// The PTZ port that means Internal on a model.
BYTE InternalPtzPort(int model);

// What the "ALL" box of a grid writes into the rows of that grid: cameras
// (or sensors) 0 to count - 1; the rest is kept. The Record grid also sets
// the network transfer mask to the model's camera mask.
void ResetRecordDefaults(DvrCameraConfig& config, int cameras, int model, bool ntsc, WORD cameraMask);
void ResetCameraDefaults(DvrCameraConfig& config, int cameras, int model);
void ResetSensorDefaults(DvrCameraConfig& config, int sensors);
void ResetMotionDefaults(DvrCameraConfig& config, int cameras);
