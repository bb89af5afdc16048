#include "dvrlib/CFrameScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

CFrameScaler::~CFrameScaler()
{
    Free();
}

void CFrameScaler::Free()
{
    sws_freeContext(m_context);
    m_context = nullptr;
}

bool CFrameScaler::SetFormat(int srcWidth, int srcHeight, DWORD srcFormat, int dstWidth, int dstHeight, DWORD dstFormat)
{
    if (m_context && srcWidth == m_srcWidth && srcHeight == m_srcHeight && srcFormat == m_srcFormat &&
        dstWidth == m_dstWidth && dstHeight == m_dstHeight && dstFormat == m_dstFormat)
        return true;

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
    ++m_builds;
    return true;
}

bool CFrameScaler::Scale(const BYTE* srcY, const BYTE* srcU, const BYTE* srcV, int srcStride, int srcHeight,
                         BYTE* dstY, BYTE* dstU, BYTE* dstV, int dstStride)
{
    if (!m_context || srcHeight != m_srcHeight || !srcY || !srcU || !srcV || !dstY || !dstU || !dstV)
        return false;
    const BYTE* const src[4] = {srcY, srcU, srcV, nullptr};
    const int srcStrides[4] = {srcStride, srcStride / 2, srcStride / 2, 0};
    BYTE* const dst[4] = {dstY, dstU, dstV, nullptr};
    const int dstStrides[4] = {dstStride, dstStride / 2, dstStride / 2, 0};
    return sws_scale(m_context, src, srcStrides, 0, srcHeight, dst, dstStrides) > 0;
}
