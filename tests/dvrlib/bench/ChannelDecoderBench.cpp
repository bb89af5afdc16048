// The live picture path: a stream decoded and rendered by a channel decoder
// (decode, postprocessing at the chosen level, YV12 to 32-bit, scaling to
// the pane, captions), next to libavcodec's own decode plus libswscale's
// BGRA conversion of the same stream, one thread each. The stream is a
// 20-second 704 x 480 one at 30 pictures a second (libavcodec's mpeg4
// encoder, a key picture a second), or the MPEG-4 Part 2 elementary stream
// of a file:
//
//   kuv_bench_decoder [--stream=FILE] [benchmark options]
//
// The file's pictures must have the size of a picture format (704 x 480,
// 352 x 240, 704 x 576, ...). Some cases feed the stream to 16 channels at
// once, as a DVR's cameras reach the live view (and FFmpeg's side then has
// 16 decoders too). At the end, for each case run in turn with FFmpeg's, the
// median time per picture of both and the median ratio, and the steady
// memory of an open channel.
#include "../DecoderTestSupport.h"

#include "dvrlib/PictureOptions.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

constexpr BYTE kEncodedFormat = 20;  // 704 x 480
constexpr int kSeconds = 20;
constexpr int kRate = 30;

struct Stream {
    BYTE format = 0;
    int width = 0;
    int height = 0;
    std::vector<CodedPicture> pictures;
    std::vector<std::vector<BYTE>> records;
    std::size_t shown = 0;  // pictures from the first key picture on
    std::string error;      // why there is no stream
};

// The file named by --stream=, empty for the encoded stream.
std::string& StreamFile()
{
    static std::string file;
    return file;
}

// The pictures of an MPEG-4 Part 2 elementary stream, split by libavcodec's
// parser (stream headers stay with the picture that follows them). A key
// picture is one whose first picture header codes an intra picture.
std::vector<CodedPicture> ReadStreamFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<CodedPicture> pictures;
    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_MPEG4);
    AVCodecContext* context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MPEG4));
    const auto take = [&](const BYTE* data, int size) {
        CodedPicture picture;
        picture.stream.assign(data, data + size);
        static constexpr BYTE kPictureStart[] = {0x00, 0x00, 0x01, 0xB6};
        const auto header = std::search(picture.stream.begin(), picture.stream.end(), std::begin(kPictureStart), std::end(kPictureStart));
        if (header + 4 < picture.stream.end())
            picture.key = (header[4] >> 6) == 0;
        pictures.push_back(std::move(picture));
    };
    const BYTE* data = bytes.data();
    int left = static_cast<int>(bytes.size());
    while (parser && context && left > 0) {
        BYTE* out = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(parser, context, &out, &outSize, data, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used <= 0)
            break;
        data += used;
        left -= used;
        if (outSize > 0)
            take(out, outSize);
    }
    BYTE* out = nullptr;
    int outSize = 0;
    if (parser && context && av_parser_parse2(parser, context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0) >= 0 &&
        outSize > 0)
        take(out, outSize);
    av_parser_close(parser);
    avcodec_free_context(&context);
    return pictures;
}

// The picture format of a picture size, 0 for none.
BYTE FormatOfSize(int width, int height)
{
    for (int code = 1; code < 256; ++code) {
        int w = 0, h = 0;
        if (CChannelDecoder::FormatSize(static_cast<BYTE>(code), &w, &h, nullptr) && w == width && h == height)
            return static_cast<BYTE>(code);
    }
    return 0;
}

