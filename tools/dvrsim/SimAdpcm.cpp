/*
 * Codes and decodes the simulator's test tones in two ADPCM variants that share one encoding loop.
 * That loop picks each 4-bit code from the current step size, then runs the matching decoder on
 * it. As a result SimAdpcmState always holds what a decoder would hold after the same codes. The
 * codes are packed two to a byte and padded to 4-byte groups. Each variant then reorders the
 * groups in its own wire layout, and SimAdpcmDecodeWire undoes that reordering before decoding.
 */
#include "SimAdpcm.h"

#include "dvrlib/AdpcmCodes.h"

#include <algorithm>
#include <cmath>

namespace {

int DecodeCode(SimAdpcmState& state, int code, const AdpcmTable& table)
{
    return AdpcmDecodeCode(state.predictor, state.index, code, table);
}

// The magnitude code (3 bits) that brings the step sum closest from below,
// the way both decoders add the step and its halves.
int MagnitudeCode(int difference, int step)
{
    // Step 16, difference 27: 27 >= 16 sets 4 and leaves 11; 11 >= 8 sets 2 and leaves 3; 3 < 4,
    // so the code is 6.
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
    // Five codes become eight, the last repeated three times, giving four bytes; an empty list
    // stays empty.
    while (codes.size() % 8)
        codes.push_back(codes.empty() ? 0 : codes.back());
    std::vector<BYTE> bytes(codes.size() / 2);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        bytes[n] = static_cast<BYTE>((codes[2 * n] << 4) | codes[2 * n + 1]);
    return bytes;
}

template <typename Decode>
std::vector<int> EncodeCodes(SimAdpcmState& state, const std::vector<std::int16_t>& samples, const AdpcmTable& table, Decode decode)
{
    std::vector<int> codes;
    codes.reserve(samples.size() + 8);
    for (const std::int16_t sample : samples) {
        // The difference is taken from the decoder's reconstructed predictor, not the last input
        // sample, so coding error does not build up.
        const int difference = sample - state.predictor;
        int code = MagnitudeCode(std::abs(difference), table.steps[state.index]);
        if (difference < 0)
            code |= 8;
        // Advancing the state through the real decoder is what keeps the encoder in step with any
        // player.
        decode(state, code);
        codes.push_back(code);
    }
    return codes;
}

}  // namespace

int OwnAdpcmDecodeCode(SimAdpcmState& state, int code)
{
    return DecodeCode(state, code, DvrAdpcmTable());
}

SimAdpcmState OwnAdpcmPrimedState()
{
    SimAdpcmState state;
    // Decoded only for the state they leave behind; the samples are thrown away.
    static const BYTE kPrime[8] = {0xE0, 0x0E, 0xE0, 0x0E, 0xE0, 0x0E, 0xE0, 0x0E};
    for (const BYTE b : kPrime) {
        OwnAdpcmDecodeCode(state, b >> 4);
        OwnAdpcmDecodeCode(state, b & 0x0F);
    }
    return state;
}

std::vector<BYTE> OwnAdpcmEncode(SimAdpcmState& state, const std::vector<std::int16_t>& samples)
{
    std::vector<int> codes = EncodeCodes(state, samples, DvrAdpcmTable(), OwnAdpcmDecodeCode);
    std::vector<BYTE> bytes = PackCodes(codes);
    // The DVR swaps the 16-bit halves of every 4-byte group.
    for (std::size_t n = 0; n + 4 <= bytes.size(); n += 4) {
        // Group bytes A B C D go out as C D A B.
        std::swap(bytes[n], bytes[n + 2]);
        std::swap(bytes[n + 1], bytes[n + 3]);
    }
    return bytes;
}

SimAdpcmState ImaAdpcmStartState()
{
    SimAdpcmState state;
    state.index = 80;
    // The predictor starts equal to the step size at index 80.
    state.predictor = ImaAdpcmTable().steps[80];
    return state;
}

int ImaAdpcmDecodeCode(SimAdpcmState& state, int code)
{
    return DecodeCode(state, code, ImaAdpcmTable());
}

std::vector<BYTE> ImaAdpcmEncode(SimAdpcmState& state, const std::vector<std::int16_t>& samples, bool oldModel)
{
    std::vector<int> codes = EncodeCodes(state, samples, ImaAdpcmTable(), ImaAdpcmDecodeCode);
    std::vector<BYTE> bytes = PackCodes(codes);
    if (oldModel) {
        for (std::size_t n = 0; n + 4 <= bytes.size(); n += 4)
            std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(n), bytes.begin() + static_cast<std::ptrdiff_t>(n + 4));
    }
    return bytes;
}

std::vector<std::int16_t> SimAdpcmDecodeWire(SimAdpcmState& state, std::vector<BYTE> wire, bool ima, bool oldModel)
{
    // Both reorderings undo themselves when applied again; a trailing group of fewer than 4 bytes
    // is left as it is.
    for (std::size_t n = 0; n + 4 <= wire.size(); n += 4) {
        if (!ima) {
            std::swap(wire[n], wire[n + 2]);
            std::swap(wire[n + 1], wire[n + 3]);
        } else if (oldModel) {
            std::reverse(wire.begin() + static_cast<std::ptrdiff_t>(n), wire.begin() + static_cast<std::ptrdiff_t>(n + 4));
        }
    }
    std::vector<std::int16_t> samples;
    samples.reserve(2 * wire.size());
    for (const BYTE b : wire) {
        // High nibble first, matching PackCodes, so each byte yields two samples.
        for (const int code : {b >> 4, b & 0x0F})
            samples.push_back(static_cast<std::int16_t>(ima ? ImaAdpcmDecodeCode(state, code) : OwnAdpcmDecodeCode(state, code)));
    }
    return samples;
}

std::vector<std::int16_t> SimToneSamples(int channel, std::uint64_t first, int count)
{
    constexpr double kRate = 8000.0;
    // Each of 16 channels gets its own pitch, 55 Hz apart: channel 2 sounds at 550 Hz, and channel
    // 17 matches channel 1.
    const double pitch = 440.0 + 55.0 * (channel & 15);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const std::uint64_t t = first + n;
        // 2400 of every 8000 samples sound, the first 300 ms of each second.
        const bool sounding = (t % 8000) < 2400;
        // The phase comes from the running sample number, so tones made in separate calls join
        // without a jump.
        const double phase = 2.0 * M_PI * pitch * static_cast<double>(t) / kRate;
        samples[n] = static_cast<std::int16_t>(sounding ? 9000.0 * std::sin(phase) : 0.0);
    }
    return samples;
}
