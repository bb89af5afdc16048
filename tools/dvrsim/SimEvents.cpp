/*
 * Turns a SimEvent into what the simulated DVR sends: a description, the eight-byte 0x0103 text
 * stamped with a local moment, and the push kinds plus a status record changed from the DVR's
 * at-rest one. SimEvents parses typed kind names, kind lists, camera ranges and standard-input
 * lines; on failure each parser returns false and leaves its output untouched, and all but
 * ParseKind also set a message. SimEventSchedule cycles through the chosen kinds and numbers.
 */
#include "SimEvents.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// Event text kinds (the client adds 32: '!', '"', '#').
constexpr BYTE kTextMotion = 1;
constexpr BYTE kTextSensor = 2;
constexpr BYTE kTextOther = 3;
// The second byte of an other-kind text: the low nibble 1 is a camera
// (video loss) warning; 0x20 a disk's SMART alert.
constexpr BYTE kOtherVideoLoss = 0x01;
constexpr BYTE kOtherSmartAlert = 0x20;

// Push kinds: 17 sensor, 18 motion, 20 a warning whose sub-kind tells which
// (0 a disk condition read from the record, 2 a camera).
constexpr BYTE kPushSensor = 17;
constexpr BYTE kPushMotion = 18;
constexpr BYTE kPushWarning = 20;
constexpr BYTE kPushSubDisk = 0;
constexpr BYTE kPushSubCamera = 2;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string SimEvent::Describe() const
{
    const std::string n = std::to_string(number + 1);
    switch (kind) {
    case Motion: return "motion on camera " + n;
    case Sensor: return "sensor " + n;
    case VideoLoss: return "video loss on camera " + n;
    case Warning: return "system warning: SMART alert of disk 1";
    }
    return std::string();
}

std::vector<BYTE> SimEvent::Text(const std::tm& moment) const
{
    // Starts from the warning case; motion and sensor put their 0-based number in the second byte,
    // and video loss only swaps the sub-code. Sensor 2 (number 1) gives a text starting 2, 1.
    BYTE first = kTextOther;
    BYTE second = kOtherSmartAlert;
    if (kind == Motion || kind == Sensor) {
        first = kind == Motion ? kTextMotion : kTextSensor;
        second = static_cast<BYTE>(number);
    } else if (kind == VideoLoss) {
        second = kOtherVideoLoss;
    }
    // tm_year counts from 1900, so the year byte is the year less 2000, cut to 8 bits; the month
    // becomes 1-based and a leap second 60 becomes 59.
    return {first,
            second,
            static_cast<BYTE>((moment.tm_year + 1900 - 2000) & 0xFF),
            static_cast<BYTE>(moment.tm_mon + 1),
            static_cast<BYTE>(moment.tm_mday),
            static_cast<BYTE>(moment.tm_hour),
            static_cast<BYTE>(moment.tm_min),
            static_cast<BYTE>(std::min(moment.tm_sec, 59))};
}

BYTE SimEvent::PushKind() const
{
    // Video loss and warning share push kind 20; PushSubKind tells them apart.
    return kind == Motion ? kPushMotion : kind == Sensor ? kPushSensor : kPushWarning;
}

BYTE SimEvent::PushSubKind() const
{
    return kind == VideoLoss ? kPushSubCamera : kPushSubDisk;
}

DvrStatusRecord SimEvent::PushRecord(const DvrStatusRecord& atRest) const
{
    DvrStatusRecord record = atRest;
    // Only the low 4 bits of number count: number 4 gives bit 0x0010.
    const WORD bit = static_cast<WORD>(1u << (number & 15));
    switch (kind) {
    // Motion and sensor replace their mask with the one bit rather than add it; video loss clears
    // the camera's bit in the status word.
    case Motion: record.motionMask = bit; break;
    case Sensor: record.sensorMask = bit; break;
    case VideoLoss: record.cameraStatus = static_cast<WORD>(record.cameraStatus & ~bit); break;
    case Warning: record.diskSmart = 0x01; break;
    }
    return record;
}

