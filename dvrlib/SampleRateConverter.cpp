/*
 * Resamples 16-bit mono sound linearly without keeping state, so each buffer starts again at its
 * own first sample.
 */
#include "dvrlib/SampleRateConverter.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

std::size_t ConvertedSampleCount(std::size_t count, int inRate, int outRate)
{
    if (inRate <= 0 || outRate <= 0)
        return 0;
    // The product is taken in 64 bits so that count x outRate cannot overflow; 160 samples from
    // 8000 to 8100 Hz give 162.
    return static_cast<std::size_t>(static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(outRate) /
                                    static_cast<std::uint64_t>(inRate));
}

std::size_t ConvertSampleRate(const short* in, std::size_t count, int inRate, int outRate, short* out, std::size_t capacity)
{
    const std::size_t total = std::min(ConvertedSampleCount(count, inRate, outRate), capacity);
    // Covers a zero count, a bad rate and zero capacity, and keeps in[count - 1] from being read
    // with count 0.
    if (total == 0)
        return 0;
    const std::int64_t lcm = std::lcm(static_cast<std::int64_t>(inRate), static_cast<std::int64_t>(outRate));
    const std::int64_t inStep = lcm / inRate;
    // For 8000 to 8100 Hz, lcm is 648000, inStep 81 and outStep 80; output 1 falls at tick 80,
    // which is 80/81 of the way from input 0 to input 1.
    const std::int64_t outStep = lcm / outRate;
    for (std::size_t k = 0; k < total; ++k) {
        const std::int64_t time = static_cast<std::int64_t>(k) * outStep;
        const std::size_t i = static_cast<std::size_t>(time / inStep);
        if (i + 1 >= count) {
            out[k] = in[count - 1];
            continue;
        }
        const std::int64_t frac = time - static_cast<std::int64_t>(i) * inStep;
        const std::int64_t a = in[i];
        const std::int64_t b = in[i + 1];
        // Integer division truncates toward zero, and the result always lies between a and b.
        out[k] = static_cast<short>(a + (b - a) * frac / inStep);
    }
    return total;
}
