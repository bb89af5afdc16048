/*
 * Shared helpers with no state of their own: RC4 keying and keystream, Adler-32 continued from any
 * start value, a 16-bit fill and hex-text parsing. The RC4 pair shares the caller's Rc4State, so
 * Rc4SetKey must run before the first Rc4Crypt, and later Rc4Crypt calls continue the same
 * keystream.
 */
#include "dvrlib/DvrUtilities.h"

#include <cctype>
#include <utility>

void Rc4SetKey(Rc4State* state, const void* key, int keyLength)
{
    for (int n = 0; n < 256; ++n)
        state->s[n] = static_cast<BYTE>(n);
    // The permutation and indices are reset before the key is checked, so a rejected key still
    // leaves a usable identity state.
    state->i = 0;
    state->j = 0;
    if (!key || keyLength <= 0 || keyLength > 256)
        return;
    const BYTE* k = static_cast<const BYTE*>(key);
    BYTE j = 0;
    for (int n = 0; n < 256; ++n) {
        // BYTE arithmetic wraps modulo 256, so j always indexes inside s.
        j = static_cast<BYTE>(j + state->s[n] + k[n % keyLength]);
        std::swap(state->s[n], state->s[j]);
    }
}

void Rc4Crypt(Rc4State* state, void* buffer, std::size_t length)
{
    BYTE* data = static_cast<BYTE*>(buffer);
    // i and j are held as WORD in the state but only their low byte counts here.
    BYTE i = static_cast<BYTE>(state->i);
    BYTE j = static_cast<BYTE>(state->j);
    for (std::size_t n = 0; n < length; ++n) {
        i = static_cast<BYTE>(i + 1);
        j = static_cast<BYTE>(j + state->s[i]);
        std::swap(state->s[i], state->s[j]);
        // XOR with the keystream is its own inverse: the same call, from the same state, both
        // encrypts and decrypts.
        data[n] ^= state->s[static_cast<BYTE>(state->s[i] + state->s[j])];
    }
    state->i = i;
    state->j = j;
}

DWORD Adler32(const void* buffer, std::size_t length, DWORD start)
{
    constexpr DWORD kModulus = 65521;
    // The largest run whose sums cannot overflow 32 bits before reduction.
    constexpr std::size_t kRun = 5552;
    const BYTE* data = static_cast<const BYTE*>(buffer);
    // Any start splits into s1 and s2; start 1 over the single byte 0x61 gives s1 = 98 and s2 =
    // 98, which is 0x00620062.
    DWORD s1 = (start & 0xFFFF) % kModulus;
    DWORD s2 = (start >> 16) % kModulus;
    while (length > 0) {
        const std::size_t run = length < kRun ? length : kRun;
        for (std::size_t n = 0; n < run; ++n) {
            s1 += data[n];
            s2 += s1;
        }
        // Reducing once a run, not once a byte, stays exact because kRun keeps both sums below
        // 2^32.
        s1 %= kModulus;
        s2 %= kModulus;
        data += run;
        length -= run;
    }
    return (s2 << 16) | s1;
}

void FillWords(WORD* destination, WORD value, std::size_t count)
{
    for (std::size_t n = 0; n < count; ++n)
        destination[n] = value;
}

bool ParseHexBytes(const std::string& text, std::vector<BYTE>* bytes)
{
    std::vector<BYTE> out;
    // A value of -1 means no high nibble is waiting; separators are skipped even between the two
    // digits of a byte, so "5 4" gives 0x54.
    int high = -1;
    for (const char c : text) {
        if (c == ':' || c == ' ')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<BYTE>(high << 4 | digit));
            high = -1;
        }
    }
    // An odd digit count leaves a nibble in high, and *bytes is assigned only after this check
    // passes.
    if (out.empty() || high >= 0)
        return false;
    *bytes = std::move(out);
    return true;
}
