// Byte order of the DVR protocol: every multi-byte field is big-endian on the
// wire, except the command and status words of the packet header, which
// travel little-endian. These helpers read and write unaligned fields.
#pragma once

#include "platform/WinTypes.h"

#include <cstring>

inline WORD ReadBE16(const void* p)
{
    const BYTE* b = static_cast<const BYTE*>(p);
    return static_cast<WORD>((b[0] << 8) | b[1]);
}

inline DWORD ReadBE32(const void* p)
{
    const BYTE* b = static_cast<const BYTE*>(p);
    return (static_cast<DWORD>(b[0]) << 24) | (static_cast<DWORD>(b[1]) << 16) | (static_cast<DWORD>(b[2]) << 8) | b[3];
}

inline WORD ReadLE16(const void* p)
{
    const BYTE* b = static_cast<const BYTE*>(p);
    return static_cast<WORD>(b[0] | (b[1] << 8));
}

inline DWORD ReadLE32(const void* p)
{
    const BYTE* b = static_cast<const BYTE*>(p);
    return b[0] | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) | (static_cast<DWORD>(b[3]) << 24);
}

inline void WriteLE32(void* p, DWORD v)
{
    BYTE* b = static_cast<BYTE*>(p);
    b[0] = static_cast<BYTE>(v);
    b[1] = static_cast<BYTE>(v >> 8);
    b[2] = static_cast<BYTE>(v >> 16);
    b[3] = static_cast<BYTE>(v >> 24);
}

inline void WriteBE16(void* p, WORD v)
{
    BYTE* b = static_cast<BYTE*>(p);
    b[0] = static_cast<BYTE>(v >> 8);
    b[1] = static_cast<BYTE>(v);
}

inline void WriteBE32(void* p, DWORD v)
{
    BYTE* b = static_cast<BYTE*>(p);
    b[0] = static_cast<BYTE>(v >> 24);
    b[1] = static_cast<BYTE>(v >> 16);
    b[2] = static_cast<BYTE>(v >> 8);
    b[3] = static_cast<BYTE>(v);
}

inline void WriteLE16(void* p, WORD v)
{
    BYTE* b = static_cast<BYTE*>(p);
    b[0] = static_cast<BYTE>(v);
    b[1] = static_cast<BYTE>(v >> 8);
}

// Turns a big-endian field in place into host order (and back: the same
// operation both ways).
inline void TurnBE16(void* p)
{
    const WORD v = ReadBE16(p);
    std::memcpy(p, &v, sizeof(v));
}

inline void TurnBE32(void* p)
{
    const DWORD v = ReadBE32(p);
    std::memcpy(p, &v, sizeof(v));
}
