// The audio path below the session: the two ADPCM decoders (the DVR's own
// against hand-computed codes, IMA against FFmpeg's decoder), the
// retiming, the volume and threshold tables, and what the player writes
// to its output for each record.
#include "FakeAudioOutput.h"

#include "dvrlib/CAudioPlayer.h"
#include "dvrlib/ImaAdpcm.h"
#include "dvrlib/OkiAdpcm.h"
#include "dvrlib/SampleRateConverter.h"
#include "platform/CDirectSoundOutput.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>
#include <vector>

namespace {

std::vector<short> Samples(const std::vector<BYTE>& bytes, std::size_t from = 0, std::size_t count = SIZE_MAX)
{
    std::vector<short> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    count = std::min(count, samples.size() - std::min(from, samples.size()));
    return {samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

std::vector<BYTE> PseudoRandomBytes(std::size_t n, unsigned seed)
{
    std::vector<BYTE> bytes(n);
    for (BYTE& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<BYTE>(seed >> 16);
    }
    return bytes;
}

}  // namespace

// ------------------------------------------------------------- decoders

TEST(OkiAdpcmTest, DecodesTheDvrCodingByHandComputedSteps)
{
    OkiAdpcmState state;
    OkiAdpcmDec(state, OKI_RESET, 1, OKI_TYPE_DVR, nullptr, 0, nullptr);
    // 7: +(16 + 8 + 4 + 2); F: -(37 + 18 + 9 + 4); 0: +86 / 8; 8: -74 / 8.
    const BYTE codes[2] = {0x7F, 0x08};
    short out[4] = {};
    ASSERT_EQ(OkiAdpcmDec(state, OKI_DECODE_BUFFER, 1, OKI_TYPE_DVR, codes, 2, out), 4);
    EXPECT_EQ(std::vector<short>(out, out + 4), (std::vector<short>{30, -38, -28, -37}));
    EXPECT_EQ(state.channel[0].index, 18);

    // One code at a time goes the same way; large steps clamp at 16 bits.
    OkiAdpcmDec(state, OKI_RESET, 1, OKI_TYPE_DVR, nullptr, 0, nullptr);
    const BYTE seven = 0x07;
    short sample = 0;
    EXPECT_EQ(OkiAdpcmDec(state, OKI_DECODE_CODE, 1, OKI_TYPE_DVR, &seven, 1, &sample), 1);
    EXPECT_EQ(sample, 30);
    state.channel[0] = {32000, 90};
    EXPECT_EQ(OkiAdpcmDec(state, OKI_DECODE_CODE, 1, OKI_TYPE_DVR, &seven, 1, &sample), 1);
    EXPECT_EQ(sample, 32767);
    EXPECT_EQ(state.channel[0].index, 90);

    // Types without a table decode nothing.
    EXPECT_EQ(OkiAdpcmDec(state, OKI_DECODE_BUFFER, 1, 7, codes, 2, out), 0);
}

TEST(OkiAdpcmTest, ThePrimingBytesLeaveTheStateThePlayerStartsFrom)
{
    OkiAdpcmState state;
    const BYTE primer[8] = {0xE0, 0x0E, 0xE0, 0x0E, 0xE0, 0x0E, 0xE0, 0x0E};
    short out[16] = {};
    ASSERT_EQ(OkiAdpcmDec(state, OKI_DECODE_BUFFER, 1, OKI_TYPE_DVR, primer, 8, out), 16);
    // E: -(t + t/2 + t/8), 0: +t/8, step index 0 -> 9 -> 7 -> 5 -> 14 ...
    EXPECT_EQ(std::vector<short>(out, out + 4), (std::vector<short>{-26, -23, -20, -56}));
    EXPECT_EQ(out[15], -2145);
    EXPECT_EQ(state.channel[0].predictor, -2145);
    EXPECT_EQ(state.channel[0].index, 56);
    // From there code 7 adds 1190 + 595 + 297 + 148.
    const BYTE next = 0x70;
    short after[2] = {};
    OkiAdpcmDec(state, OKI_DECODE_BUFFER, 1, OKI_TYPE_DVR, &next, 1, after);
    EXPECT_EQ(after[0], 85);
    EXPECT_EQ(after[1], 432);
}

// FFmpeg's IMA decoder of the APM variant (AV_CODEC_ID_ADPCM_IMA_APM)
// reads two codes a byte, high nibble first, with the reference IMA step
// arithmetic, and takes its start predictor and step index from its
// stream header: the same stream as ours.
TEST(ImaAdpcmTest, MatchesFfmpegsImaDecoderOnTheSameBytes)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_APM);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    ASSERT_NE(context, nullptr);
    av_channel_layout_default(&context->ch_layout, 1);
    context->sample_rate = 8000;
    context->extradata = static_cast<uint8_t*>(av_mallocz(28 + AV_INPUT_BUFFER_PADDING_SIZE));
    context->extradata_size = 28;
    // The variant's 28-byte stream header: start predictor at 16, step
    // index at 20 (little-endian, as this machine).
    const std::uint32_t start[2] = {15289, 80};
    std::memcpy(context->extradata + 16, start, sizeof(start));
    ASSERT_EQ(avcodec_open2(context, codec, nullptr), 0);

