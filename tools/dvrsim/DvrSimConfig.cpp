/*
 * Reads the simulator's "key = value" configuration text into a DvrSimConfig. It also answers
 * lookups from it (camera titles, users, the protocol key) and lays out the 512-byte login
 * information record. Parse works through the text line by line and writes each value into the
 * fields as soon as it is read. It stops at the first line it cannot use, so the lines before it
 * stay applied. FitEventLogToFiles is meant to run after parsing, since it reads eventLogGiven and
 * fileCount.
 */
#include "DvrSimConfig.h"

#include "SimDvrLog.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocolKey.h"
#include "dvrlib/DvrUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& text)
{
    // Both ends are searched; for a blank text the end iterator falls at or before begin, so an
    // empty string comes back.
    const auto begin = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    const auto end = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    return begin < end ? std::string(begin, end) : std::string();
}

bool ParseNumber(const std::string& text, unsigned long max, unsigned long* value)
{
    // Checked here because strtoul leaves end at the terminator for an empty text and would accept
    // it as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    // Base 0 also takes "0x" hex and a leading-0 octal; any trailing character, spaces included,
    // is refused.
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (*end != 0 || v > max)
        return false;
    *value = v;
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    // getline yields no part after a trailing separator, so "admin:" gives one part, not two.
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

}  // namespace

bool DvrSimConfig::Parse(const std::string& text, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    // Counts every line, blank and comment-only ones too, so an error names the line as it stands
    // in the file.
    int number = 0;
    bool usersGiven = false;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        const std::size_t hash = line.find('#');
        // Everything from '#' on is cut before trimming, so a '#' can never appear in a value.
        if (hash != std::string::npos)
            line.erase(hash);
        line = Trim(line);
        if (line.empty())
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("expected key = value");
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        unsigned long n = 0;
        if (key == "model" || key == "variant" || key == "audio") {
            // Variant and audio fill a 4-bit nibble of the model word, hence 15; the model code is
            // limited to 9.
            if (!ParseNumber(value, key == "model" ? 9 : 15, &n))
                return fail("bad " + key);
            (key == "model" ? modelCode : key == "variant" ? modelVariant : audioCoding) = static_cast<BYTE>(n);
        } else if (key == "version" || key == "version2" || key == "locked") {
            if (!ParseNumber(value, 255, &n))
                return fail("bad " + key);
            (key == "version" ? version : key == "version2" ? version2 : systemLocked) = static_cast<BYTE>(n);
        } else if (key == "mac") {
            std::vector<BYTE> bytes;
            if (!ParseHexBytes(value, &bytes) || bytes.size() != 3)
                return fail("mac takes three octets, e.g. 00:1A:2B");
            std::copy(bytes.begin(), bytes.end(), mac);
        } else if (key == "name") {
            if (value.size() > 16)
                return fail("name longer than 16 characters");
            name = value;
        } else if (key.rfind("title", 0) == 0) {
            unsigned long index = 0;
            // The digits after "title" pick a 1-based slot: title3 fills titles[2], and any gap
            // before it stays empty so Title falls back to "CAM nn".
            if (!ParseNumber(key.substr(5), 16, &index) || index == 0)
                return fail("titles are title1 to title16");
            if (value.size() > 16)
                return fail("title longer than 16 characters");
            if (titles.size() < index)
                titles.resize(index);
            titles[index - 1] = value;
        } else if (key == "channels") {
            if (!ParseNumber(value, 16, &n) || n == 0)
                return fail("channels is 1 to 16");
            // A mask of the first n cameras: 3 gives 0x0007, 16 gives 0xFFFF; a later installed
            // line overrides it, and so does an earlier one that this line follows.
            installedMask = static_cast<WORD>((1u << n) - 1);
        } else if (key == "installed" || key == "signal") {
            if (!ParseNumber(value, 0xFFFF, &n))
                return fail("bad " + key + " mask");
            (key == "installed" ? installedMask : signalMask) = static_cast<WORD>(n);
        } else if (key == "user") {
            const std::vector<std::string> parts = Split(value, ':');
            // Two to four parts; the ID may not be empty, the password may.
            if (parts.size() < 2 || parts.size() > 4 || parts[0].empty() || parts[0].size() > 8 || parts[1].size() > 8)
                return fail("user is id:password[:rights[:permitted mask]], ID and password at most 8 characters");
            DvrSimUser user{parts[0], parts[1]};
            if (parts.size() > 2 && !ParseNumber(parts[2], 0xFFFF, &n))
                return fail("bad user rights");
            if (parts.size() > 2)
                user.rights = static_cast<WORD>(n);
            if (parts.size() > 3 && !ParseNumber(parts[3], 0xFFFF, &n))
                return fail("bad user mask");
            if (parts.size() > 3)
                user.permittedMask = static_cast<WORD>(n);
            // The first user line drops the default admin account; each later one adds to the
            // list. A duplicate ID is kept, and FindUser takes the first match.
            if (!usersGiven)
                users.clear();
            usersGiven = true;
            users.push_back(user);
        } else if (key == "files" || key == "syslog" || key == "eventlog") {
            if (!ParseNumber(value, 0xFFFFFFFFul, &n))
                return fail("bad " + key + " count");
            (key == "files" ? fileCount : key == "syslog" ? systemLogCount : eventLogCount) = static_cast<DWORD>(n);
            // Only an eventlog line marks the length as given; a files line leaves it for
            // FitEventLogToFiles to derive.
            eventLogGiven = eventLogGiven || key == "eventlog";
        } else if (key == "logwrapped") {
            if (!ParseNumber(value, 1, &n))
                return fail("logwrapped is 0 or 1");
            logWrapped = n != 0;
        } else if (key == "present") {
            if (!ParseNumber(value, 1, &n))
                return fail("present is 0 or 1");
            recordPresent = n != 0;
        } else if (key == "silence") {
            const std::vector<std::string> parts = Split(value, ':');
            unsigned long after = 0;
            unsigned long length = 0;
            // The first number must be at least 1. A missing second one leaves the length 0, which
            // the header reads as silent for good: "60" and "60:" both do this.
            if (parts.empty() || parts.size() > 2 || !ParseNumber(Trim(parts[0]), 86400, &after) || after == 0 ||
                (parts.size() == 2 && !ParseNumber(Trim(parts[1]), 86400, &length)))
                return fail("silence is SECONDS[:SECONDS], the first 1 or more");
            silenceAfterSeconds = static_cast<unsigned>(after);
            silenceForSeconds = static_cast<unsigned>(length);
        } else if (key == "block") {
            if (value != "plausible" && value != "pattern")
                return fail("block is plausible or pattern");
            patternBlock = value == "pattern";
        } else if (key == "store") {
            if (value.empty())
                return fail("store names a file");
            storePath = value;
        } else if (key == "key") {
            std::vector<BYTE> bytes;
            if (!ParseHexBytes(value, &bytes) || bytes.size() > 256)
                return fail("key is 1 to 256 bytes in hex");
            // An accepted empty value would leave protocolKey empty, which Key answers with the
            // installation's key.
            protocolKey = std::move(bytes);
        } else {
            return fail("unknown key " + key);
        }
    }
    return true;
}

