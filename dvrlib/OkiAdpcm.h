// The DVR's own 4-bit ADPCM decoder (its type 0) and the related OKI
// variants, behind one command-style entry point. The decoder state is the
// caller's, so several players can decode at once.
#pragma once

#include "platform/WinTypes.h"

// Predictor and step index of one channel.
struct OkiAdpcmChannelState {
    int predictor = 0;
    int index = 0;
};

struct OkiAdpcmState {
    OkiAdpcmChannelState channel[2];
};

enum OkiAdpcmCommand : int {
    OKI_RESET = 0,          // both channel states back to 0
    OKI_DECODE_CODE = 1,    // one code (data[0], low nibble) of channel 0
    OKI_DECODE_BUFFER = 4,  // a buffer, two codes a byte, high nibble first
    OKI_MAKER_TEXT = 112,   // the decoder's maker text into out (as chars)
    OKI_VERSION_TEXT = 113, // its version text
};

enum OkiAdpcmType : int {
    OKI_TYPE_DVR = 0,   // the DVR's own 4-bit ADPCM (91 steps)
    OKI_TYPE_OKI12 = 5, // the common OKI ADPCM with 49 steps, 12-bit samples (widened to 16 bits)
};

// Returns the samples written to out (for the text commands: characters
// written, zero-terminated). With two channels the codes alternate
// between them, the first code of each byte going to channel 0. Types
// without a table here give 0.
int OkiAdpcmDec(OkiAdpcmState& state, int command, int channels, int type, const BYTE* data, DWORD bytes, short* out);
