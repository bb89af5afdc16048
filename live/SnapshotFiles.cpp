/*
 * Saves a 32-bit blue-green-red-unused picture as a baseline JPEG or a BMP file. EncodeJpeg writes
 * the header segments first. Then, for each 8 x 8 block, it converts the pixels to Y, Cb and Cr,
 * transforms them, quantizes them into zigzag order and Huffman-codes them through a BitWriter
 * that appends to the same vector; Finish pads the scan before the end marker. Each component
 * carries its previous DC from block to block, so blocks must be coded in scan order. Both savers
 * write through WriteAll.
 */
#include "live/SnapshotFiles.h"

#include <QSaveFile>
#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Natural (row-major) index of each zigzag position.
constexpr std::array<uint8_t, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Base tables in natural order: ScaleQuant scales them by quality, and the header writes them in
// zigzag order.
constexpr std::array<uint8_t, 64> kLumaQuant = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

constexpr std::array<uint8_t, 64> kChromaQuant = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Each Huffman table is given as the counts of codes of lengths 1-16 followed by its symbols in
// code order. BuildCodes derives the codes from them, and PutHuffmanTable copies them unchanged
// into the header.
constexpr uint8_t kDcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcChromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

constexpr uint8_t kAcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr uint8_t kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
    0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
    0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa};

constexpr uint8_t kAcChromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
    0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
    0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
    0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa};

// Row and column factors of the AAN transform; EncodeJpeg folds their product times 8 into every
// divisor.
constexpr double kAanScale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                 1.0, 0.785694958, 0.541196100, 0.275899379};

// Code and length of every symbol of one Huffman table.
struct HuffmanCodes {
  uint16_t code[256] = {};
  uint8_t length[256] = {};
};

// Codes of each length are consecutive, and moving to the next length doubles the counter. For
// example, counts 0, 1, 2 give the first symbol 00 and the next two 010 and 011. Symbols that are
// not listed keep length 0.
HuffmanCodes BuildCodes(const uint8_t* bits, const uint8_t* values) {
  HuffmanCodes codes;
  int code = 0;
  int k = 0;
  for (int len = 1; len <= 16; ++len) {
    for (int i = 0; i < bits[len - 1]; ++i, ++k) {
      codes.code[values[k]] = static_cast<uint16_t>(code++);
      codes.length[values[k]] = static_cast<uint8_t>(len);
    }
    code <<= 1;
  }
  return codes;
}

std::array<uint8_t, 64> ScaleQuant(const std::array<uint8_t, 64>& table, int quality) {
  std::array<uint8_t, 64> out{};
  for (int i = 0; i < 64; ++i) {
    // Example: base 16 at quality 50 gives (800 + 50) / 100 = 8. The clamp keeps every entry at
    // 1-255, so quality 0 gives all 1s.
    int q = (table[i] * quality + 50) / 100;
    out[i] = static_cast<uint8_t>(q < 1 ? 1 : (q > 255 ? 255 : q));
  }
  return out;
}