Stream LoadStream()
{
    Stream s;
    if (StreamFile().empty()) {
        // KUV_BENCH_SECONDS shortens the encoded stream (smoke runs).
        int seconds = kSeconds;
        if (const char* text = std::getenv("KUV_BENCH_SECONDS"))
            seconds = std::max(1, std::atoi(text));
        s.format = kEncodedFormat;
        s.pictures = EncodePictures(kEncodedFormat, seconds * kRate, kRate);
    } else {
        s.pictures = ReadStreamFile(StreamFile());
        // The size of the stream's first decoded picture gives the format.
        ReferenceDecoder probe(kEncodedFormat);
        for (const CodedPicture& picture : s.pictures) {
            if (probe.Decode(picture.stream)) {
                s.format = FormatOfSize(probe.Frame()->width, probe.Frame()->height);
                if (!s.format)
                    s.error = "no picture format has the size " + std::to_string(probe.Frame()->width) + " x " +
                              std::to_string(probe.Frame()->height);
                break;
            }
        }
        if (!s.format && s.error.empty())
            s.error = "no picture decoded from " + StreamFile();
    }
    const auto firstKey = std::find_if(s.pictures.begin(), s.pictures.end(), [](const CodedPicture& p) { return p.key; });
    s.shown = static_cast<std::size_t>(s.pictures.end() - firstKey);
    if (s.error.empty() && s.shown == 0)
        s.error = "no key picture";
    if (!s.error.empty())
        return s;
    CChannelDecoder::FormatSize(s.format, &s.width, &s.height, nullptr);
    // A record carries 65,535 words at the most.
    constexpr std::size_t kMaxStreamBytes = 4 * 0xFFFF;
    for (std::size_t n = 0; n < s.pictures.size(); ++n) {
        if (s.pictures[n].stream.size() > kMaxStreamBytes) {
            s.error = "picture " + std::to_string(n) + " is too large for a frame record";
            return s;
        }
        const int second = static_cast<int>(n) / kRate;
        s.records.push_back(MakeVideoRecord(0, s.pictures[n].key, s.pictures[n].stream, s.format, 1,
                                            RecordTime(second / 60 % 60, second % 60)));
    }
    return s;
}

const Stream& TheStream()
{
    static const Stream stream = LoadStream();
    return stream;
}

// The cases measured in turn with FFmpeg's: median time per picture of
// ours and FFmpeg's, and the median of the runs' ratios (ours / FFmpeg's).
struct TurnFigures {
    double kuvMs = 0;
    double ffmpegMs = 0;
    double ratio = 0;
    int runs = 0;
};

std::map<std::string, TurnFigures>& Turns()
{
    static std::map<std::string, TurnFigures> turns;
    return turns;
}

