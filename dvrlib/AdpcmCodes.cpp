/*
 * Holds the step and index-change tables of three 4-bit ADPCM codings and the one decode step they
 * share. Each getter returns a function-local static table that is built on its first call.
 * AdpcmDecodeCode reads the step at the current index and builds a difference from the code's
 * bits. It then clamps the predictor into the table's sample range and the index into
 * 0..lastIndex, so a decoder keeps its own predictor and index from one code to the next.
 */
#include "dvrlib/AdpcmCodes.h"

#include <algorithm>

namespace {

const int kDvrSteps[91] = {
    16,    17,    18,    20,    21,    23,    25,    27,    29,    31,    34,    37,    40,    43,    46,    50,
    54,    59,    63,    69,    74,    80,    86,    93,    101,   109,   118,   127,   138,   149,   161,   173,
    187,   202,   219,   236,   255,   275,   298,   321,   347,   375,   405,   437,   472,   510,   551,   595,
    643,   694,   750,   810,   875,   945,   1020,  1102,  1190,  1286,  1388,  1500,  1620,  1749,  1889,  2040,
    2204,  2380,  2570,  2776,  2998,  3238,  3497,  3777,  4079,  4406,  4758,  5139,  5550,  5994,  6474,  6991,
    7551,  8155,  8807,  9512,  10273, 11095, 11982, 12941, 13976, 15095, 16302};
// Indexed by code & 7: magnitudes 0-3 lower the step index by 2, and 4-7 raise it by 2, 6, 9 or
// 11.
const int kDvrAdjust[8] = {-2, -2, -2, -2, 2, 6, 9, 11};

const int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,    31,
    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,   130,   143,
    157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,   544,   598,   658,
    724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,
    3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kImaAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

const int kOki12Steps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,  55,  60,  66,  73,
                             80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
                             408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};

}  // namespace

const AdpcmTable& DvrAdpcmTable()
{
    // lastIndex is the last valid position of the 91-entry step table, so the clamp keeps
    // steps[index] inside it.
    static const AdpcmTable table{kDvrSteps, kDvrAdjust, 90, -32768, 32767};
    return table;
}

const AdpcmTable& ImaAdpcmTable()
{
    static const AdpcmTable table{kImaSteps, kImaAdjust, 88, -32768, 32767};
    return table;
}

const AdpcmTable& Oki12AdpcmTable()
{
    // OKI shares IMA's index changes; 48 is the last position of its 49 steps, and samples clamp
    // to the signed 12-bit range.
    static const AdpcmTable table{kOki12Steps, kImaAdjust, 48, -2048, 2047};
    return table;
}

// Precondition: index must already lie in 0..lastIndex, because it is read before any clamp.
// Example: step 16 and code 5 give 2 + 16 + 4 = 22, which is added to the predictor; with the DVR
// table the index then rises by adjust[5] = 6.
int AdpcmDecodeCode(int& predictor, int& index, int code, const AdpcmTable& table)
{
    const int step = table.steps[index];
    int difference = step >> 3;
    if (code & 4)
        difference += step;
    if (code & 2)
        difference += step >> 1;
    if (code & 1)
        difference += step >> 2;
    predictor = std::clamp((code & 8) ? predictor - difference : predictor + difference, table.low, table.high);
    // Clamping here makes the next call's unchecked steps[index] read stay inside the table.
    index = std::clamp(index + table.adjust[code & 7], 0, table.lastIndex);
    return predictor;
}