    const std::vector<BYTE> bytes = PseudoRandomBytes(1024, 26);
    AVPacket* packet = av_packet_alloc();
    ASSERT_EQ(av_new_packet(packet, static_cast<int>(bytes.size())), 0);
    std::memcpy(packet->data, bytes.data(), bytes.size());
    ASSERT_EQ(avcodec_send_packet(context, packet), 0);
    std::vector<short> reference;
    AVFrame* frame = av_frame_alloc();
    while (avcodec_receive_frame(context, frame) == 0) {
        const short* s = reinterpret_cast<const short*>(frame->data[0]);
        reference.insert(reference.end(), s, s + frame->nb_samples);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);

    ImaAdpcmState state;
    ImaAdpcmInit(state, CAudioPlayer::kImaStartIndex);
    EXPECT_EQ(state.predictor, 15289);
    std::vector<short> ours(2 * bytes.size());
    ImaAdpcmDecode(state, bytes.data(), ours.data(), static_cast<int>(ours.size()));
    ASSERT_EQ(reference.size(), ours.size());
    EXPECT_EQ(ours, reference);
}

// ------------------------------------------------------------- retiming and tables

TEST(SampleRateConverterTest, StretchesAndSqueezesByTheRatioOfRates)
{
    std::vector<short> ramp(8000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<short>(4 * i);
    struct Case {
        int rate;
        std::size_t count;
    };
    for (const Case c : {Case{8100, 8100}, Case{7900, 7900}, Case{8000, 8000}}) {
        SCOPED_TRACE(c.rate);
        std::vector<short> out(9000);
        ASSERT_EQ(ConvertSampleRate(ramp.data(), ramp.size(), 8000, c.rate, out.data(), out.size()), c.count);
        EXPECT_EQ(out[0], 0);
        // Each sample lies on the ramp at its own time (k x 8000 / rate input samples).
        for (std::size_t k = 1; k + 1 < c.count && 4.0 * k * 8000 / c.rate < 4 * 7999; k += 97)
            EXPECT_NEAR(out[k], 4.0 * k * 8000 / c.rate, 1.0) << k;
        // Past the last input sample, that sample.
        EXPECT_LE(out[c.count - 1], 4 * 7999);
    }
    // Never more than the room given.
    std::vector<short> small(100);
    EXPECT_EQ(ConvertSampleRate(ramp.data(), ramp.size(), 8000, 8100, small.data(), small.size()), 100u);
}

TEST(AudioTablesTest, VolumeGainRequestsDriftAndRecordBound)
{
    const std::pair<int, LONG> volumes[] = {{-5, -10000}, {0, -10000}, {1, -6000}, {10, -3000},
                                            {50, -903},   {99, -13},   {100, 0},    {250, 0}};
    for (const auto& [percent, volume] : volumes)
        EXPECT_EQ(CAudioPlayer::VolumeFromPercent(percent), volume) << percent;

    EXPECT_DOUBLE_EQ(CDirectSoundOutput::GainFromVolume(-10000), 0.0);
    EXPECT_DOUBLE_EQ(CDirectSoundOutput::GainFromVolume(-12000), 0.0);
    EXPECT_NEAR(CDirectSoundOutput::GainFromVolume(-2000), 0.1, 1e-12);
    EXPECT_NEAR(CDirectSoundOutput::GainFromVolume(-6000), 0.001, 1e-12);
    EXPECT_DOUBLE_EQ(CDirectSoundOutput::GainFromVolume(0), 1.0);

    const DWORD b = CAudioPlayer::kOwnBlockBytes;
    const std::pair<DWORD, int> requests[] = {{0, 3},         {b - 1, 3},     {b, 2},     {3 * b - 1, 1},
                                              {3 * b, 1},     {5 * b, 1},     {5 * b + 1, 0}, {40 * b, 0}};
    for (const auto& [queued, wanted] : requests)
        EXPECT_EQ(CAudioPlayer::RequestsFor(queued, b), wanted) << queued;

    struct Drift {
        long video, audio;
        DWORD queued;
        long drift;
    };
    for (const Drift d : {Drift{10, 10, 0, 0}, Drift{11, 10, 0, 1}, Drift{10, 11, 0, -1}, Drift{10, 10, 8000, 0},
                          Drift{10, 10, 16000, 1}, Drift{10, 12, 16000, -1}}) {
        EXPECT_EQ(CAudioPlayer::PlaybackDrift(d.video, d.audio, d.queued), d.drift) << d.video << " " << d.audio << " " << d.queued;
    }

    // 8 samples a word, 1.25 % more when retimed, into 4 blocks of PCM.
    EXPECT_EQ(CAudioPlayer::MaxRecordWords(CAudioPlayer::kOwnBlockBytes), 1011u);
    EXPECT_EQ(CAudioPlayer::MaxRecordWords(CAudioPlayer::kImaBlockBytes), 505u);
}

// ------------------------------------------------------------- the player and its output

class AudioPlayerFeedTest : public ::testing::Test {
protected:
    static constexpr DWORD kBlock = CAudioPlayer::kOwnBlockBytes;
    static constexpr WORD kWords = 256;  // 2,048 samples: half a block of PCM

    // A record of the DVR's own coding whose first decoded code is first.
    static std::vector<BYTE> Record(WORD words, BYTE first = 0x00)
    {
        std::vector<BYTE> data(4u * words, 0x00);
        data[2] = first;  // the 16-bit halves of each group come swapped
        return data;
    }

    int Feed(const std::vector<BYTE>& data) { return player.Feed(static_cast<WORD>(data.size() / 4), data.data()); }
    std::size_t WriteCount() const
    {
        std::lock_guard<std::mutex> lock(fake.state->mutex);
        return fake.state->writes.size();
    }
    DWORD LastWrite() const
    {
        std::lock_guard<std::mutex> lock(fake.state->mutex);
        return fake.state->writes.empty() ? 0 : fake.state->writes.back();
    }

    FakeAudioOutputScope fake;
    CAudioPlayer player{nullptr};
};

TEST_F(AudioPlayerFeedTest, FirstRecordDecodesFromThePrimedStateAndPlayStartsWithTheSecond)
{
    player.SetVolume(50);
    EXPECT_EQ(Feed(Record(kWords, 0x70)), 1);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(fake.state->outputs, 1);
    EXPECT_EQ(fake.state->capacity, 40 * kBlock);
    EXPECT_EQ(fake.state->volume, -903);
    const std::vector<short> first = Samples(fake.state->Written(), 0, 2);
    EXPECT_EQ(first, (std::vector<short>{85, 432}));
    EXPECT_EQ(player.QueuedBytes(), 2u * 8 * kWords);

    EXPECT_EQ(Feed(Record(kWords)), 1);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(fake.state->playing);
    EXPECT_EQ(fake.state->plays, 1);
    player.SetVolume(0);
    EXPECT_EQ(fake.state->volume, -10000);
}

TEST_F(AudioPlayerFeedTest, LiveSoundIsRetimedByTheQueueAndPlaybackIsToldHowMuchToFetch)
{
    Feed(Record(kWords));
    Feed(Record(kWords));
    ASSERT_TRUE(player.IsPlaying());
    struct Case {
        DWORD queued;
        int result;
        DWORD samples;
    };
    // Below 5 blocks: 8,100 samples per 8,000 and 8 - q / b entries wanted;
    // above 15: 7,900 per 8,000 and none; in between as it came.
    for (const Case c : {Case{0, 8, 2073}, Case{4 * kBlock + 10, 4, 2073}, Case{5 * kBlock, 1, 2048}, Case{15 * kBlock, 1, 2048},
                         Case{15 * kBlock + 2, 0, 2022}}) {
        SCOPED_TRACE(c.queued);
        fake.state->SetQueued(c.queued);
        EXPECT_EQ(Feed(Record(kWords)), c.result);
        EXPECT_EQ(LastWrite(), 2 * c.samples);
        EXPECT_TRUE(player.IsPlaying());
    }
    EXPECT_EQ(player.AudioRequests(), 0);
    fake.state->SetQueued(kBlock);
    EXPECT_EQ(player.AudioRequests(), 2);
}

TEST_F(AudioPlayerFeedTest, MoreThan36QueuedBlocksRestartTheStreamFromTheNextTwoRecords)
{
    Feed(Record(kWords));
    Feed(Record(kWords));
    ASSERT_TRUE(player.IsPlaying());
    fake.state->SetQueued(36 * kBlock);
    Feed(Record(kWords));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(fake.state->stops, 0);

    fake.state->SetQueued(36 * kBlock + 2);
    Feed(Record(kWords));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(fake.state->stops, 1);
    EXPECT_EQ(player.QueuedBytes(), 0u);
    // The same stream plays again from the second record after the restart.
    Feed(Record(kWords));
    EXPECT_FALSE(player.IsPlaying());
    Feed(Record(kWords));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(fake.state->plays, 2);
    EXPECT_EQ(fake.state->outputs, 1);
}

TEST_F(AudioPlayerFeedTest, ResetDropsTheOutputAndTheNextRecordStartsAFreshPrimedStream)
{
    Feed(Record(kWords));
    Feed(Record(kWords));
    ASSERT_TRUE(player.IsPlaying());
    player.Reset();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.QueuedBytes(), 0u);
    EXPECT_EQ(player.AudioRequests(), 3);
    Feed(Record(kWords, 0x70));
    EXPECT_EQ(fake.state->outputs, 2);
    // A new stream decodes from the primed state again.
    const std::vector<BYTE> all = fake.state->Written();
    EXPECT_EQ(Samples(all, all.size() / 2 - 8 * kWords, 1), (std::vector<short>{85}));
}

