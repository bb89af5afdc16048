// The live picture path: a 20-second 704 x 480 stream at 30 pictures a
// second (libavcodec's mpeg4 encoder, a key picture a second) decoded and
// rendered by a channel decoder (decode, postprocessing at the chosen
// level, YV12 to 32-bit, scaling to the pane, captions), next to
// libavcodec's own decode plus libswscale's BGRA conversion of the same
// stream, one thread each. At the end the ratio of the figures and the
// steady memory of an open channel.
#include "../DecoderTestSupport.h"

#include "dvrlib/PictureOptions.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

constexpr BYTE kFormat = 20;  // 704 x 480
constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr int kSeconds = 20;
constexpr int kRate = 30;

struct Stream {
    std::vector<CodedPicture> pictures;
    std::vector<std::vector<BYTE>> records;
};

// Pictures of the stream; KUV_BENCH_SECONDS shortens it (smoke runs).
const Stream& TheStream()
{
    static const Stream stream = [] {
        int seconds = kSeconds;
        if (const char* text = std::getenv("KUV_BENCH_SECONDS"))
            seconds = std::max(1, std::atoi(text));
        Stream s;
        s.pictures = EncodePictures(kFormat, seconds * kRate, kRate);
        for (std::size_t n = 0; n < s.pictures.size(); ++n) {
            const int second = static_cast<int>(n) / kRate;
            s.records.push_back(MakeVideoRecord(0, s.pictures[n].key, s.pictures[n].stream, kFormat, 1,
                                                RecordTime(second / 60, second % 60)));
        }
        return s;
    }();
    return stream;
}

// Pictures a second of the last run of each benchmark, for the summary.
std::map<std::string, double>& Rates()
{
    static std::map<std::string, double> rates;
    return rates;
}

// Ours against FFmpeg's, measured in turn.
std::map<std::string, double>& Ratios()
{
    static std::map<std::string, double> ratios;
    return ratios;
}

template <typename Body>
void TimedRun(benchmark::State& state, const std::string& key, Body body)
{
    const Stream& stream = TheStream();
    double seconds = 0;
    long long pictures = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body(stream);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pictures += static_cast<long long>(stream.records.size());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
    Rates()[key] = pictures / seconds;
}

// Ours: every record decoded by a channel decoder and, with a pane, rendered
// into it with the library's default captions (date, time, title, DVR name)
// or none.
class KuvPipeline {
public:
    KuvPipeline(int level, int paneWidth, int paneHeight, bool captions)
        : m_paneWidth(paneWidth), m_paneHeight(paneHeight), m_pane(static_cast<std::size_t>(paneWidth) * paneHeight)
    {
        m_session.Open(0x0001, 0, level);
        char titles[16][16] = {"ENTRANCE"};
        m_session.SetTitles(0, "STORE 12", titles);
        m_options.postprocessLevel = static_cast<BYTE>(level);
        if (!captions)
            m_options.datePlace = m_options.timePlace = m_options.titlePlace = m_options.namePlace = 0;
        name = "KUV level " + std::to_string(level) +
               (paneWidth ? ", pane " + std::to_string(paneWidth) + "x" + std::to_string(paneHeight) : ", decode only") +
               (paneWidth && !captions ? ", no captions" : "");
    }
    void Run(const Stream& stream)
    {
        for (const std::vector<BYTE>& record : stream.records) {
            m_session.Feed(record);
            if (m_paneWidth > 0)
                m_hint = m_session.RenderChannel(0, m_paneWidth, m_paneHeight, reinterpret_cast<BYTE*>(m_pane.data()), 0, m_hint,
                                                 &m_options);
        }
        benchmark::DoNotOptimize(m_pane.data());
    }
    std::size_t Pictures() { return m_session.FrameCount(); }

    std::string name;

private:
    DecoderSession m_session;
    PictureOptions m_options;
    int m_paneWidth;
    int m_paneHeight;
    std::vector<DWORD> m_pane;
    int m_hint = -1;
};

// FFmpeg's own: libavcodec's decoder and libswscale's YUV420P to BGRA
// conversion of every picture at its size.
class FfmpegPipeline {
public:
    FfmpegPipeline()
        : m_sws(sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                               nullptr, nullptr)),
          m_picture(static_cast<std::size_t>(kWidth) * kHeight)
    {
    }
    ~FfmpegPipeline() { sws_freeContext(m_sws); }
    FfmpegPipeline(const FfmpegPipeline&) = delete;
    FfmpegPipeline& operator=(const FfmpegPipeline&) = delete;

    void Run(const Stream& stream)
    {
        BYTE* const dst[4] = {reinterpret_cast<BYTE*>(m_picture.data()), nullptr, nullptr, nullptr};
        const int dstStrides[4] = {kWidth * 4, 0, 0, 0};
        for (const CodedPicture& coded : stream.pictures) {
            if (!m_decoder.Decode(coded.stream))
                continue;
            const AVFrame* f = m_decoder.Frame();
            sws_scale(m_sws, f->data, f->linesize, 0, kHeight, dst, dstStrides);
            ++m_pictures;
        }
        benchmark::DoNotOptimize(m_picture.data());
    }
    std::size_t Pictures() const { return m_pictures; }

    static constexpr const char* kName = "FFmpeg decode + libswscale BGRA";

private:
    ReferenceDecoder m_decoder{kFormat};
    SwsContext* m_sws;
    std::vector<DWORD> m_picture;
    std::size_t m_pictures = 0;
};

void CheckAllDecoded(benchmark::State& state, std::size_t pictures, std::size_t runs)
{
    if (pictures != runs * TheStream().records.size())
        state.SkipWithError("not every picture was decoded");
}

