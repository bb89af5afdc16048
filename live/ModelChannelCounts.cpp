/*
 * Looks up a model's counts from a model word. The high byte picks a row of the table and a
 * non-zero low nibble picks the row's second variant. Codes from kModelCodes up get the
 * default-valued entry.
 */
#include "live/ModelChannelCounts.h"

namespace {

constexpr ModelCounts kNone{};
constexpr ModelCounts k16x8{16, 8, 16, 8, 0xFFFF, 0xFFFF, 0xFF};
constexpr ModelCounts k16x4{16, 4, 16, 8, 0xFFFF, 0xFFFF, 0xFF};
constexpr ModelCounts k8x8{8, 8, 16, 8, 0xFF, 0xFFFF, 0xFF};
constexpr ModelCounts k4{4, 2, 4, 2, 0xF, 0xF, 0x3};
constexpr ModelCounts k16Small{16, 8, 4, 2, 0xFFFF, 0xF, 0x3};
constexpr ModelCounts k8Small{8, 8, 4, 2, 0xFF, 0xF, 0x3};

// Per model code: the first entry and the second variant's.
constexpr const ModelCounts* kModels[kModelCodes][2] = {
    {&k16x8, &k16x8},       // 0
    {&kNone, &kNone},       // 1
    {&kNone, &kNone},       // 2
    {&k16x4, &k8x8},        // 3
    {&k16x4, &k8x8},        // 4
    {&k16x4, &k8x8},        // 5
    {&k16x4, &k8x8},        // 6
    {&k4, &k4},             // 7
    {&k16Small, &k8Small},  // 8
    {&k16x4, &k8x8},        // 9
};

}  // namespace

const ModelCounts& ModelChannelCounts(WORD modelWord)
{
    const int code = modelWord >> 8;
    if (code >= kModelCodes)
        return kNone;
    // Example: 0x0305 gives code 3 and low nibble 5, so the second variant, k8x8, while 0x0300
    // gives k16x4. Bits 4-7 of the low byte play no part.
    return *kModels[code][(modelWord & 0x0F) != 0 ? 1 : 0];
}