TEST_F(AudioPlayerFeedTest, ARecordWhoseSoundCannotFitTheDecodeBufferIsDropped)
{
    const WORD most = static_cast<WORD>(CAudioPlayer::MaxRecordWords(kBlock));
    EXPECT_EQ(Feed(Record(static_cast<WORD>(most + 1))), 1);
    EXPECT_EQ(player.Feed(0xFFFF, Record(0xFFFF).data()), 1);
    EXPECT_EQ(WriteCount(), 0u);
    EXPECT_EQ(player.QueuedBytes(), 0u);
    // The largest record fits, retimed too.
    Feed(Record(most));
    Feed(Record(most));
    ASSERT_TRUE(player.IsPlaying());
    fake.state->SetQueued(0);
    Feed(Record(most));
    EXPECT_EQ(LastWrite(), 2 * ConvertedSampleCount(8u * most, 8000, 8100));
}

TEST_F(AudioPlayerFeedTest, WithoutAnOutputThePlayerSwallowsEverything)
{
    fake.state->failCreate = true;
    EXPECT_EQ(Feed(Record(kWords)), 1);
    EXPECT_FALSE(player.IsEnabled());
    fake.state->failCreate = false;
    EXPECT_EQ(Feed(Record(kWords)), 1);
    EXPECT_EQ(WriteCount(), 0u);
    EXPECT_EQ(fake.state->outputs, 1);
}
