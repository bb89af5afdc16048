/*
 * Checks the JPEG and BMP writers byte by byte against the layouts of those formats. It decodes
 * their output with libjpeg and Qt and requires a PSNR of at least 35 dB against the source. It
 * also drives the writers into failures: a missing folder, a folder in the file's place, a full
 * disk and zero width. Test pictures are 32-bit BGRX rows. The full disk comes from lowering this
 * process's file size limit for one block, after which the old limit and SIGXFSZ handling are put
 * back.
 */
#include "live/SnapshotFiles.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <cstdio>

namespace {

// A smooth gradient with sharp-edged shapes, 32-bit BGRX rows top to bottom.
std::vector<uint8_t> TestPicture(int width, int height) {
  // Blue stays within 64..192 because |x - y| is always less than width + height. The bright
  // rectangle and the dark blue disk of radius 60, centred at three quarters of the width, add
  // sharp edges beside the smooth gradient.
  std::vector<uint8_t> pic(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pic[(static_cast<size_t>(y) * width + x) * 4];
      int r = x * 255 / width, g = y * 255 / height, b = 128 + (x - y) * 64 / (width + height);
      if (x > width / 4 && x < width / 2 && y > height / 3 && y < height / 2) r = g = b = 240;
      if ((x - width * 3 / 4) * (x - width * 3 / 4) + (y - height / 2) * (y - height / 2) < 60 * 60) {
        r = 20, g = 40, b = 200;
      }
      p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r), p[3] = 0;
    }
  }
  return pic;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// mgr must stay the first member, so that the error manager pointer libjpeg hands back can be cast
// to JpegError to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// Decodes with libjpeg into RGB rows; empty on any decoder error.
std::vector<uint8_t> DecodeWithLibjpeg(const QByteArray& bytes, int& width, int& height) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  // libjpeg's default error_exit ends the process. This one jumps back to the setjmp below, which
  // destroys the decompressor and returns an empty vector. The lambda captures nothing, so it
  // converts to the plain function pointer libjpeg expects.
  err.mgr.error_exit = [](j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); };
  std::vector<uint8_t> rgb;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return {};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  rgb.resize(static_cast<size_t>(width) * height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(cinfo.output_scanline) * width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  // Warnings do not reach error_exit, so their count is read here, before the decompressor is
  // destroyed.
  const bool warned = err.mgr.num_warnings != 0;
  jpeg_destroy_decompress(&cinfo);
  EXPECT_FALSE(warned) << "libjpeg reported warnings";
  return rgb;
}

double Psnr(const std::vector<uint8_t>& bgrx, const std::vector<uint8_t>& rgb, size_t pixels) {
  double sum = 0;
  for (size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      // Source pixels are B, G, R, X, so colour c of the RGB output (0 red, 2 blue) sits at byte 2
      // - c of the BGRX pixel.
      const double d = double(bgrx[i * 4 + 2 - c]) - double(rgb[i * 3 + c]);
      sum += d * d;
    }
  }
  const double mse = sum / double(pixels * 3);
  // An MSE of 0 has no finite logarithm, so a perfect match is reported as 99 dB. For example, an
  // MSE of 20 gives 10 * log10(65025 / 20), about 35.1 dB, just over the threshold used below.
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

uint16_t Be16(const QByteArray& b, int at) {
  return static_cast<uint16_t>((uint8_t(b[at]) << 8) | uint8_t(b[at + 1]));
}

