#include "live/SnapshotFiles.h"

#include <QSaveFile>
#include <array>
#include <bit>

namespace {

// Natural (row-major) index of each zigzag position.
constexpr std::array<uint8_t, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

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

constexpr double kAanScale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                 1.0, 0.785694958, 0.541196100, 0.275899379};

// Code and length of every symbol of one Huffman table.
struct HuffmanCodes {
  uint16_t code[256] = {};
  uint8_t length[256] = {};
};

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
  DctPass<1, 8>(data);
  DctPass<8, 1>(data);
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Put(uint32_t bits, int count) {
    buffer_ = (buffer_ << count) | (bits & ((1u << count) - 1));
    used_ += count;
    while (used_ >= 8) {
      used_ -= 8;
      const uint8_t byte = static_cast<uint8_t>(buffer_ >> used_);
      out_.push_back(byte);
      if (byte == 0xFF) out_.push_back(0x00);
    }
  }

  // Completes the pending byte with 1-bits; with no pending bit a whole
  // 0xFF byte is written.
  void Finish() { Put(0xFF, 8 - used_); }

 private:
  std::vector<uint8_t>& out_;
  uint64_t buffer_ = 0;
  int used_ = 0;
};

struct Component {
  float divisor[64];  // natural order
  const HuffmanCodes* dc;
  const HuffmanCodes* ac;
  int previousDc = 0;
};

inline int Category(int value) {
  return std::bit_width(static_cast<unsigned>(value < 0 ? -value : value));
}

void EncodeBlock(BitWriter& bits, float* block, Component& comp) {
  ForwardDct(block);
  int natural[64];
  for (int n = 0; n < 64; ++n) natural[n] = static_cast<int>(block[n] * comp.divisor[n] + 16384.5f) - 16384;
  int coef[64];
  for (int k = 0; k < 64; ++k) coef[k] = natural[kZigzag[k]];
  const int diff = coef[0] - comp.previousDc;
  comp.previousDc = coef[0];
  int size = Category(diff);
  bits.Put(comp.dc->code[size], comp.dc->length[size]);
  if (size) bits.Put(static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), size);

  int run = 0;
  for (int k = 1; k < 64; ++k) {
    if (coef[k] == 0) {
      ++run;
      continue;
    }
    while (run >= 16) {
      bits.Put(comp.ac->code[0xF0], comp.ac->length[0xF0]);
      run -= 16;
    }
    size = Category(coef[k]);
    const int symbol = (run << 4) | size;
    bits.Put(comp.ac->code[symbol], comp.ac->length[symbol]);
    bits.Put(static_cast<uint32_t>(coef[k] < 0 ? coef[k] - 1 : coef[k]), size);
    run = 0;
  }
  if (run > 0) bits.Put(comp.ac->code[0x00], comp.ac->length[0x00]);
}