// One pass of the forward DCT (floating-point AAN) over the eight lines of
// a block: rows (Step 1, Next 8) or columns (Step 8, Next 1).
template <int Step, int Next>
void DctPass(float* data) {
  for (int line = 0; line < 8; ++line) {
    float* d = data + line * Next;
    // Sums and differences of mirrored samples. The even half below yields outputs 0, 2, 4 and 6,
    // the odd half 1, 3, 5 and 7.
    float tmp0 = d[0 * Step] + d[7 * Step];
    float tmp7 = d[0 * Step] - d[7 * Step];
    float tmp1 = d[1 * Step] + d[6 * Step];
    float tmp6 = d[1 * Step] - d[6 * Step];
    float tmp2 = d[2 * Step] + d[5 * Step];
    float tmp5 = d[2 * Step] - d[5 * Step];
    float tmp3 = d[3 * Step] + d[4 * Step];
    float tmp4 = d[3 * Step] - d[4 * Step];

    float tmp10 = tmp0 + tmp3;
    float tmp13 = tmp0 - tmp3;
    float tmp11 = tmp1 + tmp2;
    float tmp12 = tmp1 - tmp2;
    d[0 * Step] = tmp10 + tmp11;
    d[4 * Step] = tmp10 - tmp11;
    float z1 = (tmp12 + tmp13) * 0.707106781f;
    d[2 * Step] = tmp13 + z1;
    d[6 * Step] = tmp13 - z1;

    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    float z5 = (tmp10 - tmp12) * 0.382683433f;
    float z2 = 0.541196100f * tmp10 + z5;
    float z4 = 1.306562965f * tmp12 + z5;
    float z3 = tmp11 * 0.707106781f;
    float z11 = tmp7 + z3;
    float z13 = tmp7 - z3;
    d[5 * Step] = z13 + z2;
    d[3 * Step] = z13 - z2;
    d[1 * Step] = z11 + z4;
    d[7 * Step] = z11 - z4;
  }
}

// Forward DCT of one 8 x 8 block in place, output scaled by 8 x the AAN
// factors of its row and column.
void ForwardDct(float* data) {
  // Rows first, then columns. The output stays scaled, so one multiply by Quantize's divisor
  // removes both the scaling and the quantization step.
  DctPass<1, 8>(data);
  DctPass<8, 1>(data);
}

// Bits into the scan from the most significant end, with a 0x00 after
// every 0xFF byte. Whole bytes leave the accumulator 32 bits at a time.
class BitWriter {
 public:
  // Scan bytes go after whatever out already holds. Reserve keeps the vector larger than the bytes
  // written, and pos_ marks the end until Finish trims it.
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out), pos_(out.size()) {}

  // Room for n more bytes of scan.
  void Reserve(size_t n) {
    // Grows to at least double the size. Put writes through the buffer without a size check, so
    // room must be reserved before it is called.
    if (pos_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, pos_ + n));
  }

  // bits holds no set bit above count; count is at most 32.
  void Put(uint32_t bits, int count) {
    // At most 31 bits are pending before this, and count is at most 32, so buffer_ never overflows
    // 64 bits. Bits above used_ play no part.
    buffer_ = (buffer_ << count) | bits;
    used_ += count;
    if (used_ >= 32) {
      used_ -= 32;
      const uint32_t word = static_cast<uint32_t>(buffer_ >> used_);
      // No 0xFF byte in the word: the four bytes go out as they are.
      if (((word & 0x7F7F7F7Fu) + 0x01010101u) & word & 0x80808080u) {
        for (int shift = 24; shift >= 0; shift -= 8) PutByte(static_cast<uint8_t>(word >> shift));
      } else {
        // Four bytes written directly into the room Reserve made.
        uint8_t* p = out_.data() + pos_;
        p[0] = static_cast<uint8_t>(word >> 24);
        p[1] = static_cast<uint8_t>(word >> 16);
        p[2] = static_cast<uint8_t>(word >> 8);
        p[3] = static_cast<uint8_t>(word);
        pos_ += 4;
      }
    }
  }

  // Completes the pending byte with 1-bits (with no pending bit a whole
  // 0xFF byte is written) and hands the scan's bytes over.
  void Finish() {
    // Example: 13 pending bits get 3 one-bits, making 16.
    const int pad = 8 - used_ % 8;
    buffer_ = (buffer_ << pad) | ((1u << pad) - 1);
    used_ += pad;
    // At most 39 bits remain, which is 5 bytes, or 10 with stuffing.
    Reserve(16);
    while (used_ >= 8) {
      used_ -= 8;
      PutByte(static_cast<uint8_t>(buffer_ >> used_));
    }
    // Trims the reserved but unused room.
    out_.resize(pos_);
  }

 private:
  void PutByte(uint8_t byte) {
    out_[pos_++] = byte;
    if (byte == 0xFF) out_[pos_++] = 0x00;
  }

  std::vector<uint8_t>& out_;
  size_t pos_;
  uint64_t buffer_ = 0;
  int used_ = 0;
};

