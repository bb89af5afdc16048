// IMA (DVI) ADPCM, 4-bit codes, two a byte, high nibble first, one channel.
#pragma once

#include "platform/WinTypes.h"

struct ImaAdpcmState {
    int predictor = 0;
    int index = 0;
};

// Starts at a step index: the predictor becomes that index's step size.
void ImaAdpcmInit(ImaAdpcmState& state, int stepIndex);
// Decodes samples codes (samples / 2 bytes of data) into out.
void ImaAdpcmDecode(ImaAdpcmState& state, const BYTE* data, short* out, int samples);
