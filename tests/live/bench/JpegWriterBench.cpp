// Encoding one 704 x 480 snapshot: our JPEG writer next to libjpeg-turbo with
// the same quantisation tables and sampling (no chroma subsampling), in
// memory. Our quality 50 scales the standard tables by 50 %, which is
// libjpeg's quality 75.
#include "live/SnapshotFiles.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr int kQuality = 50;
constexpr int kLibjpegQuality = 75;

// Gradients with noise and a few flat boxes: a camera picture's mix of
// smooth and busy blocks.
const std::vector<uint8_t>& Picture()
{
    static const std::vector<uint8_t> picture = [] {
        // Four bytes a pixel, so the picture is 704 × 480 × 4 = 1,351,680 bytes; the libjpeg run
        // reads the same layout as BGRX.
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 4);
        // A fixed seed makes every run encode the same noise, so sizes and times compare across
        // runs.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* px = &p[(size_t(y) * kWidth + x) * 4];
                // The 8 × 8 grid of 88 × 60 cells is flat on every fifth diagonal: cell (0,0) is a
                // box, and so is cell (1,4), since 1 + 4 = 5.
                const bool box = (x / 88 + y / 60) % 5 == 0;
                const int base[3] = {x * 255 / kWidth, y * 255 / kHeight, (x + y) * 255 / (kWidth + kHeight)};
                for (int c = 0; c < 3; ++c)
                    px[c] = uint8_t(box ? 200 : std::clamp(base[c] + noise(rng), 0, 255));
                // The fourth byte is padding; the X of JCS_EXT_BGRX tells libjpeg to skip it.
                px[3] = 0;
            }
        return p;
    }();
    return picture;
}

void OurWriter(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        const auto out = EncodeJpeg(Picture().data(), kWidth, kHeight, kQuality);
        bytes = out.size();
        // Keeps the encode from being optimised away, since its result is otherwise only sized.
        benchmark::DoNotOptimize(out.data());
    }
    // Reports the size of the last iteration's output; every iteration encodes the same picture.
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OurWriter)->Unit(benchmark::kMillisecond);

void LibjpegTurbo(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &out, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&cinfo);
        // TRUE limits the scaled table entries to baseline JPEG's range of 1 to 255.
        jpeg_set_quality(&cinfo, kLibjpegQuality, TRUE);
        // jpeg_set_defaults samples luma 2 × 2, so setting every component to 1 × 1 removes the
        // chroma subsampling.
        for (int c = 0; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
        cinfo.dct_method = state.range(0) ? JDCT_FLOAT : JDCT_ISLOW;
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(&Picture()[size_t(cinfo.next_scanline) * kWidth * 4]);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        bytes = size;
        benchmark::DoNotOptimize(out);
        // jpeg_mem_dest allocated this buffer with malloc because out started null, so it is freed
        // on each iteration.
        std::free(out);
    }
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations());
}
// 0: libjpeg-turbo's default integer DCT; 1: its floating-point DCT.
BENCHMARK(LibjpegTurbo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