bool DvrSimConfig::Load(const std::string& path, std::string* error)
{
    std::ifstream file(path);
    if (!file) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    // The whole file is read into memory and parsed at once; error then carries Parse's
    // line-numbered message.
    text << file.rdbuf();
    return Parse(text.str(), error);
}

void DvrSimConfig::FitEventLogToFiles()
{
    if (!eventLogGiven)
        eventLogCount = static_cast<DWORD>(std::min<unsigned long long>(1ull * SimDvrLog::kEventsPerHour * fileCount, 0xFFFFFFFFull));
}

std::string DvrSimConfig::Title(int camera) const
{
    // Camera 2 with no title of its own reads "CAM 03".
    if (camera >= 0 && static_cast<std::size_t>(camera) < titles.size() && !titles[camera].empty())
        return titles[camera];
    char text[16];
    std::snprintf(text, sizeof(text), "CAM %02d", camera + 1);
    return text;
}

const DvrSimUser* DvrSimConfig::FindUser(const std::string& id, const std::string& password) const
{
    for (const DvrSimUser& user : users) {
        // Both ID and password must match exactly; the pointer is into users and lasts only while
        // that vector is unchanged.
        if (user.id == id && user.password == password)
            return &user;
    }
    return nullptr;
}

std::vector<BYTE> DvrSimConfig::BuildInfoRecord(const DvrSimUser& user, BYTE systemId) const
{
    std::vector<BYTE> record(512, 0);
    // Model code in the high byte, then the audio and variant nibbles: model 3, audio 3, variant 0
    // give 0x0330.
    WriteBE16(&record[0], static_cast<WORD>((modelCode << 8) | ((audioCoding & 0xF) << 4) | (modelVariant & 0xF)));
    record[2] = version;
    record[3] = systemId;
    std::memcpy(&record[4], mac, 3);
    // Name and titles are cut at 16 bytes and get no terminator when they fill their field; the
    // zeroed record pads shorter ones.
    std::memcpy(&record[8], name.data(), std::min<std::size_t>(name.size(), 16));
    for (int channel = 0; channel < 16; ++channel) {
        const std::string title = Title(channel);
        std::memcpy(&record[24 + 16 * channel], title.data(), std::min<std::size_t>(title.size(), 16));
    }
    record[281] = videoStandard;
    WriteBE16(&record[282], user.rights);
    WriteBE16(&record[284], installedMask);
    WriteBE16(&record[286], user.permittedMask);
    record[288] = systemLocked;
    record[289] = version2;
    WriteBE16(&record[290], signalMask);
    return record;
}

std::vector<BYTE> DvrSimConfig::Key() const
{
    return protocolKey.empty() ? ProtocolKeySetting() : protocolKey;
}
