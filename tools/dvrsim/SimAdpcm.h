// The simulator's sound: a test tone per camera, coded the way the DVRs
// send it. Two codings: the DVR's own 4-bit ADPCM (two codes a byte, high
// nibble first, the two 16-bit halves of every 4-byte group swapped on the
// wire) and IMA ADPCM (two codes a byte, high nibble first; older models
// send every 4-byte group byte-reversed). Each encoder keeps the state a
// decoder would keep, so a decoder that starts where the encoder started
// reproduces the tone.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <vector>

struct SimAdpcmState {
    int predictor = 0;
    int index = 0;
};

// The DVR's own ADPCM: a reset state primed the way players prime their
// decoder (the 8 bytes E0 0E E0 0E E0 0E E0 0E decoded and discarded).
SimAdpcmState OwnAdpcmPrimedState();
// One code through the decoder: updates the state, returns the sample.
int OwnAdpcmDecodeCode(SimAdpcmState& state, int code);
// Samples to wire bytes (a multiple of 4: the count is padded with the
// last sample's code to a multiple of 8).
std::vector<BYTE> OwnAdpcmEncode(SimAdpcmState& state, const std::vector<std::int16_t>& samples);

// IMA ADPCM starting from step index 80 (predictor 15,289).
SimAdpcmState ImaAdpcmStartState();
int ImaAdpcmDecodeCode(SimAdpcmState& state, int code);
std::vector<BYTE> ImaAdpcmEncode(SimAdpcmState& state, const std::vector<std::int16_t>& samples, bool oldModel);

// Wire bytes as the encoders above send them back to samples, the decoder
// state carried on.
std::vector<std::int16_t> SimAdpcmDecodeWire(SimAdpcmState& state, std::vector<BYTE> wire, bool ima, bool oldModel);

// A camera's test tone at 8,000 Hz: a pitch of its own, sounding for the
// first 300 ms of every second. first is the running sample number.
std::vector<std::int16_t> SimToneSamples(int channel, std::uint64_t first, int count);