void PutU16(std::vector<uint8_t>& out, int value) {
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
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const uint8_t* picture, int width, int height, int quality) {
  const auto lumaQuant = ScaleQuant(kLumaQuant, quality);
  const auto chromaQuant = ScaleQuant(kChromaQuant, quality);
  static const HuffmanCodes dcLuma = BuildCodes(kDcLumaBits, kDcValues);
  static const HuffmanCodes dcChroma = BuildCodes(kDcChromaBits, kDcValues);
  static const HuffmanCodes acLuma = BuildCodes(kAcLumaBits, kAcLumaValues);
  static const HuffmanCodes acChroma = BuildCodes(kAcChromaBits, kAcChromaValues);

  Component comps[3] = {{{}, &dcLuma, &acLuma}, {{}, &dcChroma, &acChroma}, {{}, &dcChroma, &acChroma}};
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      const double s = kAanScale[row] * kAanScale[col] * 8.0;
      comps[0].divisor[row * 8 + col] = static_cast<float>(1.0 / (s * lumaQuant[row * 8 + col]));
      comps[1].divisor[row * 8 + col] = static_cast<float>(1.0 / (s * chromaQuant[row * 8 + col]));
      comps[2].divisor[row * 8 + col] = comps[1].divisor[row * 8 + col];
    }
  }

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(width) * height / 2 + 1024);
  const uint8_t header[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00,
                            0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
  out.insert(out.end(), std::begin(header), std::end(header));

  out.push_back(0xFF);
  out.push_back(0xDB);
  PutU16(out, 132);
  out.push_back(0x00);
  for (int k = 0; k < 64; ++k) out.push_back(lumaQuant[kZigzag[k]]);
  out.push_back(0x01);
  for (int k = 0; k < 64; ++k) out.push_back(chromaQuant[kZigzag[k]]);

  out.push_back(0xFF);
  out.push_back(0xC0);
  PutU16(out, 17);
  out.push_back(8);
  PutU16(out, height);
  PutU16(out, width);
  out.push_back(3);
  const uint8_t frameComponents[] = {1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
  out.insert(out.end(), std::begin(frameComponents), std::end(frameComponents));

  out.push_back(0xFF);
  out.push_back(0xC4);
  PutU16(out, 418);
  PutHuffmanTable(out, 0x00, kDcLumaBits, kDcValues, 12);
  PutHuffmanTable(out, 0x10, kAcLumaBits, kAcLumaValues, 162);
  PutHuffmanTable(out, 0x01, kDcChromaBits, kDcValues, 12);
  PutHuffmanTable(out, 0x11, kAcChromaBits, kAcChromaValues, 162);

  const uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  out.insert(out.end(), std::begin(scan), std::end(scan));

  BitWriter bits(out);
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int by = 0; by < height; by += 8) {
    for (int bx = 0; bx < width; bx += 8) {
      float y[64], cb[64], cr[64];
      for (int r = 0; r < 8; ++r) {
        // Samples past the picture's edge repeat its last row and column.
        const int py = by + r < height ? by + r : height - 1;
        const uint8_t* line = picture + py * stride;
        for (int c = 0; c < 8; ++c) {
          const int px = bx + c < width ? bx + c : width - 1;
          const int B = line[px * 4], G = line[px * 4 + 1], R = line[px * 4 + 2];
          y[r * 8 + c] = static_cast<float>(((19595 * R + 38470 * G + 7471 * B) >> 16) - 128);
          cb[r * 8 + c] = static_cast<float>((-11058 * R - 21708 * G + 32768 * B) >> 16);
          cr[r * 8 + c] = static_cast<float>((32768 * R - 27438 * G - 5328 * B) >> 16);
        }
      }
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
  if (!picture || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
  const std::vector<uint8_t> bytes = EncodeJpeg(picture, width, height, quality);
  return WriteAll(path, bytes.data(), static_cast<qint64>(bytes.size()));
}

bool SaveBmpFile(const uint8_t* picture, int width, int height, const QString& path) {
  if (!picture || width <= 0 || height <= 0) return false;
  const size_t stride = static_cast<size_t>(width) * 4;
  const uint64_t pixelBytes = static_cast<uint64_t>(stride) * height;
  if (54 + pixelBytes > 0xFFFFFFFFu) return false;
  std::vector<uint8_t> out;
  out.reserve(54 + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  PutLe(out, static_cast<uint32_t>(54 + pixelBytes), 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<uint32_t>(width), 4);
  PutLe(out, static_cast<uint32_t>(height), 4);
  PutLe(out, 1, 2);
  PutLe(out, 32, 2);
  PutLe(out, 0, 4);  // no compression
  for (int i = 0; i < 5; ++i) PutLe(out, 0, 4);
  for (int row = height - 1; row >= 0; --row) {
    const uint8_t* line = picture + row * stride;
    out.insert(out.end(), line, line + stride);
  }
  return WriteAll(path, out.data(), static_cast<qint64>(out.size()));
}
