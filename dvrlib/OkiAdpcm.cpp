/*
 * Runs one command of the DVR's ADPCM decoder against the caller's state. Text and reset commands
 * are answered before any table is chosen. Decoding picks a step table by type and sends each code
 * through the shared AdpcmDecodeCode.
 */
#include "dvrlib/OkiAdpcm.h"

#include "dvrlib/AdpcmCodes.h"

#include <cstring>

namespace {

const AdpcmTable* TableOf(int type)
{
    switch (type) {
    case OKI_TYPE_DVR:
        return &DvrAdpcmTable();
    case OKI_TYPE_OKI12:
        return &Oki12AdpcmTable();
    default:
        return nullptr;
    }
}

short DecodeCode(OkiAdpcmChannelState& state, int code, const AdpcmTable& table)
{
    // 12-bit samples are widened to 16 bits.
    const int shift = table.high < 32767 ? 4 : 0;
    return static_cast<short>(AdpcmDecodeCode(state.predictor, state.index, code, table) * (1 << shift));
}

int WriteText(const char* text, short* out)
{
    const int n = static_cast<int>(std::strlen(text));
    if (out) {
        // The terminator is copied too, so out needs n + 1 shorts, though only n is returned. A
        // null out just yields the length.
        for (int i = 0; i <= n; ++i)
            out[i] = static_cast<short>(text[i]);
    }
    return n;
}

}  // namespace

int OkiAdpcmDec(OkiAdpcmState& state, int command, int channels, int type, const BYTE* data, DWORD bytes, short* out)
{
    switch (command) {
    case OKI_RESET:
        // Value-initialises both channel states to predictor 0 and index 0, for any type and even
        // with null data.
        state = OkiAdpcmState{};
        return 0;
    case OKI_MAKER_TEXT:
        return WriteText("KUV", out);
    case OKI_VERSION_TEXT:
        return WriteText("1.0", out);
    default:
        break;
    }
    const AdpcmTable* table = TableOf(type);
    if (!table || !data || !out)
        return 0;
    if (command == OKI_DECODE_CODE) {
        out[0] = DecodeCode(state.channel[0], data[0] & 0x0F, *table);
        return 1;
    }
    if (command != OKI_DECODE_BUFFER)
        return 0;
    // For mono, both nibbles of each byte go through channel 0's state; for stereo, the low nibble
    // goes through channel 1.
    const int lastChannel = channels == 2 ? 1 : 0;
    int n = 0;
    // Writes two samples a byte, so out must hold 2 x bytes shorts.
    for (DWORD i = 0; i < bytes; ++i) {
        out[n] = DecodeCode(state.channel[0], data[i] >> 4, *table);
        ++n;
        out[n] = DecodeCode(state.channel[lastChannel], data[i] & 0x0F, *table);
        ++n;
    }
    return n;
}
