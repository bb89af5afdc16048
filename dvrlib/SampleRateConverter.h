// Linear sample-rate conversion of 16-bit mono sound, one buffer at a time
// (no state is kept between calls). The live audio player stretches or
// squeezes its sound slightly with it.
#pragma once

#include <cstddef>

// Samples that count input samples become at the output rate
// (count x outRate / inRate, rounded down).
std::size_t ConvertedSampleCount(std::size_t count, int inRate, int outRate);

// Converts count samples from inRate to outRate into out, which holds
// capacity samples; returns the samples written. Both rates are put on a
// common time base of lcm(inRate, outRate) ticks; the first output sample
// is the first input sample, each further one is interpolated linearly
// between the two input samples around its time (past the last input
// sample, that sample).
std::size_t ConvertSampleRate(const short* in, std::size_t count, int inRate, int outRate, short* out, std::size_t capacity);
