/*
 * Decodes mono IMA ADPCM through the shared AdpcmDecodeCode with the IMA table. Each code passes
 * through the state's predictor and index.
 */
#include "dvrlib/ImaAdpcm.h"

#include "dvrlib/AdpcmCodes.h"

#include <algorithm>

void ImaAdpcmInit(ImaAdpcmState& state, int stepIndex)
{
    // Any index is clamped to the table, so a negative start gives index 0.
    state.index = std::clamp(stepIndex, 0, ImaAdpcmTable().lastIndex);
    state.predictor = ImaAdpcmTable().steps[state.index];
}

void ImaAdpcmDecode(ImaAdpcmState& state, const BYTE* data, short* out, int samples)
{
    for (int n = 0; n < samples; ++n) {
        // Even samples take the high nibble and odd samples the low nibble of byte n / 2. With an
        // odd count, the last low nibble goes unread.
        const BYTE byte = data[n / 2];
        out[n] = static_cast<short>(AdpcmDecodeCode(state.predictor, state.index, (n & 1) ? (byte & 0x0F) : (byte >> 4), ImaAdpcmTable()));
    }
}
