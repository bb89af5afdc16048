/*
 * Converts a YV12 picture into 4-byte pixels ordered blue, green, red, zero, writing the rows
 * bottom-up; the luma plane is full size and the U and V planes are half width and half height.
 * Yv12ToBgraInit runs once: it fills 13-bit fixed-point tables and a clamp table, and picks the
 * widest SIMD block form the processor supports. ConvertPicture walks pairs of rows that share one
 * chroma row. The chosen block converter does as many leading columns as its blocks cover, falling
 * through narrower forms, and the table-driven plain form finishes the rest. SelectYv12ToBgraForm
 * switches the form and GetYv12ToBgraForm reports it.
 */
#include "dvrlib/ColorConversion.h"

#include "dvrlib/CpuFlags.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#if defined(__SSE2__)
// GCC 12's AVX-512 intrinsics set their unused merge operand from an
// uninitialised value and warn about it once inlined (fixed in later GCC).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

// 13-bit fixed point: value = coefficient x 8192.
namespace {

constexpr int kLuma = 9535;     // 1.164
constexpr int kBlueU = 16531;   // 2.018
constexpr int kGreenU = 3203;   // 0.391
constexpr int kGreenV = 6660;   // 0.813
constexpr int kRedV = 13074;    // 1.596
constexpr int kShift = 13;

std::once_flag g_initOnce;
// Yv12ToBgraInit fills these tables: g_luma[i] = 9535 (i - 16), and each chroma table holds its
// coefficient times (i - 128).
int g_luma[256];
int g_blueU[256];
int g_greenU[256];
int g_greenV[256];
int g_redV[256];

// Clamps (value >> 13) to 0...255 without branches: the shifted sums of the
// tables lie within -277...534.
constexpr int kClipBias = 320;
// g_clip[i] = clamp(i - 320, 0, 255).
BYTE g_clip[1024];

inline BYTE Clip(int value)
{
    // Example: Y = 235 with U = V = 128 gives 9535 x 219 = 2088165, which >> 13 is 254; index 574
    // yields 254.
    return g_clip[(value >> kShift) + kClipBias];
}

// Plain form: table lookups, one pixel at a time, columns [from, to).
void ConvertRowPlain(const BYTE* y, const BYTE* u, const BYTE* v, int from, int to, BYTE* d)
{
    for (int i = from; i < to; ++i) {
        const int l = g_luma[y[i]];
        // Column i takes chroma sample i >> 1, so columns 2k and 2k + 1 share one U and one V.
        const int cu = u[i >> 1];
        const int cv = v[i >> 1];
        BYTE* px = d + 4 * i;
        px[0] = Clip(l + g_blueU[cu]);
        // Green sums both chroma terms before the single shift, which is what the block forms
        // reproduce with one combined term.
        px[1] = Clip(l - g_greenU[cu] - g_greenV[cv]);
        px[2] = Clip(l + g_redV[cv]);
        px[3] = 0;
    }
}

// Block forms: the same arithmetic as the tables on many columns of two
// rows at a time, in 16-bit lanes, bit for bit equal to the plain form.
// With y' = Y - 16 and a chroma term C (built exactly in 32 bits):
//   9535 y' + C = 8192 (y' + A_hi + C_hi) + (A_lo + C_lo)
// where 1343 y' = 8192 A_hi + A_lo and C = 8192 C_hi + C_lo, 0 <= lo < 8192;
// so (9535 y' + C) >> 13 = y' + A_hi + C_hi + carry, where carry is 1 when
// A_lo > 8191 - C_lo. A_hi is the high half of y' x (1343 x 8). Even and odd
// columns are worked on separately (each pair shares one chroma sample) and
// interleaved again when stored. Saturating packs clamp to 0...255.
#if defined(__SSE2__)
#define KUV_SIMD_BLOCKS 1

// 9535 y' = 8192 y' + 1343 y', so only the 1343 part has to be split into a high part and a low
// 13-bit part.
constexpr int kLumaFrac = kLuma - (1 << kShift); // 1343
constexpr int kLowMask = (1 << kShift) - 1;

// Coefficient pairs (for u, for v) as the 32-bit lanes of a multiply-add.
constexpr int UvPair(int cu, int cv)
{
    // The u coefficient goes in the low 16 bits and the v coefficient in the high 16 bits,
    // matching the (u, v) order of the interleaved samples that the multiply-add multiplies and
    // sums into one 32-bit lane.
    return static_cast<int>(static_cast<std::uint16_t>(cu) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(cv)) << 16));
}
constexpr int kUvBlue = UvPair(kBlueU, 0);
// Both green coefficients are negative, so one multiply-add yields -3203 u - 6660 v exactly.
constexpr int kUvGreen = UvPair(-kGreenU, -kGreenV);
constexpr int kUvRed = UvPair(0, kRedV);