struct Component {
  // Both the transform's scaling and the quantization step are folded into each divisor.
  float divisor[64];  // natural order
  const HuffmanCodes* dc;
  const HuffmanCodes* ac;
  // The last block's DC. It starts at 0 for each picture, because the DC is coded as a difference.
  int previousDc = 0;
};

inline int Category(int value) {
  // Example: 0 gives 0, 1 gives 1, 3 gives 2 and -5 gives 3.
  return std::bit_width(static_cast<unsigned>(value < 0 ? -value : value));
}

// The additional bits of a value of that category.
inline uint32_t ValueBits(int value, int size) {
  // A negative value is sent as value - 1 in its low size bits. For example, -5 at size 3 gives 2
  // (binary 010), and 5 gives 101.
  return static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1);
}

// More than one block can add to the scan: at most 68 codes (DC, 63 AC, 3
// ZRL, EOB) of at most 16 + 11 bits, every byte stuffed.
constexpr size_t kMaxBlockBytes = 512;

// Quantizes a transformed block: coef gets the values rounded as
// (int)(x + 16384.5) - 16384 in zigzag order; the result has bit k set when
// coef[k] is not 0.
inline uint64_t Quantize(const float* block, const float* divisor, int* coef) {
  // The alignment is needed by _mm_store_si128.
  alignas(16) int natural[64];
#if defined(__SSE2__)
  const __m128 half = _mm_set1_ps(16384.5f);
  const __m128i offset = _mm_set1_epi32(16384);
  for (int n = 0; n < 64; n += 4) {
    // Adding 16384.5 and then truncating rounds to nearest, halves up, for values above -16384.
    // For example, -2.7 gives 16381.8, truncated to 16381, minus 16384 = -3.
    const __m128 scaled = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(block + n), _mm_loadu_ps(divisor + n)), half);
    _mm_store_si128(reinterpret_cast<__m128i*>(natural + n), _mm_sub_epi32(_mm_cvttps_epi32(scaled), offset));
  }
#else
  for (int n = 0; n < 64; ++n) natural[n] = static_cast<int>(block[n] * divisor[n] + 16384.5f) - 16384;
#endif
  // Unrolled: every index a constant.
  [&]<size_t... K>(std::index_sequence<K...>) { ((coef[K] = natural[kZigzag[K]]), ...); }(std::make_index_sequence<64>{});
  uint64_t nonzero = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < 64; k += 16) {
    const __m128i* c = reinterpret_cast<const __m128i*>(coef + k);
    // Comparing with zero gives all ones per zero coefficient. Two packs narrow the 16 results to
    // bytes, and movemask gives one bit per coefficient, set where it is zero, hence the inversion
    // below.
    const __m128i low = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(c), zero), _mm_cmpeq_epi32(_mm_loadu_si128(c + 1), zero));
    const __m128i high = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(c + 2), zero), _mm_cmpeq_epi32(_mm_loadu_si128(c + 3), zero));
    const auto zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    nonzero |= static_cast<uint64_t>(~zeros & 0xFFFFu) << k;
  }
#else
  for (int k = 0; k < 64; ++k) nonzero |= static_cast<uint64_t>(coef[k] != 0) << k;
#endif
  return nonzero;
}