uint32_t Le32(const QByteArray& b, int at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// Limits the size of files this process writes, as a full disk would: writes
// past the limit fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered and the hard limit is kept, so the destructor may raise it
  // back. SIGXFSZ is ignored before the lower limit takes effect.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace

TEST(SnapshotFiles, JpegHeaderMarkersAndTablesAtQuality50) {
  const auto pic = TestPicture(100, 50);
  const auto out = EncodeJpeg(pic.data(), 100, 50, 50);
  const QByteArray b(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
  const QByteArray jfif("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  EXPECT_EQ(b.left(20), jfif);
  // DQT: length 132, table 0 then table 1, zigzag order.
  EXPECT_EQ(Be16(b, 20), 0xFFDB);
  // The length counts its own two bytes and, for each of two tables, one id byte and 64 entries: 2
  // + 2 * 65 = 132. Table 0's id is at 24 with entries at 25..88, and table 1's id is at 89.
  EXPECT_EQ(Be16(b, 22), 132);
  EXPECT_EQ(uint8_t(b[24]), 0x00);
  EXPECT_EQ(uint8_t(b[25]), 8);    // 16 at quality 50
  EXPECT_EQ(uint8_t(b[26]), 6);    // 11 -> (550 + 50) / 100
  EXPECT_EQ(uint8_t(b[27]), 6);    // 12, the second zigzag entry down
  EXPECT_EQ(uint8_t(b[25 + 63]), 50);  // 99
  EXPECT_EQ(uint8_t(b[89]), 0x01);
  EXPECT_EQ(uint8_t(b[90]), 9);    // 17
  EXPECT_EQ(uint8_t(b[90 + 63]), 50);
  // SOF0 with height 50 and width 100, three 1x1 components.
  const int sof = 154;
  const QByteArray sof0("\xFF\xC0\x00\x11\x08\x00\x32\x00\x64\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 19);
  EXPECT_EQ(b.mid(sof, 19), sof0);
  const int dht = sof + 19;
  EXPECT_EQ(Be16(b, dht), 0xFFC4);
  // One segment holds four Huffman tables. Each DC table is 1 id byte + 16 counts + 12 symbols
  // (29) and each AC table is 1 + 16 + 162 (179), so 2 + 29 + 179 + 29 + 179 = 418. The ids 0x00,
  // 0x10, 0x01 and 0x11 fall at those offsets.
  EXPECT_EQ(Be16(b, dht + 2), 418);
  EXPECT_EQ(uint8_t(b[dht + 4]), 0x00);
  EXPECT_EQ(uint8_t(b[dht + 4 + 29]), 0x10);
  EXPECT_EQ(uint8_t(b[dht + 4 + 29 + 179]), 0x01);
  EXPECT_EQ(uint8_t(b[dht + 4 + 29 + 179 + 29]), 0x11);
  // A segment length excludes its marker, so the scan header starts two bytes plus 418 past the
  // DHT marker.
  const int sos = dht + 2 + 418;
  const QByteArray sosBytes("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
  EXPECT_EQ(b.mid(sos, 14), sosBytes);
  EXPECT_EQ(b.right(2), QByteArray("\xFF\xD9", 2));
}

TEST(SnapshotFiles, JpegScanEndingOnAByteBoundaryGetsAStuffedFillByte) {
  // A flat grey block codes as DC category 0 (2 bits) and EOB (4 bits) for
  // Y, then 2 + 2 bits for each chroma block: 14 bits. Four such blocks end
  // exactly on the seventh byte.
  std::vector<uint8_t> grey(32 * 8 * 4, 128);
  // 32 by 8 pixels is four 8x8 blocks per component, and 128 level-shifts to 0, so every DC
  // difference is 0. 4 * 14 = 56 bits fills exactly 7 bytes. The expected tail is a 0xFF fill
  // byte, its 0x00 stuffing, then the end-of-image marker.
  const auto out = EncodeJpeg(grey.data(), 32, 8, 50);
  ASSERT_GE(out.size(), 4u);
  const std::vector<uint8_t> tail(out.end() - 4, out.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0xFF, 0x00, 0xFF, 0xD9}));
}

TEST(SnapshotFiles, JpegDecodesWithLibjpegAndQtAtQuality50) {
  QTemporaryDir dir;
  struct Size { int w, h; };
  for (const Size s : {Size{705, 481}, Size{1, 1}, Size{9, 17}, Size{704, 480}}) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    const auto pic = TestPicture(s.w, s.h);
    const QString path = dir.filePath(QString("p%1x%2.jpg").arg(s.w).arg(s.h));
    ASSERT_TRUE(SaveJpegFile(pic.data(), s.w, s.h, path, 50));
    const QByteArray bytes = ReadAll(path);
    int w = 0, h = 0;
    const auto rgb = DecodeWithLibjpeg(bytes, w, h);
    ASSERT_EQ(w, s.w);
    ASSERT_EQ(h, s.h);
    const size_t pixels = size_t(w) * size_t(h);
    EXPECT_GE(Psnr(pic, rgb, pixels), 35.0);

    QImage image;
    ASSERT_TRUE(image.load(path, "JPG"));
    ASSERT_EQ(image.size(), QSize(s.w, s.h));
    const QImage qrgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> fromQt(pixels * 3);
    // Copied row by row because QImage scanlines can be padded past w * 3 bytes.
    for (int y = 0; y < h; ++y) std::memcpy(&fromQt[size_t(y) * w * 3], qrgb.constScanLine(y), size_t(w) * 3);
    EXPECT_GE(Psnr(pic, fromQt, pixels), 35.0);
  }
}

TEST(SnapshotFiles, BmpBytesAndLoadsInQt) {
  QTemporaryDir dir;
  const int w = 3, h = 2;
  std::vector<uint8_t> pic(w * h * 4);
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = static_cast<uint8_t>(i * 7);
  const QString path = dir.filePath("s.bmp");
  ASSERT_TRUE(SaveBmpFile(pic.data(), w, h, path));
  const QByteArray b = ReadAll(path);
  // 54 header bytes, a 14-byte file header and a 40-byte info header, then 4 bytes per pixel with
  // no row padding.
  ASSERT_EQ(b.size(), 54 + w * h * 4);
  EXPECT_EQ(b.left(2), QByteArray("BM"));
  EXPECT_EQ(Le32(b, 2), uint32_t(54 + w * h * 4));
  EXPECT_EQ(Le32(b, 6), 0u);
  EXPECT_EQ(Le32(b, 10), 54u);
  EXPECT_EQ(Le32(b, 14), 40u);
  EXPECT_EQ(Le32(b, 18), uint32_t(w));
  EXPECT_EQ(Le32(b, 22), uint32_t(h));
  // Planes (1) in the low 16 bits and bits per pixel (32) in the high 16. The six zero words after
  // it close the 40-byte header.
  EXPECT_EQ(Le32(b, 26), 1u | (32u << 16));
  for (int at = 30; at < 54; at += 4) EXPECT_EQ(Le32(b, at), 0u) << at;
  // Bottom-up: the file's first row is the picture's last; the fourth byte
  // of every pixel is 0xFF whatever the picture held there (opaque).
  auto opaque = [&](int row) {
    QByteArray bytes(reinterpret_cast<const char*>(&pic[size_t(row) * w * 4]), w * 4);
    for (int x = 3; x < w * 4; x += 4) bytes[x] = char(0xFF);
    return bytes;
  };
  EXPECT_EQ(b.mid(54, w * 4), opaque(1));
  EXPECT_EQ(b.mid(54 + w * 4, w * 4), opaque(0));

  QImage image;
  ASSERT_TRUE(image.load(path, "BMP"));
  ASSERT_EQ(image.size(), QSize(w, h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &pic[size_t(y * w + x) * 4];
      EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
    }
  }
}

TEST(SnapshotFiles, WriteFailuresReportFalseAndLeaveNoFile) {
  const auto pic = TestPicture(64, 64);
  QTemporaryDir dir;
  const QString missing = dir.filePath("no/such/folder/s");
  EXPECT_FALSE(SaveJpegFile(pic.data(), 64, 64, missing + ".jpg", 50));
  EXPECT_FALSE(SaveBmpFile(pic.data(), 64, 64, missing + ".bmp"));
  EXPECT_FALSE(QFileInfo::exists(missing + ".jpg"));
  // A folder in the way of the file.
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.jpg"));
  EXPECT_FALSE(SaveJpegFile(pic.data(), 64, 64, dir.filePath("taken.jpg"), 50));
  EXPECT_TRUE(QFileInfo(dir.filePath("taken.jpg")).isDir());
  // A full disk, made by a file size limit: the write fails part way and no
  // partial file is left, nor is an older file of that name lost.
  const QString older = dir.filePath("older.bmp");
  // Written before the limit: 54 + 4 * 4 * 4 = 118 bytes, whose contents must survive the failed
  // overwrite below.
  ASSERT_TRUE(SaveBmpFile(pic.data(), 4, 4, older));
  const QByteArray olderBytes = ReadAll(older);
  {
    // 200 bytes is below every file attempted in this block; a 64x64 BMP alone needs 54 + 16384
    // bytes.
    FileSizeLimit limit(200);
    EXPECT_FALSE(SaveJpegFile(pic.data(), 64, 64, dir.filePath("full.jpg"), 50));
    EXPECT_FALSE(SaveBmpFile(pic.data(), 64, 64, dir.filePath("full.bmp")));
    EXPECT_FALSE(SaveBmpFile(pic.data(), 64, 64, older));
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("full.jpg")));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("full.bmp")));
  EXPECT_EQ(ReadAll(older), olderBytes);
  // No temporary or partial file of any name may remain beside the older one.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"older.bmp"});
  EXPECT_FALSE(SaveJpegFile(pic.data(), 0, 64, dir.filePath("empty.jpg"), 50));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("empty.jpg")));
}