// SSE2: 16 columns (8 chroma samples) per step.
constexpr int kSse2Block = 16;

struct ChromaSse2
{
    __m128i hi[3];        // C_hi of blue, green, red
    __m128i threshold[3]; // 8191 - C_lo
};

// C = u x (low half of coef) + v x (high half) for 8 (u, v) pairs, split.
inline void SplitSse2(__m128i uv0, __m128i uv1, __m128i coef, __m128i& hi, __m128i& threshold)
{
    const __m128i mask = _mm_set1_epi32(kLowMask);
    const __m128i c0 = _mm_madd_epi16(uv0, coef);
    const __m128i c1 = _mm_madd_epi16(uv1, coef);
    // The arithmetic shift floors, so C_lo = C - 8192 C_hi lies in 0...8191 even for negative C.
    // The packs never saturate, because |C| / 8192 stays below 259.
    hi = _mm_packs_epi32(_mm_srai_epi32(c0, kShift), _mm_srai_epi32(c1, kShift));
    // ~C & 8191 equals 8191 - (C & 8191), giving the threshold without a subtraction.
    threshold = _mm_packs_epi32(_mm_andnot_si128(c0, mask), _mm_andnot_si128(c1, mask));
}

inline void ChromaTermsSse2(const BYTE* u, const BYTE* v, ChromaSse2& t)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    // Eight U and eight V bytes, widened to 16 bits and centred by subtracting 128.
    const __m128i cu = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero), bias);
    const __m128i cv = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero), bias);
    const __m128i uv0 = _mm_unpacklo_epi16(cu, cv); // samples 0-3 as (u, v) pairs
    const __m128i uv1 = _mm_unpackhi_epi16(cu, cv); // samples 4-7
    SplitSse2(uv0, uv1, _mm_set1_epi32(kUvBlue), t.hi[0], t.threshold[0]);
    SplitSse2(uv0, uv1, _mm_set1_epi32(kUvGreen), t.hi[1], t.threshold[1]);
    SplitSse2(uv0, uv1, _mm_set1_epi32(kUvRed), t.hi[2], t.threshold[2]);
}

inline void LumaSse2(__m128i y, const ChromaSse2& t, __m128i out[3])
{
    const __m128i yp = _mm_sub_epi16(y, _mm_set1_epi16(16));
    // mulhi by 1343 x 8 returns (y' x 10744) >> 16, which equals (1343 y') >> 13 = A_hi; the full
    // product fits in 32 bits for y' in -16...239.
    const __m128i aHi = _mm_mulhi_epi16(yp, _mm_set1_epi16(kLumaFrac << 3));
    // The low 16 bits of 1343 y', masked to 13 bits, give A_lo exactly, since 8192 divides 65536.
    const __m128i aLo = _mm_and_si128(_mm_mullo_epi16(yp, _mm_set1_epi16(kLumaFrac)), _mm_set1_epi16(kLowMask));
    const __m128i l = _mm_add_epi16(yp, aHi);
    // cmpgt yields -1 in lanes that carry, so subtracting it adds 1. Example with Y = 235 and V =
    // 129 for red: A_hi = 35, A_lo = 7397, C = 13074 gives C_hi = 1 and threshold 3309, so the
    // lane gets 219 + 35 + 1 + 1 = 256, matching (2088165 + 13074) >> 13.
    out[0] = _mm_sub_epi16(_mm_add_epi16(l, t.hi[0]), _mm_cmpgt_epi16(aLo, t.threshold[0]));
    out[1] = _mm_sub_epi16(_mm_add_epi16(l, t.hi[1]), _mm_cmpgt_epi16(aLo, t.threshold[1]));
    out[2] = _mm_sub_epi16(_mm_add_epi16(l, t.hi[2]), _mm_cmpgt_epi16(aLo, t.threshold[2]));
}

