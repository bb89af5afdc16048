/*
 * Holds the simulated DVR's configuration block and converts its parts between stored form and the
 * enciphered wire form. A served system or camera part is copied, turned to wire order, given an
 * Adler32 checksum in its last four bytes seeded from information-record values, and enciphered
 * with RC4 under the configuration's key. A written part is deciphered by the same cipher on a
 * copy and handed to the decoder, which checks it and stores it in m_block. The status part
 * carries no checksum and may get its recording status refreshed before it goes out.
 */
#include "CSimConfigStore.h"

#include "SimConfigBlock.h"

#include "dvrlib/DvrConfigCodec.h"
#include "dvrlib/DvrUtilities.h"

#include <algorithm>
#include <cstring>

namespace {

// RC4 is symmetric, so this one routine both enciphers served parts and deciphers written ones; a
// fresh state per call makes every part start at the beginning of the key stream.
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
    // Value-initialised, so every field but the two set here is zero; only the version and the
    // video standard (as the low camera checksum) reach the checksum start values.
    DvrInfoRecord info{};
    info.version = config.version;
    info.cameraChecksumLow = config.videoStandard;
    return info;
}

// A stored part as a DVR sends it: exactly as stored (a port of 0 stays 0,
// byte 3 of the camera entries is the DVR's own), in wire order, with its
// checksum, enciphered.
std::vector<BYTE> Serve(const BYTE* part, std::size_t size, void (*turn)(BYTE*), DWORD start, const DvrSimConfig& config)
{
    std::vector<BYTE> wire(part, part + size);
    turn(wire.data());
    // The checksum covers every byte before the last four and is written into those four
    // big-endian, so size must be at least 4.
    const std::size_t sumOffset = size - 4;
    WriteBE32(&wire[sumOffset], Adler32(wire.data(), sumOffset, start));
    // Enciphering comes last, so the checksum is over the plain wire bytes, which is what the
    // write path checks after deciphering.
    Crypt(config, wire.data(), wire.size());
    return wire;
}

}  // namespace

CSimConfigStore::CSimConfigStore(const DvrSimConfig& config) : m_block(SimConfigBlock::Initial(config)) {}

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
    // With patternBlock set the record goes out exactly as stored; otherwise the recording status
    // is refreshed on this copy only, never in m_block.
    if (!config.patternBlock)
        SimConfigBlock::UpdateRecordingStatus(&record, config);
    TurnStatusRecord(&record, true);
    std::vector<BYTE> wire(sizeof(record));
    std::memcpy(wire.data(), &record, sizeof(record));
    Crypt(config, wire.data(), wire.size());
    return wire;
}

bool CSimConfigStore::WriteSystemPart(const BYTE* wire, const DvrSimConfig& config)
{
    // wire must hold at least kSystemSize bytes; deciphering works on a copy, and only the decoder
    // writes into m_block.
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
