// The system part of a DVR configuration (1,024 bytes of DvrConfigBlock,
// host order): addresses, time, users, name, week schedule and options. IPv4
// addresses hold the first octet of the dotted form in their most
// significant byte. Texts are NUL-padded and have no terminator when they
// fill their field. Bytes without a name are carried as read.
#pragma once

#include "dvrlib/DvrRecords.h"
#include "dvrlib/DvrUserRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct __attribute__((may_alias)) DvrSystemConfig {
    static constexpr int kUsers = 15;
    static constexpr int kDays = 7;
    static constexpr int kHours = 24;
    static constexpr std::size_t kNameChars = 16;
    static constexpr std::size_t kEmailChars = 40;

    WORD modelCode;            // compared with a configuration file's header
    BYTE reserved2;
    BYTE systemId;             // 0-99
    DWORD ipAddress;
    DWORD gateway;
    DWORD subnetMask;
    DWORD remoteMask;
    DWORD ntpServer;
    DWORD smtpServer;
    DWORD alarmServer1;        // 0 = none
    BYTE bootProtocol;         // 0 static, else DHCP
    BYTE dstZone;              // 0 none, 1 European Union, 2 United States, 3 Australia
    std::int16_t timeZone;           // minutes from GMT
    DvrUserRecord users[kUsers];
    char systemName[kNameChars];
    BYTE weekSchedule[kDays][kHours];  // [day 0 = Sunday][hour]: 0 nothing, 1-9 program
    BYTE weekScheduleOn;
    BYTE hddSmart;             // 0 off, 1 on
    WORD fileDelete;
    BYTE autoKeylock;          // minutes, 0 off
    BYTE serialDevice;         // 0-5
    BYTE reserved586;
    BYTE videoOutput;          // non-zero CRT/LCD, 0 CRT+TV
    char email[kEmailChars];
    DWORD alarmServers[4];     // alarm servers 2-5, 0 = none
    WORD broadcastBandwidth;   // units of 10 kbit/s
    WORD networkPort;          // control port; a read never leaves 0 here
    BYTE hddFailureStop;       // 0 off, 1 on
    BYTE sensorPort;           // 0 internal, 1 external (16 sensors, 8 outputs)
    BYTE reserved650[2];
    DWORD timeLimits[kUsers];  // per user: bit h = may work in hour h
    BYTE reserved712[308];
    DWORD checkValue;          // wire only

    std::string SystemName() const { return std::string(systemName, strnlen(systemName, kNameChars)); }
    std::string Email() const { return std::string(email, strnlen(email, kEmailChars)); }
};

static_assert(sizeof(DvrSystemConfig) == DvrConfigBlock::kSystemSize);
static_assert(offsetof(DvrSystemConfig, systemId) == 3);
static_assert(offsetof(DvrSystemConfig, ipAddress) == 4);
static_assert(offsetof(DvrSystemConfig, gateway) == 8);
static_assert(offsetof(DvrSystemConfig, subnetMask) == 12);
static_assert(offsetof(DvrSystemConfig, remoteMask) == 16);
static_assert(offsetof(DvrSystemConfig, ntpServer) == 20);
static_assert(offsetof(DvrSystemConfig, smtpServer) == 24);
static_assert(offsetof(DvrSystemConfig, alarmServer1) == 28);
static_assert(offsetof(DvrSystemConfig, bootProtocol) == 32);
static_assert(offsetof(DvrSystemConfig, dstZone) == 33);
static_assert(offsetof(DvrSystemConfig, timeZone) == 34);
static_assert(offsetof(DvrSystemConfig, users) == 36);
static_assert(offsetof(DvrSystemConfig, systemName) == DvrConfigBlock::kNameOffset);
static_assert(offsetof(DvrSystemConfig, weekSchedule) == 412);
static_assert(offsetof(DvrSystemConfig, weekScheduleOn) == 580);
static_assert(offsetof(DvrSystemConfig, hddSmart) == 581);
static_assert(offsetof(DvrSystemConfig, fileDelete) == 582);
static_assert(offsetof(DvrSystemConfig, autoKeylock) == 584);
static_assert(offsetof(DvrSystemConfig, serialDevice) == 585);
static_assert(offsetof(DvrSystemConfig, videoOutput) == 587);
static_assert(offsetof(DvrSystemConfig, email) == 588);
static_assert(offsetof(DvrSystemConfig, alarmServers) == 628);
static_assert(offsetof(DvrSystemConfig, broadcastBandwidth) == 644);
static_assert(offsetof(DvrSystemConfig, networkPort) == DvrConfigBlock::kPortOffset);
static_assert(offsetof(DvrSystemConfig, hddFailureStop) == 648);
static_assert(offsetof(DvrSystemConfig, sensorPort) == 649);
static_assert(offsetof(DvrSystemConfig, timeLimits) == 652);
static_assert(offsetof(DvrSystemConfig, reserved712) == 712);
static_assert(offsetof(DvrSystemConfig, checkValue) == 1020);

// The system part of a block, edited in place.
inline DvrSystemConfig& SystemConfig(DvrConfigBlock& block)
{
    return *reinterpret_cast<DvrSystemConfig*>(block.system);
}

inline const DvrSystemConfig& SystemConfig(const DvrConfigBlock& block)
{
    return *reinterpret_cast<const DvrSystemConfig*>(block.system);
}

// The slot word of a block as a read delivered it: the id given to the read,
// big-endian (a block handed to a write carries it in host order).
inline DWORD ReceivedConfigSlot(const DvrConfigBlock& block)
{
    return ReadBE32(&block.setupId);
}

// Slots of the DVR's stored configurations.
constexpr DWORD kConfigSlotCurrent = 0;
constexpr DWORD kConfigSlotDefault = 10;

// A DVR that takes no system part: the session never sends it, the pages
// show it read-only and a configuration file leaves it alone.
inline bool SystemPartLock(const DvrInfoRecord* info)
{
    return info && info->systemLocked != 0;
}

// The model number (information record byte 1) and the variant (1 when the
// low nibble of byte 0 is set) of a DVR.
inline int DvrModelNumber(const DvrInfoRecord& info)
{
    return info.modelWord >> 8;
}

inline int DvrModelVariant(const DvrInfoRecord& info)
{
    return (info.modelWord & 0x0F) ? 1 : 0;
}