inline void RowBlockSse2(const BYTE* y, const ChromaSse2& t, BYTE* d)
{
    const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    __m128i even[3];
    __m128i odd[3];
    // Masking the low byte of each 16-bit lane picks the even columns 0, 2, ..., 14, and the shift
    // picks the odd ones, so lane k of each lines up with chroma sample k.
    LumaSse2(_mm_and_si128(y8, _mm_set1_epi16(0xFF)), t, even);
    LumaSse2(_mm_srli_epi16(y8, 8), t, odd);
    const __m128i zero = _mm_setzero_si128();
    // packus clamps each 16-bit result to 0...255, the same as the clip table.
    const __m128i b = _mm_packus_epi16(even[0], odd[0]); // even columns, then odd
    const __m128i g = _mm_packus_epi16(even[1], odd[1]);
    const __m128i r = _mm_packus_epi16(even[2], odd[2]);
    const __m128i bgEven = _mm_unpacklo_epi8(b, g);
    const __m128i bgOdd = _mm_unpackhi_epi8(b, g);
    const __m128i rEven = _mm_unpacklo_epi8(r, zero);
    const __m128i rOdd = _mm_unpackhi_epi8(r, zero);
    const __m128i even0 = _mm_unpacklo_epi16(bgEven, rEven); // columns 0, 2, 4, 6
    const __m128i even1 = _mm_unpackhi_epi16(bgEven, rEven); // columns 8 ... 14
    const __m128i odd0 = _mm_unpacklo_epi16(bgOdd, rOdd);
    const __m128i odd1 = _mm_unpackhi_epi16(bgOdd, rOdd);
    __m128i* out = reinterpret_cast<__m128i*>(d);
    // Interleaving the even and odd pixels restores column order, so the four stores write columns
    // 0-3, 4-7, 8-11 and 12-15, 64 bytes in all.
    _mm_storeu_si128(out, _mm_unpacklo_epi32(even0, odd0));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(even0, odd0));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(even1, odd1));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(even1, odd1));
}

int ConvertBlocksSse2(const BYTE* y0, const BYTE* y1, const BYTE* u, const BYTE* v, int width, BYTE* d0, BYTE* d1)
{
    // Only whole 16-column blocks are done; block i reads 8 chroma bytes at offset 8i.
    const int blocks = width / kSse2Block;
    for (int i = 0; i < blocks; ++i) {
        ChromaSse2 t;
        ChromaTermsSse2(u + i * kSse2Block / 2, v + i * kSse2Block / 2, t);
        RowBlockSse2(y0 + i * kSse2Block, t, d0 + i * 4 * kSse2Block);
        RowBlockSse2(y1 + i * kSse2Block, t, d1 + i * 4 * kSse2Block);
    }
    // Example: width 50 gives 3 blocks, 48 columns, leaving columns 48 and 49 to the plain form.
    return blocks * kSse2Block;
}

// AVX2: 32 columns (16 chroma samples) per step; the same steps as above in
// each 128-bit half (columns 0-15 and 16-31), the halves put in order when
// stored.
#define KUV_AVX2 __attribute__((target("avx2")))
constexpr int kAvx2Block = 32;

struct ChromaAvx2
{
    __m256i hi[3];
    __m256i threshold[3];
};

// The packs put the samples back in order 0-7 | 8-15.
KUV_AVX2 inline void SplitAvx2(__m256i uv0, __m256i uv1, __m256i coef, __m256i& hi, __m256i& threshold)
{
    const __m256i mask = _mm256_set1_epi32(kLowMask);
    const __m256i c0 = _mm256_madd_epi16(uv0, coef);
    const __m256i c1 = _mm256_madd_epi16(uv1, coef);
    hi = _mm256_packs_epi32(_mm256_srai_epi32(c0, kShift), _mm256_srai_epi32(c1, kShift));
    threshold = _mm256_packs_epi32(_mm256_andnot_si256(c0, mask), _mm256_andnot_si256(c1, mask));
}

KUV_AVX2 inline void ChromaTermsAvx2(const BYTE* u, const BYTE* v, ChromaAvx2& t)
{
    const __m256i bias = _mm256_set1_epi16(128);
    // cvtepu8 widens the 16 bytes across the whole register, so samples 0-7 sit in the low 128-bit
    // half and 8-15 in the high half, as the per-half unpacks and packs expect.
    const __m256i cu = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u))), bias);
    const __m256i cv = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))), bias);
    const __m256i uv0 = _mm256_unpacklo_epi16(cu, cv); // samples 0-3 | 8-11
    const __m256i uv1 = _mm256_unpackhi_epi16(cu, cv); // samples 4-7 | 12-15
    SplitAvx2(uv0, uv1, _mm256_set1_epi32(kUvBlue), t.hi[0], t.threshold[0]);
    SplitAvx2(uv0, uv1, _mm256_set1_epi32(kUvGreen), t.hi[1], t.threshold[1]);
    SplitAvx2(uv0, uv1, _mm256_set1_epi32(kUvRed), t.hi[2], t.threshold[2]);
}

