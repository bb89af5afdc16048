// Channel masks as range text: bit i stands for the number first + i, and
// the text lists the set numbers as single numbers and runs ("1-4,6"), or
// "*" for every number of the range.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

// "*" when mask equals all; otherwise the runs of set bits, "d" or "d-e",
// separated by commas; an empty text for 0.
QString MaskToRangeText(int first, DWORD all, DWORD mask);

// Reads range text back. Empty text gives 0, text starting with '*' gives
// all, text with any character other than ",-0123456789" gives 0. Tokens
// between commas: a number, or a run "a-b" in either order; other tokens
// ("a-", "-b", "a-b-c") are ignored, numbers outside first..last select
// nothing and a run selects its part inside first..last (at most 32 numbers
// from first). The result is ANDed with all.
DWORD RangeTextToMask(int first, int last, DWORD all, const QString& text);

// The mask of count numbers (0 to 32), 0xFFFFFFFF for 32.
constexpr DWORD AllBitsMask(int count)
{
    return count <= 0 ? 0 : count >= 32 ? 0xFFFFFFFFu : static_cast<DWORD>((std::uint64_t{1} << count) - 1);
}
