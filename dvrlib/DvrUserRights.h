// The rights word of a DVR user record, and the byte of it a DVR reports for
// the login of this client (DvrInfoRecord offset 282, held as the low byte of
// the rights word there).
#pragma once

#include "platform/WinTypes.h"

namespace DvrUserRights {

// At the DVR itself.
constexpr DWORD kLocalSetup = 1u << 0;      // S
constexpr DWORD kLocalSearch = 1u << 1;     // F
constexpr DWORD kLocalRecord = 1u << 2;     // R
constexpr DWORD kLocalLogView = 1u << 3;    // L
constexpr DWORD kLocalPtz = 1u << 4;        // P
constexpr DWORD kLocalDisplay = 1u << 5;    // D
constexpr DWORD kLocalBackup = 1u << 6;     // B
constexpr DWORD kLocalTimeLimit = 1u << 7;  // T: the user's time limit is in force

// Through the network (this client). Bit 19 is not used.
constexpr DWORD kNetSetup = 1u << 16;        // S
constexpr DWORD kNetSearch = 1u << 17;       // F
constexpr DWORD kNetLogView = 1u << 18;      // L
constexpr DWORD kNetPtz = 1u << 20;          // P
constexpr DWORD kNetView = 1u << 21;         // V
constexpr DWORD kNetInformation = 1u << 22;  // I
constexpr DWORD kNetControl = 1u << 23;      // C

// Every bit that means something; the others are kept as read.
constexpr DWORD kUsedBits = 0x00F700FFu;

// The network rights as the login's rights byte carries them (bits 16-23
// moved down to 0-7).
constexpr BYTE kLoginSetup = 0x01;
constexpr BYTE kLoginSearch = 0x02;
constexpr BYTE kLoginLogView = 0x04;
constexpr BYTE kLoginPtz = 0x10;
constexpr BYTE kLoginView = 0x20;
constexpr BYTE kLoginInformation = 0x40;
constexpr BYTE kLoginControl = 0x80;

constexpr BYTE LoginByte(DWORD rights)
{
    return static_cast<BYTE>((rights >> 16) & 0xFF);
}

}  // namespace DvrUserRights