KUV_AVX2 inline void LumaAvx2(__m256i y, const ChromaAvx2& t, __m256i out[3])
{
    const __m256i yp = _mm256_sub_epi16(y, _mm256_set1_epi16(16));
    const __m256i aHi = _mm256_mulhi_epi16(yp, _mm256_set1_epi16(kLumaFrac << 3));
    const __m256i aLo = _mm256_and_si256(_mm256_mullo_epi16(yp, _mm256_set1_epi16(kLumaFrac)), _mm256_set1_epi16(kLowMask));
    const __m256i l = _mm256_add_epi16(yp, aHi);
    out[0] = _mm256_sub_epi16(_mm256_add_epi16(l, t.hi[0]), _mm256_cmpgt_epi16(aLo, t.threshold[0]));
    out[1] = _mm256_sub_epi16(_mm256_add_epi16(l, t.hi[1]), _mm256_cmpgt_epi16(aLo, t.threshold[1]));
    out[2] = _mm256_sub_epi16(_mm256_add_epi16(l, t.hi[2]), _mm256_cmpgt_epi16(aLo, t.threshold[2]));
}

KUV_AVX2 inline void RowBlockAvx2(const BYTE* y, const ChromaAvx2& t, BYTE* d)
{
    const __m256i y8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    __m256i even[3];
    __m256i odd[3];
    // The low half of y8 holds columns 0-15, whose chroma samples 0-7 sit in the low half of t;
    // columns 16-31 likewise pair with samples 8-15.
    LumaAvx2(_mm256_and_si256(y8, _mm256_set1_epi16(0xFF)), t, even);
    LumaAvx2(_mm256_srli_epi16(y8, 8), t, odd);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i b = _mm256_packus_epi16(even[0], odd[0]);
    const __m256i g = _mm256_packus_epi16(even[1], odd[1]);
    const __m256i r = _mm256_packus_epi16(even[2], odd[2]);
    const __m256i bgEven = _mm256_unpacklo_epi8(b, g);
    const __m256i bgOdd = _mm256_unpackhi_epi8(b, g);
    const __m256i rEven = _mm256_unpacklo_epi8(r, zero);
    const __m256i rOdd = _mm256_unpackhi_epi8(r, zero);
    const __m256i even0 = _mm256_unpacklo_epi16(bgEven, rEven);
    const __m256i even1 = _mm256_unpackhi_epi16(bgEven, rEven);
    const __m256i odd0 = _mm256_unpacklo_epi16(bgOdd, rOdd);
    const __m256i odd1 = _mm256_unpackhi_epi16(bgOdd, rOdd);
    const __m256i q0 = _mm256_unpacklo_epi32(even0, odd0); // columns 0-3 | 16-19
    const __m256i q1 = _mm256_unpackhi_epi32(even0, odd0); // 4-7 | 20-23
    const __m256i q2 = _mm256_unpacklo_epi32(even1, odd1); // 8-11 | 24-27
    const __m256i q3 = _mm256_unpackhi_epi32(even1, odd1); // 12-15 | 28-31
    __m256i* out = reinterpret_cast<__m256i*>(d);
    // Control 0x20 joins the low halves of two registers and 0x31 the high halves, so the stores
    // write columns 0-7, 8-15, 16-23 and 24-31.
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(q0, q1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(q2, q3, 0x20));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(q0, q1, 0x31));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(q2, q3, 0x31));
}