namespace SimEvents {

bool ParseKind(const std::string& word, SimEvent::Kind* kind)
{
    const std::string w = Lower(word);
    if (w == "motion")
        *kind = SimEvent::Motion;
    else if (w == "sensor")
        *kind = SimEvent::Sensor;
    else if (w == "videoloss" || w == "video-loss" || w == "loss")
        *kind = SimEvent::VideoLoss;
    else if (w == "warning")
        *kind = SimEvent::Warning;
    else
        return false;
    return true;
}

bool ParseKinds(const std::string& text, unsigned* kinds, std::string* error)
{
    if (Lower(text) == "all") {
        *kinds = (1u << SimEvent::kKinds) - 1;
        return true;
    }
    unsigned bits = 0;
    std::stringstream stream(text);
    std::string word;
    // Words are not trimmed, so "motion, sensor" fails on " sensor" and ",motion" fails on its
    // empty word; a trailing comma adds no word. Empty text leaves bits at 0.
    while (std::getline(stream, word, ',')) {
        SimEvent::Kind kind;
        if (!ParseKind(word, &kind)) {
            *error = "unknown event kind \"" + word + "\" (motion, sensor, videoloss, warning or all)";
            return false;
        }
        bits |= 1u << kind;
    }
    if (!bits) {
        *error = "no event kind given";
        return false;
    }
    *kinds = bits;
    return true;
}

bool ParseNumbers(const std::string& text, WORD* mask, std::string* error)
{
    unsigned bits = 0;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        const std::size_t dash = part.find('-');
        char* end = nullptr;
        const long from = std::strtol(part.c_str(), &end, 10);
        long to = from;
        // Without a dash the number must fill the part; with one, the first number must end right
        // at the dash, so "-3" and "2x-4" fail.
        bool good = end != part.c_str() && (dash == std::string::npos ? *end == 0 : end == part.c_str() + dash);
        if (good && dash != std::string::npos) {
            const char* rest = part.c_str() + dash + 1;
            to = std::strtol(rest, &end, 10);
            good = end != rest && *end == 0;
        }
        // "1-4,7" sets bits 0-3 and 6, giving mask 0x004F.
        if (!good || from < 1 || to > 16 || from > to) {
            *error = "bad camera numbers \"" + part + "\" (1-16, e.g. 1-4,7)";
            return false;
        }
        for (long n = from; n <= to; ++n)
            bits |= 1u << (n - 1);
    }
    if (!bits) {
        *error = "no camera given";
        return false;
    }
    *mask = static_cast<WORD>(bits);
    return true;
}

bool ParseLine(const std::string& line, SimEvent* event, std::string* error)
{
    std::istringstream words(line);
    std::string kindWord, numberWord, extra;
    // At most three words are read; a third is refused only after a number, so "motion 3 x" fails
    // and "warning 3" passes with a number that is never used.
    words >> kindWord >> numberWord >> extra;
    SimEvent::Kind kind;
    if (kindWord.empty() || !ParseKind(kindWord, &kind)) {
        *error = "type motion N, sensor N, videoloss N or warning (N: camera or sensor 1-16)";
        return false;
    }
    long number = 1;
    if (!numberWord.empty()) {
        char* end = nullptr;
        number = std::strtol(numberWord.c_str(), &end, 10);
        if (*end != 0 || number < 1 || number > 16 || !extra.empty()) {
            *error = "the camera or sensor is a number from 1 to 16";
            return false;
        }
    }
    event->kind = kind;
    event->number = static_cast<int>(number - 1);
    return true;
}

}  // namespace SimEvents

SimEventSchedule::SimEventSchedule(unsigned kinds, WORD numbers)
    : m_kinds(kinds & ((1u << SimEvent::kKinds) - 1) ? kinds : (1u << SimEvent::kKinds) - 1), m_numbers(numbers ? numbers : 0xFFFF)
{
}

// Each kind keeps its own number cursor: with motion and sensor chosen and mask 0x0005, events run
// motion 0, sensor 0, motion 2, sensor 2, then repeat. Both loops end because the constructor
// leaves a bit set in each mask.
SimEvent SimEventSchedule::Next()
{
    do
        m_kind = (m_kind + 1) % SimEvent::kKinds;
    while (!(m_kinds & (1u << m_kind)));
    int& number = m_number[m_kind];
    do
        number = (number + 1) % 16;
    while (!(m_numbers & (1u << number)));
    SimEvent event;
    event.kind = static_cast<SimEvent::Kind>(m_kind);
    event.number = number;
    return event;
}