void BM_ChannelDecoderRender(benchmark::State& state)
{
    KuvPipeline kuv(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                    state.range(3) != 0);
    TimedRun(state, kuv.name, [&](const Stream& stream) { kuv.Run(stream); });
    CheckAllDecoded(state, kuv.Pictures(), static_cast<std::size_t>(state.iterations()));
}
BENCHMARK(BM_ChannelDecoderRender)
    ->ArgNames({"level", "paneW", "paneH", "captions"})
    ->Args({0, 704, 576, 1})  // the picture at its size between bars
    ->Args({6, 704, 576, 1})  // with the library's default postprocessing
    ->Args({0, 352, 288, 1})  // a quarter pane
    ->Args({0, 704, 576, 0})  // no captions
    ->Args({0, 0, 0, 0})      // decoding alone
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FfmpegDecodeBgra(benchmark::State& state)
{
    FfmpegPipeline ffmpeg;
    TimedRun(state, FfmpegPipeline::kName, [&](const Stream& stream) { ffmpeg.Run(stream); });
    CheckAllDecoded(state, ffmpeg.Pictures(), static_cast<std::size_t>(state.iterations()));
}
BENCHMARK(BM_FfmpegDecodeBgra)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours and FFmpeg's in turn, a whole stream each, so that both see the same
// load of a shared machine; the ratio of their times is the figure.
void BM_RatioToFfmpeg(benchmark::State& state)
{
    KuvPipeline kuv(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                    state.range(3) != 0);
    FfmpegPipeline ffmpeg;
    const Stream& stream = TheStream();
    double kuvSeconds = 0;
    double ffmpegSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ffmpeg.Run(stream);
        auto middle = std::chrono::steady_clock::now();
        kuv.Run(stream);
        const auto end = std::chrono::steady_clock::now();
        ffmpegSeconds += std::chrono::duration<double>(middle - start).count();
        kuvSeconds += std::chrono::duration<double>(end - middle).count();
    }
    CheckAllDecoded(state, kuv.Pictures(), static_cast<std::size_t>(state.iterations()));
    state.counters["ratio"] = ffmpegSeconds / kuvSeconds;
    Ratios()[kuv.name] = ffmpegSeconds / kuvSeconds;
}
BENCHMARK(BM_RatioToFfmpeg)
    ->ArgNames({"level", "paneW", "paneH", "captions"})
    ->Args({0, 704, 576, 1})
    ->Args({0, 352, 288, 1})
    ->Args({0, 704, 576, 0})
    ->Args({6, 704, 576, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// libavcodec's decoder alone.
void BM_FfmpegDecode(benchmark::State& state)
{
    ReferenceDecoder decoder(kFormat);
    TimedRun(state, "FFmpeg decode only", [&](const Stream& stream) {
        for (const CodedPicture& coded : stream.pictures)
            benchmark::DoNotOptimize(decoder.Decode(coded.stream));
    });
}
BENCHMARK(BM_FfmpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap in use (small blocks and mapped large ones).
std::size_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The steady memory of open channels: a session opens 1 and then 16 live
// channels, each decodes the first pictures of the stream (libavcodec holds
// at most three) and is rendered into a 352 x 288 pane; the heap growth is
// reported per channel.
constexpr std::size_t kSteadyPictures = 10;

void BM_OpenChannelMemory(benchmark::State& state)
{
    const Stream& stream = TheStream();
    double perChannel = 0;
    double marginal = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = HeapBytes();
        std::size_t one = 0;
        {
            DecoderSession session;
            std::vector<DWORD> pane(352 * 288);
            for (int channels = 1; channels <= 16; channels *= 16) {
                session.Open(static_cast<WORD>((1u << channels) - 1), 0, 6);
                for (int channel = 0; channel < channels; ++channel) {
                    for (std::size_t n = 0; n < kSteadyPictures && n < stream.records.size(); ++n) {
                        std::vector<BYTE> record = stream.records[n];
                        reinterpret_cast<FrameHeader*>(record.data())->channel = static_cast<BYTE>(channel);
                        session.Feed(record);
                    }
                    session.RenderChannel(channel, 352, 288, reinterpret_cast<BYTE*>(pane.data()), 0, -1, nullptr);
                }
                malloc_trim(0);
                if (channels == 1)
                    one = HeapBytes();
            }
            const std::size_t all = HeapBytes();
            perChannel = (static_cast<double>(all) - static_cast<double>(before)) / 16;
            marginal = (static_cast<double>(all) - static_cast<double>(one)) / 15;
        }
    }
    state.counters["bytes_per_channel"] = perChannel;
    state.counters["bytes_per_further_channel"] = marginal;
    Rates()["memory per channel"] = perChannel;
    Rates()["memory per further channel"] = marginal;
}
BENCHMARK(BM_OpenChannelMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Ours against FFmpeg's own decode and conversion.
    const auto& rates = Rates();
    const auto ffmpeg = rates.find(FfmpegPipeline::kName);
    for (const auto& [name, rate] : rates) {
        if (name.rfind("memory", 0) == 0)
            std::printf("%-50s %10.0f bytes\n", name.c_str(), rate);
        else if (ffmpeg != rates.end() && ffmpeg->second > 0)
            std::printf("%-50s %8.1f pictures/s  %.2f x FFmpeg\n", name.c_str(), rate, rate / ffmpeg->second);
    }
    for (const auto& [name, ratio] : Ratios())
        std::printf("%-50s %.2f x FFmpeg, measured in turn\n", name.c_str(), ratio);
    return 0;
}