KUV_AVX2 int ConvertBlocksAvx2(const BYTE* y0, const BYTE* y1, const BYTE* u, const BYTE* v, int width, BYTE* d0, BYTE* d1)
{
    const int blocks = width / kAvx2Block;
    for (int i = 0; i < blocks; ++i) {
        ChromaAvx2 t;
        ChromaTermsAvx2(u + i * kAvx2Block / 2, v + i * kAvx2Block / 2, t);
        RowBlockAvx2(y0 + i * kAvx2Block, t, d0 + i * 4 * kAvx2Block);
        RowBlockAvx2(y1 + i * kAvx2Block, t, d1 + i * 4 * kAvx2Block);
    }
    // The rest of 16 columns or more with the SSE2 form.
    const int done = blocks * kAvx2Block;
    // Example: width 80 takes 2 AVX2 blocks (64 columns) and one SSE2 block, returning 80; width
    // 72 returns 64 and leaves 8 columns to the plain form.
    return done + ConvertBlocksSse2(y0 + done, y1 + done, u + done / 2, v + done / 2, width - done, d0 + 4 * done, d1 + 4 * done);
}

// AVX-512: 64 columns (32 chroma samples) per step, four 128-bit quarters
// (columns 0-15, 16-31, 32-47, 48-63) put in order when stored.
#define KUV_AVX512 __attribute__((target("avx512bw")))
constexpr int kAvx512Block = 64;

struct ChromaAvx512
{
    __m512i hi[3];
    __m512i threshold[3];
};

KUV_AVX512 inline void SplitAvx512(__m512i uv0, __m512i uv1, __m512i coef, __m512i& hi, __m512i& threshold)
{
    const __m512i mask = _mm512_set1_epi32(kLowMask);
    const __m512i c0 = _mm512_madd_epi16(uv0, coef);
    const __m512i c1 = _mm512_madd_epi16(uv1, coef);
    hi = _mm512_packs_epi32(_mm512_srai_epi32(c0, kShift), _mm512_srai_epi32(c1, kShift));
    threshold = _mm512_packs_epi32(_mm512_andnot_si512(c0, mask), _mm512_andnot_si512(c1, mask));
}

KUV_AVX512 inline void ChromaTermsAvx512(const BYTE* u, const BYTE* v, ChromaAvx512& t)
{
    const __m512i bias = _mm512_set1_epi16(128);
    const __m512i cu = _mm512_sub_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(u))), bias);
    const __m512i cv = _mm512_sub_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v))), bias);
    const __m512i uv0 = _mm512_unpacklo_epi16(cu, cv);
    const __m512i uv1 = _mm512_unpackhi_epi16(cu, cv);
    SplitAvx512(uv0, uv1, _mm512_set1_epi32(kUvBlue), t.hi[0], t.threshold[0]);
    SplitAvx512(uv0, uv1, _mm512_set1_epi32(kUvGreen), t.hi[1], t.threshold[1]);
    SplitAvx512(uv0, uv1, _mm512_set1_epi32(kUvRed), t.hi[2], t.threshold[2]);
}

// A lane whose low part carries gets l + hi + 1.
KUV_AVX512 inline __m512i ChannelAvx512(__m512i l, __m512i aLo, __m512i hi, __m512i threshold)
{
    const __m512i sum = _mm512_add_epi16(l, hi);
    // The compare gives a lane mask rather than a vector of -1s, so the carry is added under the
    // mask.
    return _mm512_mask_add_epi16(sum, _mm512_cmpgt_epi16_mask(aLo, threshold), sum, _mm512_set1_epi16(1));
}

KUV_AVX512 inline void LumaAvx512(__m512i y, const ChromaAvx512& t, __m512i out[3])
{
    const __m512i yp = _mm512_sub_epi16(y, _mm512_set1_epi16(16));
    const __m512i aHi = _mm512_mulhi_epi16(yp, _mm512_set1_epi16(kLumaFrac << 3));
    const __m512i aLo = _mm512_and_si512(_mm512_mullo_epi16(yp, _mm512_set1_epi16(kLumaFrac)), _mm512_set1_epi16(kLowMask));
    const __m512i l = _mm512_add_epi16(yp, aHi);
    out[0] = ChannelAvx512(l, aLo, t.hi[0], t.threshold[0]);
    out[1] = ChannelAvx512(l, aLo, t.hi[1], t.threshold[1]);
    out[2] = ChannelAvx512(l, aLo, t.hi[2], t.threshold[2]);
}

