#include "SimAdpcm.h"

#include <algorithm>
#include <cmath>

namespace {

const int kOwnSteps[91] = {
    16,    17,    18,    20,    21,    23,    25,    27,    29,    31,    34,    37,    40,    43,    46,    50,
    54,    59,    63,    69,    74,    80,    86,    93,    101,   109,   118,   127,   138,   149,   161,   173,
    187,   202,   219,   236,   255,   275,   298,   321,   347,   375,   405,   437,   472,   510,   551,   595,
    643,   694,   750,   810,   875,   945,   1020,  1102,  1190,  1286,  1388,  1500,  1620,  1749,  1889,  2040,
    2204,  2380,  2570,  2776,  2998,  3238,  3497,  3777,  4079,  4406,  4758,  5139,  5550,  5994,  6474,  6991,
    7551,  8155,  8807,  9512,  10273, 11095, 11982, 12941, 13976, 15095, 16302};
const int kOwnAdjust[8] = {-2, -2, -2, -2, 2, 6, 9, 11};

const int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,    31,
    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,   130,   143,
    157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,   544,   598,   658,
    724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,
    3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kImaAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Both codings decode alike: the step and its halves by the magnitude
// bits, an eighth of the step always, the sign in bit 3; only their step
// and index tables differ.
int DecodeCode(SimAdpcmState& state, int code, const int* steps, const int* adjust, int lastIndex)
{
    const int step = steps[state.index];
    int difference = step >> 3;
    if (code & 4)
        difference += step;
    if (code & 2)
        difference += step >> 1;
    if (code & 1)
        difference += step >> 2;
    state.predictor = std::clamp((code & 8) ? state.predictor - difference : state.predictor + difference, -32768, 32767);
    state.index = std::clamp(state.index + adjust[code & 7], 0, lastIndex);
    return state.predictor;
}

// The magnitude code (3 bits) that brings the step sum closest from below,
// the way both decoders add the step and its halves.
int MagnitudeCode(int difference, int step)
{
    int code = 0;
    if (difference >= step) {
        code |= 4;
        difference -= step;
    }
    if (difference >= (step >> 1)) {
        code |= 2;
        difference -= step >> 1;
    }
    if (difference >= (step >> 2))
        code |= 1;
    return code;
}

// Codes to bytes, two a byte, high nibble first, padded to whole 4-byte
// groups with the last code.
std::vector<BYTE> PackCodes(std::vector<int>& codes)
{
    while (codes.size() % 8)
        codes.push_back(codes.empty() ? 0 : codes.back());
    std::vector<BYTE> bytes(codes.size() / 2);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        bytes[n] = static_cast<BYTE>((codes[2 * n] << 4) | codes[2 * n + 1]);
    return bytes;
}

template <typename Decode>
std::vector<int> EncodeCodes(SimAdpcmState& state, const std::vector<std::int16_t>& samples, const int* steps, Decode decode)
{
    std::vector<int> codes;
    codes.reserve(samples.size() + 8);
    for (const std::int16_t sample : samples) {
        const int difference = sample - state.predictor;
        int code = MagnitudeCode(std::abs(difference), steps[state.index]);
        if (difference < 0)
            code |= 8;
        decode(state, code);
        codes.push_back(code);
    }
    return codes;
}

}  // namespace

int OwnAdpcmDecodeCode(SimAdpcmState& state, int code)
{
    return DecodeCode(state, code, kOwnSteps, kOwnAdjust, 90);
}

SimAdpcmState OwnAdpcmPrimedState()
{
    SimAdpcmState state;
    static const BYTE kPrime[8] = {0xE0, 0x0E, 0xE0, 0x0E, 0xE0, 0x0E, 0xE0, 0x0E};
    for (const BYTE b : kPrime) {
        OwnAdpcmDecodeCode(state, b >> 4);
        OwnAdpcmDecodeCode(state, b & 0x0F);
    }
    return state;
}

std::vector<BYTE> OwnAdpcmEncode(SimAdpcmState& state, const std::vector<std::int16_t>& samples)
{
    std::vector<int> codes = EncodeCodes(state, samples, kOwnSteps, OwnAdpcmDecodeCode);
    std::vector<BYTE> bytes = PackCodes(codes);
    // The DVR swaps the 16-bit halves of every 4-byte group.
    for (std::size_t n = 0; n + 4 <= bytes.size(); n += 4) {
        std::swap(bytes[n], bytes[n + 2]);
        std::swap(bytes[n + 1], bytes[n + 3]);
    }
    return bytes;
}

SimAdpcmState ImaAdpcmStartState()
{
    SimAdpcmState state;
    state.index = 80;
    state.predictor = kImaSteps[80];
    return state;
}

int ImaAdpcmDecodeCode(SimAdpcmState& state, int code)
{
    return DecodeCode(state, code, kImaSteps, kImaAdjust, 88);
}

std::vector<BYTE> ImaAdpcmEncode(SimAdpcmState& state, const std::vector<std::int16_t>& samples, bool oldModel)
{
    std::vector<int> codes = EncodeCodes(state, samples, kImaSteps, ImaAdpcmDecodeCode);
    std::vector<BYTE> bytes = PackCodes(codes);
    if (oldModel) {
        for (std::size_t n = 0; n + 4 <= bytes.size(); n += 4)
            std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(n), bytes.begin() + static_cast<std::ptrdiff_t>(n + 4));
    }
    return bytes;
}

std::vector<std::int16_t> SimToneSamples(int channel, std::uint64_t first, int count)
{
    constexpr double kRate = 8000.0;
    const double pitch = 440.0 + 55.0 * (channel & 15);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const std::uint64_t t = first + n;
        const bool sounding = (t % 8000) < 2400;
        const double phase = 2.0 * M_PI * pitch * static_cast<double>(t) / kRate;
        samples[n] = static_cast<std::int16_t>(sounding ? 9000.0 * std::sin(phase) : 0.0);
    }
    return samples;
}
