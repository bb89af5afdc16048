// The recording budget of a DVR: which record speeds a camera may be given
// while the other cameras record, weighted by their resolutions, and the
// pre-record rates a record speed allows. Speeds are in quarter images per
// second; the lists are the choices the record grid offers.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

struct DvrCameraConfig;

constexpr int kRecordSpeedCount = 16;
constexpr int kPreRecordCount = 14;
constexpr int kResolutionCodes = 12;

// The 16 record speeds of the video standard (PAL up to 100, NTSC 120).
const BYTE* RecordSpeedList(bool ntsc);
// 255 Buffer, 0 Off, then rates up to 10 images per second.
extern const BYTE PreRecordList[kPreRecordCount];

// The resolution weights of a model and standard (row model x 2 - 6 +
// ntsc), twelve by resolution code; null for a model the table has no row
// for (0-2, above 9).
const std::int16_t* ResolutionWeightRow(int model, bool ntsc);
// The weight of a resolution byte (its low nibble) in a row: codes the row
// does not hold weigh 1.
int ResolutionWeight(const std::int16_t* row, BYTE resolution);

// The index of the highest record speed camera may be given (0-15):
// camera shares the budget with the cameras of the DVR (on models 8 and 9
// with the other three of its group of four) that record faster than 1/2
// image per second; with uniform (every camera records alike) or a camera
// outside the rows, each of the cameras gets an equal share of camera 0's
// resolution. At least "1/2" stays allowed. A model without weights has
// no budget here: every speed is allowed.
int RecordSpeedLimitIndex(const DvrCameraConfig& config, int camera, int model, bool ntsc, int cameras, bool uniform);
// The speed itself, lowered to the limit entry when it is above it.
BYTE ClampRecordSpeed(BYTE speed, int limitIndex, bool ntsc);

// The index of the highest pre-record rate a record speed allows (1-13).
int PreRecordLimitIndex(BYTE recordSpeed);
// The rate, lowered to the limit entry when it is above it (compared as
// signed bytes, so Buffer stays).
BYTE ClampPreRecordRate(BYTE rate, int limitIndex);