KUV_AVX512 inline void RowBlockAvx512(const BYTE* y, const ChromaAvx512& t, BYTE* d)
{
    const __m512i y8 = _mm512_loadu_si512(y);
    __m512i even[3];
    __m512i odd[3];
    LumaAvx512(_mm512_and_si512(y8, _mm512_set1_epi16(0xFF)), t, even);
    LumaAvx512(_mm512_srli_epi16(y8, 8), t, odd);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i b = _mm512_packus_epi16(even[0], odd[0]);
    const __m512i g = _mm512_packus_epi16(even[1], odd[1]);
    const __m512i r = _mm512_packus_epi16(even[2], odd[2]);
    const __m512i bgEven = _mm512_unpacklo_epi8(b, g);
    const __m512i bgOdd = _mm512_unpackhi_epi8(b, g);
    const __m512i rEven = _mm512_unpacklo_epi8(r, zero);
    const __m512i rOdd = _mm512_unpackhi_epi8(r, zero);
    const __m512i even0 = _mm512_unpacklo_epi16(bgEven, rEven);
    const __m512i even1 = _mm512_unpackhi_epi16(bgEven, rEven);
    const __m512i odd0 = _mm512_unpacklo_epi16(bgOdd, rOdd);
    const __m512i odd1 = _mm512_unpackhi_epi16(bgOdd, rOdd);
    // Quarter k of q0...q3 holds columns 16k + 0-3, 4-7, 8-11, 12-15.
    const __m512i q0 = _mm512_unpacklo_epi32(even0, odd0);
    const __m512i q1 = _mm512_unpackhi_epi32(even0, odd0);
    const __m512i q2 = _mm512_unpacklo_epi32(even1, odd1);
    const __m512i q3 = _mm512_unpackhi_epi32(even1, odd1);
    // shuffle_i64x2 moves whole 128-bit quarters across the register; two rounds of it gather
    // quarter k of q0...q3 into the k-th store.
    const __m512i t0 = _mm512_shuffle_i64x2(q0, q1, 0x44); // q0.0 q0.1 q1.0 q1.1
    const __m512i t1 = _mm512_shuffle_i64x2(q0, q1, 0xEE); // q0.2 q0.3 q1.2 q1.3
    const __m512i t2 = _mm512_shuffle_i64x2(q2, q3, 0x44);
    const __m512i t3 = _mm512_shuffle_i64x2(q2, q3, 0xEE);
    _mm512_storeu_si512(d, _mm512_shuffle_i64x2(t0, t2, 0x88));       // q0.0 q1.0 q2.0 q3.0
    _mm512_storeu_si512(d + 64, _mm512_shuffle_i64x2(t0, t2, 0xDD));  // quarters 1
    _mm512_storeu_si512(d + 128, _mm512_shuffle_i64x2(t1, t3, 0x88)); // quarters 2
    _mm512_storeu_si512(d + 192, _mm512_shuffle_i64x2(t1, t3, 0xDD)); // quarters 3
}

KUV_AVX512 int ConvertBlocksAvx512(const BYTE* y0, const BYTE* y1, const BYTE* u, const BYTE* v, int width, BYTE* d0, BYTE* d1)
{
    const int blocks = width / kAvx512Block;
    for (int i = 0; i < blocks; ++i) {
        ChromaAvx512 t;
        ChromaTermsAvx512(u + i * kAvx512Block / 2, v + i * kAvx512Block / 2, t);
        RowBlockAvx512(y0 + i * kAvx512Block, t, d0 + i * 4 * kAvx512Block);
        RowBlockAvx512(y1 + i * kAvx512Block, t, d1 + i * 4 * kAvx512Block);
    }
    const int done = blocks * kAvx512Block;
    // The rest falls to the AVX2 form and from there to SSE2, so fewer than 16 columns reach the
    // plain form.
    return done + ConvertBlocksAvx2(y0 + done, y1 + done, u + done / 2, v + done / 2, width - done, d0 + 4 * done, d1 + 4 * done);
}
#endif

// Converts the leading columns of a row pair that the form handles; returns
// how many it did.
using BlockConverter = int (*)(const BYTE* y0, const BYTE* y1, const BYTE* u, const BYTE* v, int width, BYTE* d0, BYTE* d1);

// The block form chosen by Yv12ToBgraInit(), or none (plain form only).
std::atomic<BlockConverter> g_blocks{nullptr};
std::atomic<Yv12ToBgraForm> g_form{Yv12ToBgraForm::Plain};

