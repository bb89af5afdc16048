/*
 * Turns PTZ commands, remote-control key codes and channel masks into readable text. Key codes are
 * first looked up as plain keys (digits and a fixed table), and then, for Alt, as a plain key's
 * code plus 96. Each function falls back to the bare numbers when it finds no name.
 */
#include "SimCommandNames.h"

#include <iterator>

namespace SimCommandNames {

namespace {

struct KeyName {
    BYTE code;
    const char* name;
};

// The DVR's front panel keys as the remote controller sends them.
constexpr KeyName kKeys[] = {
    {16, "Lock/Unlock"}, {17, "Esc"}, {18, "Alt"}, {19, "key released"}, {38, "up, held"}, {39, "down, held"},
    {40, "left, held"}, {41, "right, held"}, {59, "ID"}, {64, "Function #01"}, {65, "Function #02"}, {66, "Function #03"},
    {73, "Status"}, {75, "Freeze"}, {77, "Backup"}, {78, "Record"}, {91, "Search"}, {94, "Display"}, {96, "up"},
    {97, "down"}, {98, "left"}, {99, "right"}, {104, "Enter"},
};

std::string PlainKey(BYTE code)
{
    // Codes 48 to 57 are the digits 0 to 9.
    if (code >= 48 && code <= 57)
        return "digit " + std::to_string(code - 48);
    for (const KeyName& key : kKeys) {
        if (key.code == code)
            return key.name;
    }
    // The empty string means no name; RemoteKey relies on it to try the Alt form.
    return std::string();
}

}  // namespace

std::string Ptz(BYTE command, BYTE value)
{
    static const char* const kMoves[] = {"pan/tilt up",        "pan/tilt down",     "pan/tilt left",       "pan/tilt right",
                                         "pan/tilt up-right",  "pan/tilt up-left",  "pan/tilt down-right", "pan/tilt down-left",
                                         "zoom in",            "zoom out",          "focus near",          "focus far",
                                         "iris open",          "iris close"};
    // Commands 0 to 13 are moves, reported with their speed value.
    if (command < std::size(kMoves))
        return std::string(kMoves[command]) + " (speed " + std::to_string(value) + ")";
    if (command == 14)
        return "stop";
    if (command == 18 || command == 19)
        return std::string(command == 18 ? "save preset " : "go to preset ") + std::to_string(value + 1);
    static const BYTE kAuxiliary[] = {20, 21, 22, 23, 24, 25, 26, 32, 33};
    for (std::size_t n = 0; n < std::size(kAuxiliary); ++n) {
        // The auxiliary number is the position in this list, from 1: command 32 is auxiliary key
        // 8.
        if (kAuxiliary[n] == command)
            return "auxiliary key " + std::to_string(n + 1);
    }
    return "command " + std::to_string(command) + ", value " + std::to_string(value);
}

std::string RemoteKey(BYTE code)
{
    std::string name = PlainKey(code);
    // Alt with a key: the key's code + 96.
    if (name.empty() && code >= 48 + 96 && code <= 126 + 96) {
        const std::string plain = PlainKey(static_cast<BYTE>(code - 96));
        name = "Alt+" + (plain.empty() ? "code " + std::to_string(code - 96) : plain);
    }
    // A named key carries its code in brackets; a code with no name reads "code 10".
    return name.empty() ? "code " + std::to_string(code) : name + " (" + std::to_string(code) + ")";
}

std::string Numbers(DWORD mask, int bits)
{
    std::string out;
    for (int n = 0; n < bits; ++n) {
        if (!(mask & (1u << n)))
            continue;
        int last = n;
        // Extends the run through consecutive set bits, so mask 0x000B with 16 bits reads "1-2,
        // 4".
        while (last + 1 < bits && (mask & (1u << (last + 1))))
            ++last;
        out += (out.empty() ? "" : ", ") + std::to_string(n + 1);
        if (last > n)
            out += "-" + std::to_string(last + 1);
        // Resumes after the run; the loop's own increment moves past it.
        n = last;
    }
    // No set bits among the first bits gives "none".
    return out.empty() ? "none" : out;
}

}  // namespace SimCommandNames
