// The configuration a simulated DVR starts with.
//
// The plausible block is what a 16-camera NTSC DVR of the configured model
// could hold after its installer set it up: every record, event, display,
// network and schedule value is one the DVR's own menus offer, the users are
// the simulator's users, the e-mail addresses, dial-up number and camera
// titles are readable, and the status part agrees with what the simulator
// serves (four internal disks holding the recorded files, the cameras with a
// signal, sound on cameras 1 and 2).
//
// The pattern block fills every byte that carries no name, title or port
// with a counting pattern instead, so that a byte turned or moved wrongly
// shows; tests ask for it with the configuration key "block = pattern".
#pragma once

#include "DvrSimConfig.h"

#include "dvrlib/DvrRecords.h"

#include <string>

namespace SimConfigBlock {

DvrConfigBlock Plausible(const DvrSimConfig& config);
DvrConfigBlock Pattern(const DvrSimConfig& config);
// The block the configuration asks for (its "block" key).
DvrConfigBlock Initial(const DvrSimConfig& config);

// The status record (host order) of a DVR of this configuration with
// nothing happening: disks, modules, temperatures, fans, the span of the
// recorded files, the cameras with a signal and those recording.
DvrStatusRecord Status(const DvrSimConfig& config);
// What of the status changes with the clock: the cameras recording now (as
// the recording setup has them record in this hour: those the recorded
// files of this hour hold) and, when the DVR records the present, the end
// of the recordings' span (now).
void UpdateRecordingStatus(DvrStatusRecord* status, const DvrSimConfig& config);

// The store file of a block: its system and camera parts as held (host
// order), 5,120 bytes. Load is false with a message when the file cannot be
// read or has another size; Save writes a new file and renames it over the
// old one, so a failed save leaves the old file whole.
bool Load(const std::string& path, DvrConfigBlock* block, std::string* error);
bool Save(const std::string& path, const DvrConfigBlock& block, std::string* error);

// The model word of the information record: model, audio coding, variant.
WORD ModelWord(const DvrSimConfig& config);

}  // namespace SimConfigBlock
