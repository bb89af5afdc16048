// YV12 -> 32-bit conversion of one 704 x 480 picture: ours next to
// libswscale's own YUV420P -> BGRA conversion of the same picture. Also the
// cost of an on-screen text whose content changes (the clock, every second).
#include "dvrlib/CFrameImageProcessor.h"
#include "dvrlib/ColorConversion.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdint>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 480;

struct Picture
{
    std::vector<BYTE> y, u, v, bgra;
    Picture()
        : y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4), bgra(kWidth * kHeight * 4)
    {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> d(16, 235);
        for (auto* plane : {&y, &u, &v})
            for (BYTE& b : *plane)
                b = static_cast<BYTE>(d(rng));
    }
};

void SetCounters(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 3 / 2);
}

void ConvertLoop(benchmark::State& state, Picture& p)
{
    for (auto _ : state) {
        // As the decoder renders: planes from their last row, negative strides.
        Yv12ToBgra(p.y.data() + (kHeight - 1) * kWidth, p.u.data() + (kHeight / 2 - 1) * (kWidth / 2),
                   p.v.data() + (kHeight / 2 - 1) * (kWidth / 2), kWidth, kHeight, -kWidth, -kWidth / 2,
                   p.bgra.data(), kWidth * 4);
        benchmark::DoNotOptimize(p.bgra.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state);
}

// The form Yv12ToBgraInit() picks for this processor.
void BM_Yv12ToBgra(benchmark::State& state)
{
    Picture p;
    Yv12ToBgraInit();
    ConvertLoop(state, p);
}
BENCHMARK(BM_Yv12ToBgra);

// Each form on its own (skipped when the processor lacks it).
template <Yv12ToBgraForm Form>
void BM_Yv12ToBgraForm(benchmark::State& state)
{
    Picture p;
    const Yv12ToBgraForm chosen = GetYv12ToBgraForm();
    if (!SelectYv12ToBgraForm(Form)) {
        state.SkipWithError("not available on this processor");
        return;
    }
    ConvertLoop(state, p);
    SelectYv12ToBgraForm(chosen);
}
BENCHMARK_TEMPLATE(BM_Yv12ToBgraForm, Yv12ToBgraForm::Plain);
BENCHMARK_TEMPLATE(BM_Yv12ToBgraForm, Yv12ToBgraForm::Sse2);
BENCHMARK_TEMPLATE(BM_Yv12ToBgraForm, Yv12ToBgraForm::Avx2);
BENCHMARK_TEMPLATE(BM_Yv12ToBgraForm, Yv12ToBgraForm::Avx512);

void BM_SwscaleYv12ToBgra(benchmark::State& state)
{
    Picture p;
    SwsContext* ctx = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGRA,
                                     SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!ctx) {
        state.SkipWithError("sws_getContext failed");
        return;
    }
    const std::uint8_t* src[3] = {p.y.data(), p.u.data(), p.v.data()};
    const int srcStride[3] = {kWidth, kWidth / 2, kWidth / 2};
    std::uint8_t* dst[1] = {p.bgra.data()};
    const int dstStride[1] = {kWidth * 4};
    for (auto _ : state) {
        sws_scale(ctx, src, srcStride, 0, kHeight, dst, dstStride);
        benchmark::DoNotOptimize(p.bgra.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state);
    sws_freeContext(ctx);
}
BENCHMARK(BM_SwscaleYv12ToBgra);

// The clock text of a 704 x 480 pane (font height 23): rebuilt from the font
// outlines each time, then blended; and blended again unchanged.
void BM_OsdClockText(benchmark::State& state)
{
    const bool changing = state.range(0) != 0;
    CFrameImageProcessor processor;
    std::vector<DWORD> picture(kWidth * kHeight, 0xFF000000);
    int second = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("12:34:%1").arg(changing ? second++ % 60 : 0, 2, 10, QLatin1Char('0'));
        processor.DrawTextBgra(reinterpret_cast<BYTE*>(picture.data()), kWidth, kHeight, 600, 450, text,
                               QStringLiteral("Microsoft Sans Serif"), 23, 0xFFFFFFFF, 0x8F000000, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OsdClockText)->Arg(1)->Arg(0)->ArgName("changing");

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