// The steady memory of an open channel, for the summary.
std::map<std::string, double>& Memory()
{
    static std::map<std::string, double> memory;
    return memory;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Body>
void TimedRun(benchmark::State& state, Body body)
{
    const Stream& stream = TheStream();
    long long pictures = 0;
    for (auto _ : state) {
        body(stream);
        pictures += static_cast<long long>(stream.records.size());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}

// Ours: every record decoded by a channel decoder and, with a pane, rendered
// into it with the library's default captions (date, time, title, DVR name)
// or none. With several channels (as a DVR's cameras in the live view)
// every record goes to each channel's decoder in turn and is rendered into
// that channel's pane.
class KuvPipeline {
public:
    KuvPipeline(int level, int paneWidth, int paneHeight, bool captions, int channels = 1)
        : m_paneWidth(paneWidth), m_paneHeight(paneHeight), m_channels(std::clamp(channels, 1, CDvrSession::kChannels)),
          m_panes(static_cast<std::size_t>(m_channels) * paneWidth * paneHeight), m_hints(static_cast<std::size_t>(m_channels), -1)
    {
        m_session.Open(static_cast<WORD>((1u << m_channels) - 1), 0, level);
        char titles[16][16] = {"ENTRANCE"};
        m_session.SetTitles(0, "STORE 12", titles);
        m_options.postprocessLevel = static_cast<BYTE>(level);
        if (!captions)
            m_options.datePlace = m_options.timePlace = m_options.titlePlace = m_options.namePlace = 0;
        name = "KUV level " + std::to_string(level) +
               (paneWidth ? ", pane " + std::to_string(paneWidth) + "x" + std::to_string(paneHeight) : ", decode only") +
               (paneWidth && !captions ? ", no captions" : "") +
               (m_channels > 1 ? ", " + std::to_string(m_channels) + " channels" : "");
    }
    void Run(const Stream& stream)
    {
        const std::size_t paneSize = static_cast<std::size_t>(m_paneWidth) * m_paneHeight;
        for (const std::vector<BYTE>& record : stream.records) {
            for (int c = 0; c < m_channels; ++c) {
                m_record = record;
                reinterpret_cast<FrameHeader*>(m_record.data())->channel = static_cast<BYTE>(c);
                m_session.Feed(m_record);
                if (m_paneWidth > 0)
                    m_hints[c] = m_session.RenderChannel(c, m_paneWidth, m_paneHeight, reinterpret_cast<BYTE*>(&m_panes[c * paneSize]), 0,
                                                         m_hints[c], &m_options);
            }
        }
        benchmark::DoNotOptimize(m_panes.data());
    }
    int Channels() const { return m_channels; }
    std::size_t Pictures() { return m_session.FrameCount(); }

    std::string name;

private:
    DecoderSession m_session;
    PictureOptions m_options;
    int m_paneWidth;
    int m_paneHeight;
    int m_channels;
    std::vector<DWORD> m_panes;
    std::vector<int> m_hints;
    std::vector<BYTE> m_record;
};

// FFmpeg's own: libavcodec's decoder and libswscale's YUV420P to BGRA
// conversion of every picture at its size; with several channels, a decoder
// each, every picture going to each of them in turn.
class FfmpegPipeline {
public:
    explicit FfmpegPipeline(const Stream& stream, int channels = 1)
        : m_width(stream.width), m_height(stream.height),
          m_sws(sws_getContext(m_width, m_height, AV_PIX_FMT_YUV420P, m_width, m_height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                               nullptr, nullptr)),
          m_picture(static_cast<std::size_t>(m_width) * m_height)
    {
        for (int c = 0; c < channels; ++c)
            m_decoders.push_back(std::make_unique<ReferenceDecoder>(stream.format));
    }
    ~FfmpegPipeline() { sws_freeContext(m_sws); }
    FfmpegPipeline(const FfmpegPipeline&) = delete;
    FfmpegPipeline& operator=(const FfmpegPipeline&) = delete;

    void Run(const Stream& stream)
    {
        BYTE* const dst[4] = {reinterpret_cast<BYTE*>(m_picture.data()), nullptr, nullptr, nullptr};
        const int dstStrides[4] = {m_width * 4, 0, 0, 0};
        for (const CodedPicture& coded : stream.pictures) {
            for (const auto& decoder : m_decoders) {
                if (!decoder->Decode(coded.stream))
                    continue;
                const AVFrame* f = decoder->Frame();
                sws_scale(m_sws, f->data, f->linesize, 0, m_height, dst, dstStrides);
                ++m_pictures;
            }
        }
        benchmark::DoNotOptimize(m_picture.data());
    }
    std::size_t Pictures() const { return m_pictures; }

    static constexpr const char* kName = "FFmpeg decode + libswscale BGRA";

private:
    std::vector<std::unique_ptr<ReferenceDecoder>> m_decoders;
    int m_width;
    int m_height;
    SwsContext* m_sws;
    std::vector<DWORD> m_picture;
    std::size_t m_pictures = 0;
};

// False (and the benchmark skipped) without a stream.
bool HaveStream(benchmark::State& state)
{
    if (!TheStream().error.empty()) {
        state.SkipWithError(TheStream().error.c_str());
        return false;
    }
    return true;
}

// Every picture from the first key picture on gives a picture (a channel
// decoder drops those before it; FFmpeg's may show some of them).
void CheckAllDecoded(benchmark::State& state, std::size_t pictures, std::size_t runs, bool exact = true)
{
    const std::size_t wanted = runs * TheStream().shown;
    if (exact ? pictures != wanted : pictures < wanted)
        state.SkipWithError("not every picture was decoded");
}

void BM_ChannelDecoderRender(benchmark::State& state)
{
    if (!HaveStream(state))
        return;
    KuvPipeline kuv(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                    state.range(3) != 0);
    TimedRun(state, [&](const Stream& stream) { kuv.Run(stream); });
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
    if (!HaveStream(state))
        return;
    FfmpegPipeline ffmpeg(TheStream());
    TimedRun(state, [&](const Stream& stream) { ffmpeg.Run(stream); });
    CheckAllDecoded(state, ffmpeg.Pictures(), static_cast<std::size_t>(state.iterations()), false);
}
BENCHMARK(BM_FfmpegDecodeBgra)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours and FFmpeg's in turn, a whole stream each, the order changing every
// run, so that both see the same load of a shared machine; the median of
// the runs is the figure.
void BM_RatioToFfmpeg(benchmark::State& state)
{
    if (!HaveStream(state))
        return;
    KuvPipeline kuv(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                    state.range(3) != 0, static_cast<int>(state.range(4)));
    const Stream& stream = TheStream();
    FfmpegPipeline ffmpeg(stream, kuv.Channels());
    using Clock = std::chrono::steady_clock;
    const auto timed = [](auto&& run) {
        const auto start = Clock::now();
        run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> kuvSeconds, ffmpegSeconds, ratios;
    for (auto _ : state) {
        const bool ffmpegFirst = kuvSeconds.size() % 2 == 0;
        double f = ffmpegFirst ? timed([&] { ffmpeg.Run(stream); }) : 0;
        const double k = timed([&] { kuv.Run(stream); });
        if (!ffmpegFirst)
            f = timed([&] { ffmpeg.Run(stream); });
        kuvSeconds.push_back(k);
        ffmpegSeconds.push_back(f);
        ratios.push_back(k / f);
    }
    CheckAllDecoded(state, kuv.Pictures(), static_cast<std::size_t>(state.iterations() * kuv.Channels()));
    const double perPicture = 1000.0 / static_cast<double>(stream.records.size() * kuv.Channels());
    TurnFigures figures{Median(kuvSeconds) * perPicture, Median(ffmpegSeconds) * perPicture, Median(ratios),
                        static_cast<int>(ratios.size())};
    state.counters["kuv_ms"] = figures.kuvMs;
    state.counters["ffmpeg_ms"] = figures.ffmpegMs;
    state.counters["ratio"] = figures.ratio;
    Turns()[kuv.name] = figures;
}
BENCHMARK(BM_RatioToFfmpeg)
    ->ArgNames({"level", "paneW", "paneH", "captions", "channels"})
    ->Args({0, 176, 144, 1, 1})  // the 16-pane split
    ->Args({3, 176, 144, 1, 1})  // with the program's default postprocessing
    ->Args({0, 352, 288, 1, 1})
    ->Args({3, 352, 288, 1, 1})
    ->Args({0, 704, 576, 1, 1})
    ->Args({3, 704, 576, 1, 1})
    ->Args({6, 704, 576, 1, 1})
    ->Args({0, 704, 576, 0, 1})
    ->Args({0, 0, 0, 0, 1})  // decoding alone, and with postprocessing
    ->Args({3, 0, 0, 0, 1})
    ->Args({0, 176, 144, 1, 16})  // a DVR's 16 cameras in the 16-pane split
    ->Args({3, 176, 144, 1, 16})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// libavcodec's decoder alone.
void BM_FfmpegDecode(benchmark::State& state)
{
    if (!HaveStream(state))
        return;
    ReferenceDecoder decoder(TheStream().format);
    TimedRun(state, [&](const Stream& stream) {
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
    if (!HaveStream(state))
        return;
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
    Memory()["memory per channel"] = perChannel;
    Memory()["memory per further channel"] = marginal;
}
BENCHMARK(BM_OpenChannelMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Our own option first; the rest is Google Benchmark's.
    std::vector<char*> args;
    for (int n = 0; n < argc; ++n) {
        if (n > 0 && std::strncmp(argv[n], "--stream=", 9) == 0)
            StreamFile() = argv[n] + 9;
        else
            args.push_back(argv[n]);
    }
    int count = static_cast<int>(args.size());
    QGuiApplication app(count, args.data());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    const Stream& stream = TheStream();
    if (!stream.error.empty()) {
        std::fprintf(stderr, "kuv_bench_decoder: %s\n", stream.error.c_str());
        return 1;
    }
    std::printf("stream: %s, %zu pictures of %d x %d\n", StreamFile().empty() ? "encoded" : StreamFile().c_str(),
                stream.pictures.size(), stream.width, stream.height);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Ours against FFmpeg's own decode and conversion, run in turn.
    for (const auto& [name, t] : Turns())
        std::printf("%-44s %.3f ms per picture, FFmpeg %.3f ms: %.2f x FFmpeg's time (median of %d runs in turn)\n",
                    name.c_str(), t.kuvMs, t.ffmpegMs, t.ratio, t.runs);
    for (const auto& [name, bytes] : Memory())
        std::printf("%-44s %10.0f bytes\n", name.c_str(), bytes);
    return 0;
}