void EncodeBlock(BitWriter& bits, float* block, Component& comp) {
  ForwardDct(block);
  int coef[64];
  const uint64_t nonzero = Quantize(block, comp.divisor, coef);
  // The DC goes out as the difference from the same component's previous block.
  const int diff = coef[0] - comp.previousDc;
  comp.previousDc = coef[0];
  int size = Category(diff);
  // The category is the DC symbol; its code and the value bits go out in one Put.
  bits.Put((uint32_t{comp.dc->code[size]} << size) | ValueBits(diff, size), comp.dc->length[size] + size);

  // The AC coefficients that are not zero, each after its run of zeros.
  uint64_t rest = nonzero & ~uint64_t{1};
  int last = 0;
  while (rest) {
    const int k = std::countr_zero(rest);
    // k is the next non-zero coefficient; its bit is then cleared.
    rest &= rest - 1;
    // Example: non-zero coefficients at 1 and 20 give runs 0 and 18. The 18 goes out as one 0xF0
    // symbol for sixteen zeros, then run 2.
    int run = k - last - 1;
    last = k;
    while (run >= 16) {
      bits.Put(comp.ac->code[0xF0], comp.ac->length[0xF0]);
      run -= 16;
    }
    size = Category(coef[k]);
    const int symbol = (run << 4) | size;
    bits.Put((uint32_t{comp.ac->code[symbol]} << size) | ValueBits(coef[k], size), comp.ac->length[symbol] + size);
  }
  // The end-of-block code goes out only when zeros follow the last coefficient sent; a block with
  // no non-zero AC coefficient always gets it.
  if (last != 63) bits.Put(comp.ac->code[0x00], comp.ac->length[0x00]);
}

// Eight pixels (blue, green, red, unused) into level-shifted Y and Cb, Cr
// samples, 16.16 fixed point.
inline void ConvertSamples(const uint8_t* pixels, float* y, float* cb, float* cr) {
#if defined(__SSE2__)
  // Four pixels at a time in single precision: every product and sum is an
  // integer below 2^24, so exact, and the shift after the conversion back
  // is the same arithmetic shift.
  const __m128i low = _mm_set1_epi32(0xFF);
  // Subtracting 128 shifts Y into -128..127; the Cb and Cr coefficients already centre on 0.
  const __m128i shift = _mm_set1_epi32(128);
  for (int c = 0; c < 8; c += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + c * 4));
    // The low byte of each 32-bit pixel is blue, then come green and red; the fourth byte is
    // ignored.
    const __m128 B = _mm_cvtepi32_ps(_mm_and_si128(px, low));
    const __m128 G = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 8), low));
    const __m128 R = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 16), low));
    const auto mix = [&](float r, float g, float b) {
      const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(R, _mm_set1_ps(r)), _mm_mul_ps(G, _mm_set1_ps(g))), _mm_mul_ps(B, _mm_set1_ps(b)));
      // Truncation, then an arithmetic shift, matches the scalar >> 16, because the sums are exact
      // integers.
      return _mm_srai_epi32(_mm_cvttps_epi32(sum), 16);
    };
    _mm_storeu_ps(y + c, _mm_cvtepi32_ps(_mm_sub_epi32(mix(19595.f, 38470.f, 7471.f), shift)));
    _mm_storeu_ps(cb + c, _mm_cvtepi32_ps(mix(-11058.f, -21708.f, 32768.f)));
    _mm_storeu_ps(cr + c, _mm_cvtepi32_ps(mix(32768.f, -27438.f, -5328.f)));
  }
#else
  for (int c = 0; c < 8; ++c) {
    const int B = pixels[c * 4], G = pixels[c * 4 + 1], R = pixels[c * 4 + 2];
    // The Y coefficients sum to 65536, so white gives 255 - 128 = 127.
    y[c] = static_cast<float>(((19595 * R + 38470 * G + 7471 * B) >> 16) - 128);
    cb[c] = static_cast<float>((-11058 * R - 21708 * G + 32768 * B) >> 16);
    cr[c] = static_cast<float>((32768 * R - 27438 * G - 5328 * B) >> 16);
  }
#endif
}