// The block converter of a form, or nullptr when this processor lacks it.
BlockConverter BlocksOf(Yv12ToBgraForm form)
{
    switch (form) {
    case Yv12ToBgraForm::Plain:
        return nullptr;
#if KUV_SIMD_BLOCKS
    case Yv12ToBgraForm::Sse2:
        return ConvertBlocksSse2;
    case Yv12ToBgraForm::Avx2:
        // SSE2 is taken as present whenever the build has it; the wider forms also need the
        // processor to report support at run time.
        return __builtin_cpu_supports("avx2") ? ConvertBlocksAvx2 : nullptr;
    case Yv12ToBgraForm::Avx512:
        return __builtin_cpu_supports("avx512bw") ? ConvertBlocksAvx512 : nullptr;
#else
    default:
        return nullptr;
#endif
    }
    return nullptr;
}

void ConvertPicture(const BYTE* y, const BYTE* u, const BYTE* v, int width, int height,
                    std::ptrdiff_t lumaStride, std::ptrdiff_t chromaStride, BYTE* dst, std::ptrdiff_t dstPitch)
{
    // The converter is loaded once per picture, so a form switched during a conversion takes
    // effect from the next picture.
    const BlockConverter blocks = g_blocks.load(std::memory_order_relaxed);
    for (int j = 0; j < height; j += 2) {
        // Rows j and j + 1 share chroma row j / 2.
        const BYTE* y0 = y + j * lumaStride;
        const BYTE* cu = u + (j >> 1) * chromaStride;
        const BYTE* cv = v + (j >> 1) * chromaStride;
        // Output is bottom-up: source row j lands in destination row height - 1 - j, and its
        // partner goes one pitch above that. The offsets are computed in std::ptrdiff_t.
        BYTE* d0 = dst + (height - 1 - j) * dstPitch;
        if (j + 1 == height) {
            // A last row without a partner (odd height).
            ConvertRowPlain(y0, cu, cv, 0, width, d0);
            break;
        }
        const BYTE* y1 = y0 + lumaStride;
        BYTE* d1 = d0 - dstPitch;
        // With no block form, done is 0 and the plain form converts whole rows.
        const int done = blocks ? blocks(y0, y1, cu, cv, width, d0, d1) : 0;
        ConvertRowPlain(y0, cu, cv, done, width, d0);
        ConvertRowPlain(y1, cu, cv, done, width, d1);
    }
}

} // namespace

void Yv12ToBgraInit()
{
    // The body runs once per process; later calls return at once and find the tables filled.
    std::call_once(g_initOnce, [] {
        DetectCpu();
        // Widest form first; the loop stops at the first one available. In a build without SSE2
        // none is found, and the plain form stays.
        for (const Yv12ToBgraForm form : {Yv12ToBgraForm::Avx512, Yv12ToBgraForm::Avx2, Yv12ToBgraForm::Sse2}) {
            if (const BlockConverter blocks = BlocksOf(form)) {
                g_blocks = blocks;
                g_form = form;
                break;
            }
        }
        for (int i = 0; i < 256; ++i) {
            g_luma[i] = kLuma * (i - 16);
            g_blueU[i] = kBlueU * (i - 128);
            g_greenU[i] = kGreenU * (i - 128);
            g_greenV[i] = kGreenV * (i - 128);
            g_redV[i] = kRedV * (i - 128);
        }
        // The 1024 entries cover every shifted sum plus the bias of 320.
        for (int i = 0; i < static_cast<int>(sizeof(g_clip)); ++i)
            g_clip[i] = static_cast<BYTE>(std::clamp(i - kClipBias, 0, 255));
    });
}

bool SelectYv12ToBgraForm(Yv12ToBgraForm form)
{
    // Init runs before the choice is stored, so its own one-time pick cannot overwrite this choice
    // later.
    Yv12ToBgraInit();
    const BlockConverter blocks = BlocksOf(form);
    // Plain always succeeds, with no block converter; an unavailable form returns false and leaves
    // the current form unchanged.
    if (form != Yv12ToBgraForm::Plain && !blocks)
        return false;
    g_blocks = blocks;
    g_form = form;
    return true;
}

Yv12ToBgraForm GetYv12ToBgraForm()
{
    Yv12ToBgraInit();
    return g_form;
}

void Yv12ToBgra(const BYTE* y, const BYTE* u, const BYTE* v, int width, int height,
                int lumaStride, int chromaStride, BYTE* dst, int dstPitch)
{
    // Null planes or a non-positive size convert nothing.
    if (!y || !u || !v || !dst || width <= 0 || height <= 0)
        return;
    Yv12ToBgraInit();
    ConvertPicture(y, u, v, width, height, lumaStride, chromaStride, dst, dstPitch);
}
