// The events of the simulated DVR: motion on a camera, a sensor input, the
// video loss of a camera and a system warning (a disk's SMART alert). A DVR
// tells them to every logged-in client as an event text on the control
// connection (0x0103: a kind byte, a number, the DVR's moment) and pushes
// them to the alarm servers it knows (a push header and its status record
// with the event's bit).
//
// SimEventSchedule picks the events of a schedule in turn: each chosen
// kind, each with the next of the chosen cameras (sensors), round and round.
#pragma once

#include "DvrSimConfig.h"

#include "dvrlib/DvrRecords.h"

#include <ctime>
#include <string>
#include <vector>

struct SimEvent {
    enum Kind { Motion, Sensor, VideoLoss, Warning };
    static constexpr int kKinds = 4;

    Kind kind = Motion;
    int number = 0;  // camera or sensor, from 0; not used by a warning

    // "motion on camera 3", "sensor 2", "video loss on camera 5",
    // "system warning: SMART alert of disk 1".
    std::string Describe() const;
    // The text of 0x0103 at this local moment.
    std::vector<BYTE> Text(const std::tm& moment) const;
    // The push: header kind and sub-kind, and the status record (host
    // order) of the DVR at rest with the event's bit.
    BYTE PushKind() const;
    BYTE PushSubKind() const;
    DvrStatusRecord PushRecord(const DvrStatusRecord& atRest) const;
};

namespace SimEvents {

// A kind's name as typed: "motion", "sensor", "videoloss" (or "video-loss",
// "loss"), "warning".
bool ParseKind(const std::string& word, SimEvent::Kind* kind);
// A comma-separated list of kinds, or "all": a bit per kind.
bool ParseKinds(const std::string& text, unsigned* kinds, std::string* error);
// Numbers from 1 and ranges: "1-4,7" (1-16): a bit per camera from 0.
bool ParseNumbers(const std::string& text, WORD* mask, std::string* error);
// A line of standard input: "motion 3", "sensor 2", "videoloss 5",
// "warning", or a kind alone (camera or sensor 1). False with a message for
// anything else; an empty line is not an event.
bool ParseLine(const std::string& line, SimEvent* event, std::string* error);

}  // namespace SimEvents

class SimEventSchedule {
public:
    // kinds: a bit per SimEvent::Kind (0: all); numbers: the cameras and
    // sensors events name (0: all 16).
    SimEventSchedule(unsigned kinds = 0, WORD numbers = 0);
    SimEvent Next();

private:
    unsigned m_kinds;
    WORD m_numbers;
    int m_kind = -1;
    int m_number[SimEvent::kKinds] = {-1, -1, -1, -1};
};
