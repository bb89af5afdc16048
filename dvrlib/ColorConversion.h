// YV12 to 32-bit conversion of decoded pictures (ITU-R BT.601, studio range).
#pragma once

#include "platform/WinTypes.h"

// The forms of the conversion. Every form gives the same pixels; the block
// forms use the vector instructions of the processor. Yv12ToBgraInit()
// selects the fastest form the processor has.
enum class Yv12ToBgraForm
{
    Plain,  // one pixel at a time through the tables; any processor
    Sse2,   // 16 columns a step (x86)
    Avx2,   // 32 columns a step
    Avx512, // 64 columns a step (AVX-512BW)
};

// Builds the process-wide conversion tables. Call once before the first
// decoder is made; later calls do nothing. Thread-safe.
void Yv12ToBgraInit();

// Converts a YV12 picture (one U and V sample per 2 x 2 pixels) into 32-bit
// pixels stored as the bytes B, G, R, 0. The destination is filled bottom-up:
// source row 0 lands in the last destination row. Strides may be negative
// (rows are then read upwards), so passing each plane's last row with a
// negative stride gives a top-down picture. Converts exactly width columns;
// nothing beyond them is read or written.
void Yv12ToBgra(const BYTE* y, const BYTE* u, const BYTE* v, int width, int height,
                int lumaStride, int chromaStride, BYTE* dst, int dstPitch);

// Makes the given form the process-wide one (checks and comparisons).
// Returns false, changing nothing, when the processor lacks it.
bool SelectYv12ToBgraForm(Yv12ToBgraForm form);

// The process-wide form.
Yv12ToBgraForm GetYv12ToBgraForm();
