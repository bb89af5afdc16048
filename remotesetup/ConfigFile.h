// Configuration files (.cfg): a DVR's camera and system parts on disk.
//
// Layout, 5,184 bytes: a 64-byte plain ConfigFileHeader, then the 4,096-byte
// camera part and the 1,024-byte system part exactly as the block holds them
// (host order, their last four bytes as they stand), enciphered with RC4 as
// one stream whose key is the 64 header bytes. No check value, no length
// field; the status part and the block's slot and flag words are not stored.
#pragma once

#include "dvrlib/DvrRecords.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

class QWidget;

struct ConfigFileHeader {
    char title[32];      // kConfigFileTitle, zero-padded
    BYTE modelCode[2];   // system part offset 0, little-endian
    BYTE firmware;       // status byte 11
    BYTE videoStandard;  // status byte 10 (non-zero NTSC)
    BYTE build;          // status byte 115
    BYTE reserved[27];   // zero
};
static_assert(sizeof(ConfigFileHeader) == 64);

constexpr const char* kConfigFileTitle = "KAL-Vemro Configuration File";
constexpr std::size_t kConfigFileSize = sizeof(ConfigFileHeader) + DvrConfigBlock::kCameraSize + DvrConfigBlock::kSystemSize;
static_assert(kConfigFileSize == 5184);

// String ids of the configuration file messages.
constexpr UINT kStrWrongConfigFile = 30801;
constexpr UINT kStrWrongModelVersion = 30813;
constexpr UINT kStrMismatchedVersion = 30817;
constexpr UINT kStrWarningCaption = 30893;

ConfigFileHeader MakeConfigFileHeader(const DvrConfigBlock& block);

// What a file's header says about loading it into a block.
enum class ConfigFileCheck {
    Apply,       // same model, standard, firmware and build
    AskVersion,  // same model and standard, build or firmware 1.5/2.0 differ: ask first
    WrongTitle,  // not a configuration file
    WrongModel,  // another model or video standard, or an incompatible firmware
};
ConfigFileCheck CheckConfigFileHeader(const ConfigFileHeader& header, const DvrConfigBlock& block);

// The whole file of a block (kConfigFileSize bytes).
QByteArray EncodeConfigFile(const DvrConfigBlock& block);
// Puts the parts of a whole file (kConfigFileSize bytes, header checked)
// into the block: the whole camera part, and unless the DVR takes no system
// part, the system part without the block's own model code, reserved byte
// 2, addresses and masks (4-19), boot protocol (32) and port (646-647).
void ApplyConfigFile(const QByteArray& file, DvrConfigBlock& block, bool systemPartLock);

// Writes the block's file; the file appears whole or not at all (an
// existing file is replaced only when the new one was written completely).
// False when the name is empty or anything could not be written.
bool WriteConfigFile(const QString& path, const DvrConfigBlock& block);
// Reads, checks and applies a file into the block, asking through the
// prompt seam where the checks ask: an empty name or an unreadable file
// fails silently; a file of another size or title, another model, video
// standard or incompatible firmware fails with a warning; a declined
// version question fails. The block changes only on success.
bool ReadConfigFile(const QString& path, DvrConfigBlock& block, bool systemPartLock, QWidget* parent);

// The default name of a new file: "<DVR>@<model>_<major><minor>_<NTSC|PAL>.cfg"
// for model numbers 3-9, else "Unknown". Path separators of the DVR name
// become "_".
QString MakeConfigFileName(const QString& dvrName, const DvrInfoRecord* info, const DvrStatusRecord& status);
// True when the name ends in ".cfg", whatever the case.
bool IsConfigFileName(const QString& name);