void PutU16(std::vector<uint8_t>& out, int value) {
  // Big-endian, as the JPEG segment lengths need.
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutHuffmanTable(std::vector<uint8_t>& out, uint8_t classAndId, const uint8_t* bits,
                     const uint8_t* values, int count) {
  out.push_back(classAndId);
  out.insert(out.end(), bits, bits + 16);
  out.insert(out.end(), values, values + count);
}

bool WriteAll(const QString& path, const uint8_t* data, qint64 size) {
  // The new file replaces an older one only once it is complete. Unbuffered,
  // so that a short write (a full disk) shows in write()'s result: a
  // buffered flush at commit would keep a truncated file.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  if (file.write(reinterpret_cast<const char*>(data), size) != size) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  // Little-endian, as the BMP header fields need.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const uint8_t* picture, int width, int height, int quality) {
  // The quantization tables are made on each call. The Huffman codes are static, built once on the
  // first call under the language's static-initialisation rule.
  const auto lumaQuant = ScaleQuant(kLumaQuant, quality);
  const auto chromaQuant = ScaleQuant(kChromaQuant, quality);
  static const HuffmanCodes dcLuma = BuildCodes(kDcLumaBits, kDcValues);
  static const HuffmanCodes dcChroma = BuildCodes(kDcChromaBits, kDcValues);
  static const HuffmanCodes acLuma = BuildCodes(kAcLumaBits, kAcLumaValues);
  static const HuffmanCodes acChroma = BuildCodes(kAcChromaBits, kAcChromaValues);

  // Y takes the luma tables, and Cb and Cr share the chroma ones.
  Component comps[3] = {{{}, &dcLuma, &acLuma}, {{}, &dcChroma, &acChroma}, {{}, &dcChroma, &acChroma}};
  for (int n = 0; n < 64; ++n) {
    // Example: n = 0 gives s = 8, so a luma step of 16 gives a divisor of 1/128.
    const double s = kAanScale[n / 8] * kAanScale[n % 8] * 8.0;
    comps[0].divisor[n] = static_cast<float>(1.0 / (s * lumaQuant[n]));
    comps[1].divisor[n] = static_cast<float>(1.0 / (s * chromaQuant[n]));
    comps[2].divisor[n] = comps[1].divisor[n];
  }

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(width) * height / 2 + 1024);
  // The start-of-image marker, then a JFIF header segment.
  const uint8_t header[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00,
                            0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
  out.insert(out.end(), std::begin(header), std::end(header));

  out.push_back(0xFF);
  out.push_back(0xDB);
  // 132 = 2 length bytes + 2 x (1 table byte + 64 entries).
  PutU16(out, 132);
  out.push_back(0x00);
  for (int k = 0; k < 64; ++k) out.push_back(lumaQuant[kZigzag[k]]);
  out.push_back(0x01);
  for (int k = 0; k < 64; ++k) out.push_back(chromaQuant[kZigzag[k]]);

  out.push_back(0xFF);
  out.push_back(0xC0);
  // 17 = 2 for the length + 1 for the precision + 4 for the size + 1 for the count + 3 bytes for
  // each of the 3 components.
  PutU16(out, 17);
  out.push_back(8);
  // Height, then width, 16 bits each, hence the 0xFFFF limit in SaveJpegFile.
  PutU16(out, height);
  PutU16(out, width);
  out.push_back(3);
  // Each component gets an id, a sampling of 0x11 and a quantization table: 0 for Y, 1 for Cb and
  // Cr. Equal sampling means one block of each per 8 x 8 area, as the loop below codes them.
  const uint8_t frameComponents[] = {1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
  out.insert(out.end(), std::begin(frameComponents), std::end(frameComponents));

  out.push_back(0xFF);
  out.push_back(0xC4);
  // 418 = 2 + 2 x (1 + 16 + 12) + 2 x (1 + 16 + 162).
  PutU16(out, 418);
  PutHuffmanTable(out, 0x00, kDcLumaBits, kDcValues, 12);
  PutHuffmanTable(out, 0x10, kAcLumaBits, kAcLumaValues, 162);
  PutHuffmanTable(out, 0x01, kDcChromaBits, kDcValues, 12);
  PutHuffmanTable(out, 0x11, kAcChromaBits, kAcChromaValues, 162);

  // The scan names components 1-3 with their DC and AC tables (Y 0 and 0, Cb and Cr 1 and 1) and
  // the coefficient range 0-63.
  const uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  out.insert(out.end(), std::begin(scan), std::end(scan));

  BitWriter bits(out);
  // Rows are tightly packed, 4 bytes per pixel.
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int by = 0; by < height; by += 8) {
    for (int bx = 0; bx < width; bx += 8) {
      // Room for three blocks before any Put. The worst case is 68 codes x 27 bits = 1836 bits,
      // about 230 bytes, or 460 with stuffing, which is under 512.
      bits.Reserve(3 * kMaxBlockBytes);
      float y[64], cb[64], cr[64];
      if (bx + 8 <= width && by + 8 <= height) {
        for (int r = 0; r < 8; ++r)
          ConvertSamples(picture + (by + r) * stride + bx * 4, y + r * 8, cb + r * 8, cr + r * 8);
      } else {
        for (int r = 0; r < 8; ++r) {
          // Samples past the picture's edge repeat its last row and column.
          const int py = by + r < height ? by + r : height - 1;
          const uint8_t* line = picture + py * stride;
          uint8_t edge[8 * 4];
          for (int c = 0; c < 8; ++c) {
            const int px = bx + c < width ? bx + c : width - 1;
            std::copy_n(line + px * 4, 4, edge + c * 4);
          }
          ConvertSamples(edge, y + r * 8, cb + r * 8, cr + r * 8);
        }
      }
      // Y, Cb and Cr are interleaved block by block in the scan header's order.
      EncodeBlock(bits, y, comps[0]);
      EncodeBlock(bits, cb, comps[1]);
      EncodeBlock(bits, cr, comps[2]);
    }
  }
  bits.Finish();
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

bool SaveJpegFile(const uint8_t* picture, int width, int height, const QString& path, int quality) {
  // The frame header holds 16-bit sizes. Quality is not range-checked here; ScaleQuant's clamp
  // keeps every table entry at 1-255.
  if (!picture || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
  const std::vector<uint8_t> bytes = EncodeJpeg(picture, width, height, quality);
  return WriteAll(path, bytes.data(), static_cast<qint64>(bytes.size()));
}

bool SaveBmpFile(const uint8_t* picture, int width, int height, const QString& path) {
  if (!picture || width <= 0 || height <= 0) return false;
  const size_t stride = static_cast<size_t>(width) * 4;
  const uint64_t pixelBytes = static_cast<uint64_t>(stride) * height;
  // The whole file size must fit the header's 32-bit size field.
  if (54 + pixelBytes > 0xFFFFFFFFu) return false;
  std::vector<uint8_t> out;
  out.reserve(54 + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  // 54 = a 14-byte file header + a 40-byte info header.
  PutLe(out, static_cast<uint32_t>(54 + pixelBytes), 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<uint32_t>(width), 4);
  // A positive height stores the rows bottom-up, hence the reverse row loop below.
  PutLe(out, static_cast<uint32_t>(height), 4);
  PutLe(out, 1, 2);
  // 1 plane, 32 bits per pixel.
  PutLe(out, 32, 2);
  PutLe(out, 0, 4);  // no compression
  // The five zero fields complete the 40 bytes: 4 + 4 + 4 + 2 + 2 + 4 + 5 x 4.
  for (int i = 0; i < 5; ++i) PutLe(out, 0, 4);
  // The fourth byte of a pixel is written 0xFF: readers that take it for
  // alpha (ImageMagick among them) would show a picture whose renderer left
  // it 0 as transparent.
  for (int row = height - 1; row >= 0; --row) {
    const uint8_t* line = picture + row * stride;
    const size_t at = out.size();
    out.insert(out.end(), line, line + stride);
    // x starts at 3, the fourth byte of each pixel.
    for (size_t x = 3; x < stride; x += 4) out[at + x] = 0xFF;
  }
  return WriteAll(path, out.data(), static_cast<qint64>(out.size()));
}
