// Small shared routines of the DVR library: RC4, Adler-32 with a caller's
// start value, a 16-bit fill and bytes written as hex text.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

// RC4 state: the 256-byte permutation followed by the indices i and j.
struct Rc4State {
    BYTE s[256];
    WORD i;
    WORD j;
};

// The RC4 key schedule; i and j start at 0. A key length outside 1..256
// leaves an identity permutation (no key).
void Rc4SetKey(Rc4State* state, const void* key, int keyLength);
// XORs the keystream into buffer in place. Consecutive calls continue one
// stream.
void Rc4Crypt(Rc4State* state, void* buffer, std::size_t length);

// Adler-32 continuing from start: low 16 bits s1, high 16 bits s2; the
// result is (s2 << 16) | s1. A start value of 1 gives the standard checksum.
DWORD Adler32(const void* buffer, std::size_t length, DWORD start);

// Writes count copies of value.
void FillWords(WORD* destination, WORD value, std::size_t count);

// Bytes written as hex digits, two a byte; spaces and colons between them
// are allowed ("54:55 56"). False (bytes untouched) for any other character,
// an odd digit count or no digits at all.
bool ParseHexBytes(const std::string& text, std::vector<BYTE>* bytes);
