/*
 * Decides how fast a camera may record. A weight table by model, standard and resolution code sets
 * what a resolution costs, and RecordSpeedLimitIndex spends a fixed budget among the cameras. The
 * clamp functions cut a chosen speed or pre-record rate back to the index found. Speeds are
 * entries of the PAL or NTSC list, and pre-record limits follow the record speed.
 */
#include "remotesetup/RecordSpeedBudget.h"

#include "dvrlib/DvrCameraConfig.h"

#include <algorithm>

namespace {

// Both lists rise, which the limit search relies on; only the last entry differs.
constexpr BYTE kPalSpeeds[kRecordSpeedCount] = {1, 2, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 60, 80, 100};
constexpr BYTE kNtscSpeeds[kRecordSpeedCount] = {1, 2, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 60, 80, 120};

// Models 3 to 9, PAL then NTSC; by resolution code 0-11 (1 QCIF, 2 CIF,
// 3 Half D1, 4 D1, 10 QVGA; the others 1).
constexpr int kFirstWeightedModel = 3;
constexpr int kLastWeightedModel = 9;
constexpr std::int16_t kWeights[][kResolutionCodes] = {
    {1, 1200, 800, 400, 1, 1, 1, 1, 1, 1, 1000, 1},  // 3 PAL
    {1, 1200, 960, 480, 1, 1, 1, 1, 1, 1, 1000, 1},  // 3 NTSC
    {1, 400, 200, 100, 1, 1, 1, 1, 1, 1, 260, 1},    // 4 PAL
    {1, 480, 240, 120, 1, 1, 1, 1, 1, 1, 260, 1},    // 4 NTSC
    {1, 600, 300, 160, 1, 1, 1, 1, 1, 1, 400, 1},    // 5 PAL
    {1, 720, 360, 180, 1, 1, 1, 1, 1, 1, 400, 1},    // 5 NTSC
    {1, 800, 400, 200, 1, 1, 1, 1, 1, 1, 600, 1},    // 6 PAL
    {1, 800, 480, 240, 1, 1, 1, 1, 1, 1, 600, 1},    // 6 NTSC
    {1, 1, 400, 200, 1, 1, 1, 1, 1, 1, 1, 1},        // 7 PAL
    {1, 1, 480, 240, 1, 1, 1, 1, 1, 1, 1, 1},        // 7 NTSC
    {1, 400, 400, 200, 100, 1, 1, 1, 1, 1, 1, 1},    // 8 PAL
    {1, 480, 480, 240, 120, 1, 1, 1, 1, 1, 1, 1},    // 8 NTSC
    {1, 400, 400, 200, 100, 1, 1, 1, 1, 1, 1, 1},    // 9 PAL
    {1, 480, 480, 240, 120, 1, 1, 1, 1, 1, 1, 1},    // 9 NTSC
};
constexpr int kWeightRows = static_cast<int>(sizeof(kWeights) / sizeof(kWeights[0]));
static_assert(kWeightRows == (kLastWeightedModel - kFirstWeightedModel + 1) * 2);

constexpr int kCifCode = 2;
// Speeds up to this (1/4 and 1/2 image per second) cost nothing.
constexpr BYTE kFreeSpeed = 3;
constexpr long long kBudgetSeconds = 300;

bool GroupsOfFour(int model)
{
    return model == 8 || model == 9;
}

}  // namespace

const BYTE PreRecordList[kPreRecordCount] = {255, 0, 1, 2, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40};

const BYTE* RecordSpeedList(bool ntsc)
{
    return ntsc ? kNtscSpeeds : kPalSpeeds;
}

const std::int16_t* ResolutionWeightRow(int model, bool ntsc)
{
    if (model < kFirstWeightedModel || model > kLastWeightedModel)
        return nullptr;
    // Model 3 PAL gives row 0; model 9 NTSC gives row 13.
    const int row = model * 2 - 6 + (ntsc ? 1 : 0);
    return row >= 0 && row < kWeightRows ? kWeights[row] : nullptr;
}

int ResolutionWeight(const std::int16_t* row, BYTE resolution)
{
    const int code = resolution & 0x0F;
    // The low nibble can be 12-15, past the row; those codes and a null row weigh 1.
    return row && code < kResolutionCodes ? row[code] : 1;
}

int RecordSpeedLimitIndex(const DvrCameraConfig& config, int camera, int model, bool ntsc, int cameras, bool uniform)
{
    const std::int16_t* weights = ResolutionWeightRow(model, ntsc);
    if (!weights)
        return kRecordSpeedCount - 1;
    cameras = std::clamp(cameras, 0, DvrCameraConfig::kCameras);
    long long available = 0;
    if (uniform || camera < 0 || camera >= cameras) {
        // An equal share; a DVR without cameras has nothing to share.
        if (cameras > 0) {
            const long long weight = ResolutionWeight(weights, config.record[0].resolution);
            // Model 5 PAL with CIF on camera 0 and 8 cameras: 300 / 8 = 37, so the limit is 36 at
            // index 10.
            available = (GroupsOfFour(model) ? 4 * weight : weight) / cameras;
        }
    } else {
        const long long cif = weights[kCifCode];
        long long budget = kBudgetSeconds * cif;
        int first = 0;
        int last = cameras - 1;
        if (GroupsOfFour(model)) {
            first = 4 * (camera / 4);
            last = std::min(first + 3, cameras - 1);
        }
        for (int i = first; i <= last; ++i) {
            const BYTE speed = config.record[i].recordSpeed;
            if (i == camera || speed <= kFreeSpeed)
                continue;
            // Each other faster camera uses speed / weight of the budget, scaled by 300 x the CIF
            // weight so integer division keeps precision. Model 5 PAL, all CIF: the budget is
            // 90000. Others at 100, 100 and 60 take 30000, 30000 and 18000, leaving 12000, and 300
            // x 12000 / 300 / 300 = 40 allows index 11.
            budget -= (kBudgetSeconds * cif * speed) / ResolutionWeight(weights, config.record[i].resolution);
        }
        available = ((ResolutionWeight(weights, config.record[camera].resolution) * budget) / cif) / kBudgetSeconds;
    }
    // An overspent budget gives a negative value, which also lands here.
    if (available < 4)
        available = 2;
    const BYTE* speeds = RecordSpeedList(ntsc);
    int limit = 0;
    // Stops at the first speed above the budget, so limit is the last one that fits.
    for (int i = 0; i < kRecordSpeedCount && speeds[i] <= available; ++i)
        limit = i;
    return limit;
}

BYTE ClampRecordSpeed(BYTE speed, int limitIndex, bool ntsc)
{
    const BYTE top = RecordSpeedList(ntsc)[std::clamp(limitIndex, 0, kRecordSpeedCount - 1)];
    return speed > top ? top : speed;
}

int PreRecordLimitIndex(BYTE recordSpeed)
{
    int index = 1;
    // Walks from Off while the entry is below the record speed. Speed 8 stops at index 5 (rate 8),
    // speed 3 at index 4 (rate 4), and any speed above 36 reaches 13.
    while (index < kPreRecordCount - 1 && static_cast<std::int8_t>(PreRecordList[index]) < recordSpeed)
        ++index;
    return index;
}

BYTE ClampPreRecordRate(BYTE rate, int limitIndex)
{
    const BYTE top = PreRecordList[std::clamp(limitIndex, 0, kPreRecordCount - 1)];
    return static_cast<std::int8_t>(rate) > static_cast<std::int8_t>(top) ? top : rate;
}
