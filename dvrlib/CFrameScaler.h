// Scales YV12 pictures with libswscale (fast bilinear).
#pragma once

#include "platform/WinTypes.h"

struct SwsContext;

// Builds a four-character code as stored in picture headers ("YV12").
constexpr DWORD MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

constexpr DWORD FOURCC_YV12 = MakeFourCC('Y', 'V', '1', '2');

class CFrameScaler
{
public:
    CFrameScaler() = default;
    virtual ~CFrameScaler();

    CFrameScaler(const CFrameScaler&) = delete;
    CFrameScaler& operator=(const CFrameScaler&) = delete;

    // Sets the source and destination sizes and formats. Nothing happens when
    // all six equal the current ones; otherwise the scaling context is made
    // anew. Returns false (and keeps no context) for an empty size or a
    // format other than YV12.
    bool SetFormat(int srcWidth, int srcHeight, DWORD srcFormat, int dstWidth, int dstHeight, DWORD dstFormat);

    // Scales a picture of the set source size into the destination planes.
    // Chroma strides are half the luma strides. Returns false without a
    // context (SetFormat failed or was never called) or when srcHeight
    // differs from the set source height.
    bool Scale(const BYTE* srcY, const BYTE* srcU, const BYTE* srcV, int srcStride, int srcHeight,
               BYTE* dstY, BYTE* dstU, BYTE* dstV, int dstStride);
    // The same with the planes (Y, U, V) and their strides given directly.
    bool Scale(const BYTE* const src[3], const int srcStrides[3], int srcHeight, BYTE* const dst[3], const int dstStrides[3]);
    // The same from one buffer that holds the Y plane (srcStride x
    // srcHeight) followed by the two quarter-size chroma planes.
    bool ScalePacked(const BYTE* source, int srcStride, int srcHeight, BYTE* dstY, BYTE* dstU, BYTE* dstV, int dstStride);

    // True while a scaling context exists.
    bool IsReady() const { return m_context != nullptr; }
    // How many scaling contexts this scaler has made.
    int ContextBuilds() const { return m_builds; }

private:
    void Free();

    int m_srcWidth = 0;
    int m_srcHeight = 0;
    DWORD m_srcFormat = 0;
    int m_dstWidth = 0;
    int m_dstHeight = 0;
    DWORD m_dstFormat = 0;
    SwsContext* m_context = nullptr;
    int m_builds = 0;
};
