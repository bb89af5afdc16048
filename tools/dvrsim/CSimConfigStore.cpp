#include "CSimConfigStore.h"

#include "dvrlib/DvrConfigCodec.h"
#include "dvrlib/DvrUtilities.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void Crypt(const DvrSimConfig& config, BYTE* data, std::size_t length)
{
    const std::vector<BYTE> key = config.Key();
    Rc4State state;
    Rc4SetKey(&state, key.data(), static_cast<int>(key.size()));
    Rc4Crypt(&state, data, length);
}

// The start values a client derives from the information record.
DvrInfoRecord InfoOf(const DvrSimConfig& config)
{
    DvrInfoRecord info{};
    info.version = config.version;
    info.cameraChecksumLow = config.cameraChecksumLow;
    return info;
}

// A stored part as a DVR sends it: exactly as stored (a port of 0 stays 0,
// byte 3 of the camera entries is the DVR's own), in wire order, with its
// checksum, enciphered.
std::vector<BYTE> Serve(const BYTE* part, std::size_t size, void (*turn)(BYTE*), DWORD start, const DvrSimConfig& config)
{
    std::vector<BYTE> wire(part, part + size);
    turn(wire.data());
    const std::size_t sumOffset = size - 4;
    WriteBE32(&wire[sumOffset], Adler32(wire.data(), sumOffset, start));
    Crypt(config, wire.data(), wire.size());
    return wire;
}

}  // namespace

CSimConfigStore::CSimConfigStore(const DvrSimConfig& config)
{
    for (std::size_t n = 0; n < sizeof(m_block.system); ++n)
        m_block.system[n] = static_cast<BYTE>(n * 31 + 7);
    for (std::size_t n = 0; n < sizeof(m_block.camera); ++n)
        m_block.camera[n] = static_cast<BYTE>(n * 13 + 5);
    std::memset(m_block.DvrName(), 0, 16);
    std::memcpy(m_block.DvrName(), config.name.data(), std::min<std::size_t>(config.name.size(), 16));
    m_block.SetPort(0);
    for (int c = 0; c < DvrConfigBlock::kCameras; ++c) {
        char title[16] = {};
        if (static_cast<std::size_t>(c) < config.titles.size() && !config.titles[c].empty())
            std::memcpy(title, config.titles[c].data(), std::min<std::size_t>(config.titles[c].size(), 15));
        else
            std::snprintf(title, sizeof(title), "CAM %02d", c + 1);
        std::memcpy(m_block.CameraTitle(c), title, sizeof(title));
        m_block.CameraEntry(c)[3] = 0x5A;  // cleared by a client before it writes
        m_block.PtzType(c) = static_cast<BYTE>(c % 3);
    }
    DvrStatusRecord& status = m_block.status;
    std::memcpy(status.mac, config.mac, 3);
    status.deviceStatus = 0x00010203;
    status.systemRevision = 2;
    status.softwareVersion = config.version;
    // Disk sizes and free space in kilobytes: disks of 500 GB and 1 TB.
    for (int n = 0; n < 8; ++n) {
        status.diskSize[n] = n < 2 ? 500000000u * (n + 1) : 0;
        status.diskFree[n] = n < 2 ? 120000000u * (n + 1) : 0;
    }
    status.cameraStatus = config.installedMask;
    status.motionMask = 0x0003;
    status.sensorMask = 0x0101;
    status.alarmOutputs = 0x0A0B;
    status.recordVideo = config.installedMask;
    status.hardwareModel = 0x0304;
    status.value124 = 0x01020304;
    status.ioExtension = 1;
}

std::vector<BYTE> CSimConfigStore::SystemPart(const DvrSimConfig& config) const
{
    return Serve(m_block.system, DvrConfigBlock::kSystemSize, TurnSystemPart, SystemPartChecksumStart(InfoOf(config)), config);
}

std::vector<BYTE> CSimConfigStore::CameraPart(const DvrSimConfig& config) const
{
    return Serve(m_block.camera, DvrConfigBlock::kCameraSize, TurnCameraPart, CameraPartChecksumStart(InfoOf(config)), config);
}

std::vector<BYTE> CSimConfigStore::StatusPart(const DvrSimConfig& config) const
{
    DvrStatusRecord record = m_block.status;
    TurnStatusRecord(&record, true);
    std::vector<BYTE> wire(sizeof(record));
    std::memcpy(wire.data(), &record, sizeof(record));
    Crypt(config, wire.data(), wire.size());
    return wire;
}

bool CSimConfigStore::WriteSystemPart(const BYTE* wire, const DvrSimConfig& config)
{
    std::vector<BYTE> plain(wire, wire + DvrConfigBlock::kSystemSize);
    Crypt(config, plain.data(), plain.size());
    return DecodeSystemPart(plain.data(), SystemPartChecksumStart(InfoOf(config)), m_block.system);
}

bool CSimConfigStore::WriteCameraPart(const BYTE* wire, const DvrSimConfig& config)
{
    std::vector<BYTE> plain(wire, wire + DvrConfigBlock::kCameraSize);
    Crypt(config, plain.data(), plain.size());
    return DecodeCameraPart(plain.data(), CameraPartChecksumStart(InfoOf(config)), m_block.camera);
}
