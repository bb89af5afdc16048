// The configuration the simulated DVR keeps: system, camera and status parts
// in host order. It serves them enciphered and checksummed as a DVR does and
// takes written parts only when their checksum matches.
#pragma once

#include "DvrSimConfig.h"

#include "dvrlib/DvrRecords.h"

#include <vector>

class CSimConfigStore {
public:
    // Starts with the block the configuration asks for (SimConfigBlock):
    // its DVR name, camera titles and a port of 0 (the DVR's way of saying
    // 2710).
    explicit CSimConfigStore(const DvrSimConfig& config);

    // The parts as sent: in wire order, checksummed with the start values of
    // the information record the simulator sends, enciphered with its key.
    std::vector<BYTE> SystemPart(const DvrSimConfig& config) const;
    std::vector<BYTE> CameraPart(const DvrSimConfig& config) const;
    std::vector<BYTE> StatusPart(const DvrSimConfig& config) const;

    // A written part as received (enciphered); false, keeping the stored
    // part, when its checksum does not match.
    bool WriteSystemPart(const BYTE* wire, const DvrSimConfig& config);
    bool WriteCameraPart(const BYTE* wire, const DvrSimConfig& config);

    // The stored parts (setup id and whole-read mark 0).
    const DvrConfigBlock& Block() const { return m_block; }
    void SetBlock(const DvrConfigBlock& block) { m_block = block; }

private:
    DvrConfigBlock m_block{};
};
