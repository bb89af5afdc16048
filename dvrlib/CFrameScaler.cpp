/*
 * Wraps one libswscale context that resizes planar 4:2:0 pictures with fast bilinear filtering.
 * SetFormat must succeed before any scaling, and it rebuilds the context only when a size or
 * format changes. The pointer-based Scale and ScalePacked both build plane and stride arrays and
 * pass them to the array form of Scale, which hands them to sws_scale.
 */
#include "dvrlib/CFrameScaler.h"

#include <cstddef>

extern "C" {
#include <libswscale/swscale.h>
}

CFrameScaler::~CFrameScaler()
{
    Free();
}

void CFrameScaler::Free()
{
    // Also runs before any SetFormat, with a null context; nulling the pointer stops the
    // destructor or a later SetFormat from freeing it twice.
    sws_freeContext(m_context);
    m_context = nullptr;
}

bool CFrameScaler::SetFormat(int srcWidth, int srcHeight, DWORD srcFormat, int dstWidth, int dstHeight, DWORD dstFormat)
{
    if (m_context && srcWidth == m_srcWidth && srcHeight == m_srcHeight && srcFormat == m_srcFormat &&
        dstWidth == m_dstWidth && dstHeight == m_dstHeight && dstFormat == m_dstFormat)
        return true;

    // The new values are stored even if they are rejected below. With no context the early return
    // above cannot match, so the next call tries to build again.
    Free();
    m_srcWidth = srcWidth;
    m_srcHeight = srcHeight;
    m_srcFormat = srcFormat;
    m_dstWidth = dstWidth;
    m_dstHeight = dstHeight;
    m_dstFormat = dstFormat;
    if (srcFormat != FOURCC_YV12 || dstFormat != FOURCC_YV12 || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 ||
        dstHeight <= 0)
        return false;

    // The planes are passed as Y, U, V with their own pointers, so YV12 (V
    // before U in a single buffer) is planar 4:2:0 here. libswscale picks the
    // processor's vector instructions itself.
    m_context = sws_getContext(srcWidth, srcHeight, AV_PIX_FMT_YUV420P, dstWidth, dstHeight, AV_PIX_FMT_YUV420P,
                               SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_context)
        return false;
    // Counts successful builds only, so repeating SetFormat with the same values leaves the count
    // at 1.
    ++m_builds;
    return true;
}

bool CFrameScaler::Scale(const BYTE* srcY, const BYTE* srcU, const BYTE* srcV, int srcStride, int srcHeight,
                         BYTE* dstY, BYTE* dstU, BYTE* dstV, int dstStride)
{
    const BYTE* const src[3] = {srcY, srcU, srcV};
    // For example, a luma stride of 720 gives chroma strides of 360.
    const int srcStrides[3] = {srcStride, srcStride / 2, srcStride / 2};
    BYTE* const dst[3] = {dstY, dstU, dstV};
    const int dstStrides[3] = {dstStride, dstStride / 2, dstStride / 2};
    return Scale(src, srcStrides, srcHeight, dst, dstStrides);
}

bool CFrameScaler::Scale(const BYTE* const src[3], const int srcStrides[3], int srcHeight, BYTE* const dst[3],
                         const int dstStrides[3])
{
    // Only the height is checked; the width comes from the context.
    if (!m_context || srcHeight != m_srcHeight || !src || !srcStrides || !dst || !dstStrides)
        return false;
    for (int plane = 0; plane < 3; ++plane)
        if (!src[plane] || !dst[plane])
            return false;
    // sws_scale takes four-entry arrays, so the unused fourth plane gets null and 0.
    const BYTE* const in[4] = {src[0], src[1], src[2], nullptr};
    const int inStrides[4] = {srcStrides[0], srcStrides[1], srcStrides[2], 0};
    BYTE* const out[4] = {dst[0], dst[1], dst[2], nullptr};
    const int outStrides[4] = {dstStrides[0], dstStrides[1], dstStrides[2], 0};
    return sws_scale(m_context, in, inStrides, 0, srcHeight, out, outStrides) > 0;
}

bool CFrameScaler::ScalePacked(const BYTE* source, int srcStride, int srcHeight, BYTE* dstY, BYTE* dstU, BYTE* dstV,
                               int dstStride)
{
    if (!source || srcStride <= 0 || srcHeight <= 0)
        return false;
    // For stride 720 and height 576: luma is 414720 bytes and chroma 360 × 288 = 103680, so the
    // planes start at 0, 414720 and 518400.
    const std::size_t luma = static_cast<std::size_t>(srcStride) * srcHeight;
    const std::size_t chroma = static_cast<std::size_t>(srcStride / 2) * (srcHeight / 2);
    return Scale(source, source + luma, source + luma + chroma, srcStride, srcHeight, dstY, dstU, dstV, dstStride);
}
