// Speed of the audio path per record: decoding each coding and the live
// retiming. A second of sound is 4 own-ADPCM or 8 IMA records.
#include "SimAdpcm.h"
#include "dvrlib/ImaAdpcm.h"
#include "dvrlib/OkiAdpcm.h"
#include "dvrlib/SampleRateConverter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Encodes one record from SimToneSamples(1, 0, 2048), starting from the IMA start state or the
// primed own-ADPCM state, so each benchmark decodes the same fixed input.
std::vector<BYTE> ToneRecord(bool ima)
{
    SimAdpcmState state = ima ? ImaAdpcmStartState() : OwnAdpcmPrimedState();
    const std::vector<std::int16_t> tone = SimToneSamples(1, 0, 2048);
    return ima ? ImaAdpcmEncode(state, tone, false) : OwnAdpcmEncode(state, tone);
}

void BM_OwnAdpcmRecord(benchmark::State& s)
{
    const std::vector<BYTE> record = ToneRecord(false);
    // Each ADPCM byte holds two 4-bit codes, so a record decodes to twice its byte count in
    // samples.
    std::vector<short> out(2 * record.size());
    OkiAdpcmState state;
    for (auto _ : s) {
        // The decoder state is made once outside the loop and carries over between iterations.
        // DoNotOptimize keeps the call's result from being discarded.
        benchmark::DoNotOptimize(OkiAdpcmDec(state, OKI_DECODE_BUFFER, 1, OKI_TYPE_DVR, record.data(),
                                             static_cast<DWORD>(record.size()), out.data()));
    }
    // Items are decoded samples, so the reported rate is samples per second.
    s.SetItemsProcessed(s.iterations() * static_cast<long>(out.size()));
}
BENCHMARK(BM_OwnAdpcmRecord);

void BM_ImaAdpcmRecord(benchmark::State& s)
{
    const std::vector<BYTE> record = ToneRecord(true);
    std::vector<short> out(2 * record.size());
    ImaAdpcmState state;
    ImaAdpcmInit(state, 80);
    for (auto _ : s) {
        ImaAdpcmDecode(state, record.data(), out.data(), static_cast<int>(out.size()));
        // ImaAdpcmDecode's result is not used, so ClobberMemory forces the writes into out to
        // count as observable work.
        benchmark::ClobberMemory();
    }
    s.SetItemsProcessed(s.iterations() * static_cast<long>(out.size()));
}
BENCHMARK(BM_ImaAdpcmRecord);

void BM_RetimeRecordTo8100(benchmark::State& s)
{
    const std::vector<std::int16_t> tone = SimToneSamples(1, 0, 2048);
    // ConvertSampleRate takes short samples, so the int16_t tone is copied once before timing.
    const std::vector<short> in(tone.begin(), tone.end());
    // 2048 input samples raised from 8000 to 8100 Hz give about 2074 output samples, well within
    // 4096.
    std::vector<short> out(4096);
    for (auto _ : s)
        benchmark::DoNotOptimize(ConvertSampleRate(in.data(), in.size(), 8000, 8100, out.data(), out.size()));
    s.SetItemsProcessed(s.iterations() * static_cast<long>(in.size()));
}
BENCHMARK(BM_RetimeRecordTo8100);

}  // namespace

BENCHMARK_MAIN();
