/*
 * Answers the simulated DVR's control commands beyond login, information and keep-alive, and keeps
 * what they leave behind for the tests to read. Handle first logs the line Describe builds, then
 * picks a path by command: configuration commands go to HandleConfig, recording and transfer
 * commands go to HandleRecording, sensor switching goes to SwitchSensors, and the rest are
 * answered inline through the caller's reply function. One mutex guards the stored block, the
 * per-client open and transfer recordings, the cached recordings, the made log records, and the
 * recorded texts, PTZ commands and setup ids. Handlers release that mutex before calling reply or
 * a listener. The file list holds the configuration's fixed files, then, when recordPresent is
 * set, one file per hour counted from m_presentFrom.
 */
#include "CSimCommandHandler.h"

#include "SimCommandNames.h"
#include "SimConfigChanges.h"
#include "SimDvrLog.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrUtilities.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A 4-byte big-endian value, the payload of the short numeric replies (file count, alarm and
// sensor masks).
std::vector<BYTE> Value32(DWORD value)
{
    std::vector<BYTE> bytes(4);
    WriteBE32(bytes.data(), value);
    return bytes;
}

// A data reply: u32 offset, u32 length, the bytes.
std::vector<BYTE> DataReply(DWORD offset, const std::vector<BYTE>& data)
{
    // Layout example: offset 0x100 with 3 data bytes gives an 11-byte reply, 00 00 01 00, 00 00 00
    // 03, then the three bytes.
    std::vector<BYTE> reply(8);
    WriteBE32(&reply[0], offset);
    WriteBE32(&reply[4], static_cast<DWORD>(data.size()));
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

// A text message as deciphered and as a DVR shows it: what stands in front
// of byte 43 (the end of its screen line), up to a zero; what follows is
// never read.
std::string MessageText(std::vector<BYTE> text, const DvrSimConfig& config)
{
    // The text is taken by value so that deciphering it in place leaves the caller's payload
    // untouched; RC4 with the configuration's key both ciphers and deciphers.
    const std::vector<BYTE> key = config.Key();
    Rc4State state;
    Rc4SetKey(&state, key.data(), static_cast<int>(key.size()));
    Rc4Crypt(&state, text.data(), text.size());
    const char* chars = reinterpret_cast<const char*>(text.data());
    // strnlen is bounded by both the buffer size and kTextMessageChars, so a message without a
    // zero still stops at the screen line and never reads past the vector.
    return std::string(chars, strnlen(chars, std::min<std::size_t>(text.size(), kTextMessageChars)));
}

}  // namespace

CSimCommandHandler::CSimCommandHandler(const DvrSimConfig& config) : m_store(config)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The present recordings start at the full hour before the current one. Example: built at
    // 14:20, m_presentFrom is 13:00 today, so the first present file covers 13:00 to 14:00.
    m_presentFrom = QDateTime(now.date(), QTime(now.time().hour(), 0)).addSecs(-3600);
}

bool CSimCommandHandler::Handle(int client, WORD command, const std::vector<BYTE>& payload, const DvrSimConfig& config,
                                const DvrSimUser& user, const ReplyFunction& reply)
{
    // Describe runs before any handler takes m_mutex. Its log-page branch locks the same mutex,
    // and the log line then comes ahead of the lines the handlers write themselves.
    if (m_log) {
        const std::string line = Describe(command, payload, config);
        if (!line.empty())
            Log(client, line);
    }
    switch (command) {
    case CMD_CONFIG_SYSTEM_READ:
    case CMD_CONFIG_CAMERA_READ:
    case CMD_STATUS_RECORD:
    case CMD_CONFIG_SYSTEM_WRITE:
    case CMD_CONFIG_CAMERA_WRITE:
        HandleConfig(client, command, payload, config, user, reply);
        return true;
    case CMD_FILE_LIST:
        reply(command, 0, Value32(FileCount(config)));
        return true;
    case CMD_FILE_LIST_PAGE: {
        // A page request shorter than 8 bytes gets no reply at all.
        if (payload.size() < 8)
            return true;
        const DWORD first = ReadBE32(&payload[0]);
        // The asked count is capped at kFileListPageEntries. Example: first 5, asked 100, 12 files
        // gives n = min(cap, 7) = 7. If first is at or past the count, the page is empty.
        const DWORD asked = std::min<DWORD>(ReadBE32(&payload[4]), kFileListPageEntries);
        const DWORD count = FileCount(config);
        const DWORD n = first < count ? std::min(asked, count - first) : 0;
        std::vector<BYTE> page(8 + static_cast<std::size_t>(n) * sizeof(RemoteFileEntry));
        WriteBE32(&page[0], first);
        WriteBE32(&page[4], n);
        for (DWORD i = 0; i < n; ++i) {
            const RemoteFileEntry entry = FileEntry(first + i, config);
            // Entries are copied as the raw bytes of RemoteFileEntry, so the page carries that
            // struct's in-memory layout.
            std::memcpy(&page[8 + i * sizeof(entry)], &entry, sizeof(entry));
        }
        reply(command, 0, page);
        return true;
    }
    case CMD_FIND_FILE_AT: {
        // The request must hold 32 bytes, though only the first 12 (six big-endian 16-bit date and
        // time fields) are read.
        if (payload.size() < 32)
            return true;
        int fields[6];
        for (int n = 0; n < 6; ++n)
            fields[n] = ReadBE16(&payload[2 * n]);
        const long file = FileAt(fields, config);
        // The answer echoes the request's first 16 bytes. Only when a file is found does the
        // NUL-terminated file name follow, so an echo with nothing after it means no file.
        std::vector<BYTE> answer(payload.begin(), payload.begin() + 16);
        if (file >= 0) {
            const std::string name = SimRecordings::FileName(static_cast<DWORD>(file));
            answer.insert(answer.end(), name.begin(), name.end());
            answer.push_back(0);
        }
        reply(command, 0, answer);
        return true;
    }
    case CMD_OPEN_FILE:
    case CMD_INDEX_BLOCK:
    case CMD_PLAYBACK_DATA:
    case CMD_SAVE_DATA:
    case CMD_STOP_PLAYBACK:
    case CMD_TRANSFER_OPEN:
    case CMD_TRANSFER_READ:
        HandleRecording(client, command, payload, config, reply);
        return true;
    case CMD_LOG_PAGE:
    case CMD_LOG_PAGE_EXT: {
        // Both a login without the logs right and a request too short for its two 32-bit values
        // are answered as not authorized.
        if (!(user.rights & DVR_RIGHT_LOGS) || payload.size() < 8) {
            reply(command, DVR_STATUS_NOT_AUTHORIZED, {});
            return true;
        }
        const bool eventLog = command == CMD_LOG_PAGE_EXT;
        std::vector<DvrLogEntry> made;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The made records are copied under the lock, so the page is built and sent with the
            // mutex released while LogEvent may be adding records.
            made = m_made[eventLog];
        }
        reply(command, 0,
              SimDvrLog::PageReply(eventLog, ReadBE32(&payload[0]), ReadBE32(&payload[4]),
                                   eventLog ? config.eventLogCount : config.systemLogCount, config.logWrapped, config.logOldRecord,
                                   made));
        return true;
    }
    case CMD_SENSOR_MASK:
        SwitchSensors(client, payload, reply);
        return true;
    case CMD_ALARM_OUTPUTS: {
        // The DVR answers with the mask in force, the one just set, and its
        // status tells it from now on.
        const DWORD mask = payload.size() >= 4 ? ReadBE32(payload.data()) : 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            DvrConfigBlock block = m_store.Block();
            block.status.alarmOutputs = static_cast<WORD>(mask);
            m_store.SetBlock(block);
        }
        reply(command, 0, Value32(mask));
        return true;
    }
    case CMD_SETUP_COMMAND:
        reply(command, config.systemLocked ? DVR_STATUS_NOT_AUTHORIZED : 0, {});
        return true;
    case CMD_CAMERA_CONTROL:
        reply(command, 0, {});
        return true;
    case CMD_PTZ:
        // PTZ commands get no reply. Only a payload of at least 4 bytes is recorded, and only its
        // first three bytes are kept.
        if (payload.size() >= 4) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ptz.push_back(PtzCommand{payload[0], payload[1], payload[2]});
        }
        return true;
    case CMD_TEXT_MESSAGE:
        // Only a message of exactly kTextMessageBytes is recorded, and no reply is sent either
        // way.
        if (payload.size() == kTextMessageBytes) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_texts.push_back(MessageText(payload, config));
        }
        return true;
    case CMD_CONTROL_RECORD:
    case CMD_CONTROL_DATA:
        reply(command, 0, {});
        return true;
    case CMD_REMOTE_KEY:
        // The key is not acted on; only the rights decide the status.
        reply(command, (user.rights & DVR_RIGHT_REMOTE_KEYS) ? 0 : DVR_STATUS_NOT_AUTHORIZED, {});
        return true;
    default:
        return false;
    }
}

bool CSimCommandHandler::LogEvent(const SimEvent& event, const std::tm& moment)
{
    // Each event goes to the system log (index 0) or the event log (index 1), as
    // SimDvrLog::InEventLog decides. Once that log holds kMostMadeRecords records, later events
    // are dropped and false is returned.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<DvrLogEntry>& log = m_made[SimDvrLog::InEventLog(event)];
    if (log.size() >= SimDvrLog::kMostMadeRecords)
        return false;
    log.push_back(SimDvrLog::MadeRecord(event, moment));
    return true;
}

void CSimCommandHandler::SwitchSensors(int client, const std::vector<BYTE>& payload, const ReplyFunction& reply)
{
    // A short payload is still answered: it is logged, the mask becomes 0, and nothing changes.
    if (payload.size() < 4)
        Log(client, "sensor trigger without a mask");
    const WORD mask = payload.size() >= 4 ? static_cast<WORD>(ReadBE32(payload.data())) : 0;
    WORD before;
    WORD after;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        DvrConfigBlock block = m_store.Block();
        before = block.status.sensorMask;
        // XOR switches over each input in the mask. Example: before 0b0101, mask 0b0011 gives
        // after 0b0110, so on = mask & after = 0b0010 (input 1) and off = mask & before = 0b0001
        // (input 0).
        after = static_cast<WORD>(before ^ mask);
        block.status.sensorMask = after;
        m_store.SetBlock(block);
    }
    const WORD on = mask & after;
    const WORD off = mask & before;
    auto tell = [&](WORD inputs, const char* how) {
        // inputs & (inputs - 1) is nonzero only when more than one bit is set, which chooses the
        // plural wording.
        if (inputs)
            Log(client, (inputs & (inputs - 1) ? "sensor inputs " : "sensor input ") + SimCommandNames::Numbers(inputs) + how);
    };
    tell(on, " switched on");
    tell(off, " switched off");
    // The DVR answers with the inputs on now, as its status tells them.
    reply(CMD_SENSOR_MASK, 0, Value32(after));
    // Events are told after the reply and outside the lock, one per input switched on, from bit 0
    // to bit 15. Nothing is told when no listener is set.
    for (int n = 0; n < 16 && m_onEvent; ++n) {
        if (on & (1u << n))
            m_onEvent(SimEvent{SimEvent::Sensor, n});
    }
}

void CSimCommandHandler::HandleConfig(int client, WORD command, const std::vector<BYTE>& payload, const DvrSimConfig& config,
                                      const DvrSimUser& user, const ReplyFunction& reply)
{
    // A unique_lock is used so each case can unlock before calling reply or m_onApply, which run
    // the caller's code.
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool setup = (user.rights & DVR_RIGHT_REMOTE_SETUP) != 0;
    switch (command) {
    case CMD_CONFIG_SYSTEM_READ: {
        const std::vector<BYTE> part = m_store.SystemPart(config);
        lock.unlock();
        // A read without the remote setup right still builds the part, but answers not authorized
        // with an empty payload.
        reply(command, setup ? 0 : DVR_STATUS_NOT_AUTHORIZED, setup ? part : std::vector<BYTE>());
        break;
    }
    case CMD_CONFIG_CAMERA_READ: {
        if (payload.size() >= 4)
            m_setupIds.push_back(ReadBE32(payload.data()));
        const std::vector<BYTE> part = m_store.CameraPart(config);
        lock.unlock();
        reply(command, setup ? 0 : DVR_STATUS_NOT_AUTHORIZED, setup ? part : std::vector<BYTE>());
        break;
    }
    case CMD_STATUS_RECORD: {
        const std::vector<BYTE> part = m_store.StatusPart(config);
        lock.unlock();
        reply(command, setup ? 0 : DVR_STATUS_NOT_AUTHORIZED, setup ? part : std::vector<BYTE>());
        break;
    }
    case CMD_CONFIG_SYSTEM_WRITE: {
        WORD status = 0;
        // Snapshots before and after the write feed the change summary in the log line. They are
        // taken under the lock so that no other write can land between them.
        const DvrConfigBlock before = m_store.Block();
        if (!(user.rights & DVR_RIGHT_CONFIG_WRITE) || config.systemLocked)
            status = DVR_STATUS_NOT_AUTHORIZED;
        else if (payload.size() != DvrConfigBlock::kSystemSize || !m_store.WriteSystemPart(payload.data(), config))
            status = CMD_CONFIG_SYSTEM_WRITE;  // the data do not check out
        else
            ++m_systemWrites;
        const DvrConfigBlock after = m_store.Block();
        lock.unlock();
        // The new settings are in force and stored before the DVR tells of
        // the write: a client that has the answer reads what it wrote.
        if (status == 0 && m_onApply)
            m_onApply(after);
        if (status == 0)
            Log(client, "configuration written, system part: " + SimConfigChanges::System(before.system, after.system));
        else
            Log(client, status == DVR_STATUS_NOT_AUTHORIZED ? "configuration write refused: this login may not write the system part"
                                                            : "configuration write refused: the system part does not check out");
        reply(command, status, {});
        break;
    }
    case CMD_CONFIG_CAMERA_WRITE: {
        // Camera write layout: a 4-byte setup id, the camera part, then 4 more bytes that are kept
        // as m_cameraWriteTail.
        constexpr std::size_t kExpected = 4 + DvrConfigBlock::kCameraSize + 4;
        WORD status = 0;
        const DvrConfigBlock before = m_store.Block();
        if (!(user.rights & DVR_RIGHT_CONFIG_WRITE)) {
            status = DVR_STATUS_NOT_AUTHORIZED;
        } else if (payload.size() != kExpected || !m_store.WriteCameraPart(payload.data() + 4, config)) {
            status = CMD_CONFIG_CAMERA_WRITE;
        } else {
            ++m_cameraWrites;
            m_setupIds.push_back(ReadBE32(payload.data()));
            m_cameraWriteTail.assign(payload.end() - 4, payload.end());
            // Recordings show the titles in force when they are made.
            m_recordings.clear();
            m_presentDigests.clear();
        }
        const DvrConfigBlock after = m_store.Block();
        lock.unlock();
        if (status == 0 && m_onApply)
            m_onApply(after);
        if (status == 0)
            Log(client, "configuration written, camera part (slot " + std::to_string(ReadBE32(payload.data())) +
                            "): " + SimConfigChanges::Camera(before.camera, after.camera));
        else
            Log(client, status == DVR_STATUS_NOT_AUTHORIZED ? "configuration write refused: this login may not write the camera part"
                                                            : "configuration write refused: the camera part does not check out");
        reply(command, status, {});
        break;
    }
    default:
        break;
    }
}

DWORD CSimCommandHandler::FileCount(const DvrSimConfig& config) const
{
    // At or above the 99999 cap the fixed count is returned as it stands; this also keeps the
    // clamp's upper bound from falling below 1. Example: 10 fixed files, present from 13:00 and
    // now 14:20, gives hours 1 and so 10 + 2 = 12 files.
    if (!config.recordPresent || config.fileCount >= 99999)
        return config.fileCount;
    const qint64 hours = m_presentFrom.secsTo(QDateTime::currentDateTime()) / 3600;
    return config.fileCount + static_cast<DWORD>(std::clamp<qint64>(hours + 1, 1, 99999 - config.fileCount));
}

QDateTime CSimCommandHandler::PresentStart(DWORD index, const DvrSimConfig& config) const
{
    // Each present index is one hour past m_presentFrom. Example: with fileCount 10, index 12
    // starts two hours after it. Callers pass only indexes at or past config.fileCount.
    return m_presentFrom.addSecs(3600ll * (index - config.fileCount));
}

RemoteFileEntry CSimCommandHandler::FileEntry(DWORD index, const DvrSimConfig& config) const
{
    if (index < config.fileCount)
        return SimRecordings::Entry(index, config);
    const QDateTime start = PresentStart(index, config);
    return CSimPresentRecording::Entry(index, start, CSimPresentRecording::BlocksBy(start, QDateTime::currentDateTime()), config);
}

long CSimCommandHandler::FileAt(const int fields[6], const DvrSimConfig& config) const
{
    // Fixed files are searched first. Without recordPresent, the result of that search stands.
    const long file = SimRecordings::FileAt(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], config.fileCount);
    if (file >= 0 || !config.recordPresent)
        return file;
    const QDateTime time(QDate(fields[0], fields[1], fields[2]), QTime(fields[3], fields[4], fields[5]));
    // An invalid date or time, or one before m_presentFrom, finds no file.
    if (!time.isValid() || time < m_presentFrom)
        return -1;
    // Whole hours since m_presentFrom pick the file. Example: from 13:00, a search at 14:59:59
    // gives 7199 / 3600 = 1, so index fileCount + 1. That index must still be within the current
    // FileCount.
    const DWORD index = config.fileCount + static_cast<DWORD>(m_presentFrom.secsTo(time) / 3600);
    return index < FileCount(config) ? static_cast<long>(index) : -1;
}

std::shared_ptr<const SimRecordings::RecordedData> CSimCommandHandler::RecordingOf(DWORD index, const DvrSimConfig& config)
{
    if (index >= config.fileCount) {
        const QDateTime start = PresentStart(index, config);
        // A present recording is rebuilt on each call as far as it has grown by now. The digests
        // of earlier builds are shared through m_presentDigests, and operator[] creates an empty
        // entry the first time.
        return std::make_shared<CSimPresentRecording>(start, CSimPresentRecording::BlocksBy(start, QDateTime::currentDateTime()), config,
                                                      m_presentDigests[index]);
    }
    auto found = m_recordings.find(index);
    if (found == m_recordings.end())
        found = m_recordings.emplace(index, std::make_shared<SimRecordings::Recording>(SimRecordings::MakeRecording(index, config))).first;
    return found->second;
}

void CSimCommandHandler::HandleRecording(int client, WORD command, const std::vector<BYTE>& payload, const DvrSimConfig& config,
                                         const ReplyFunction& reply)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    switch (command) {
    case CMD_OPEN_FILE: {
        // The first 16 bytes of the request name the file, looked up among all listed files,
        // present ones included.
        const long file = payload.size() >= 16 ? SimRecordings::FindFile(payload.data(), FileCount(config)) : -1;
        if (file < 0) {
            // A failed open also drops the recording this client had open before, so the later
            // data reads fail.
            m_openFile.erase(client);
            lock.unlock();
            reply(command, CMD_OPEN_FILE, {});
            break;
        }
        const std::shared_ptr<const SimRecordings::RecordedData> recording = RecordingOf(static_cast<DWORD>(file), config);
        m_openFile[client] = recording;
        std::vector<BYTE> answer(12);
        // The answer is three big-endian values (data end, entry count, last block), followed by
        // the recording's header bytes.
        WriteBE32(&answer[0], recording->DataEnd());
        WriteBE32(&answer[4], recording->EntryCount());
        WriteBE32(&answer[8], recording->LastBlock());
        const std::vector<BYTE> header = recording->Range(0, SimRecordings::kHeaderSize);
        answer.insert(answer.end(), header.begin(), header.end());
        lock.unlock();
        reply(command, 0, answer);
        break;
    }
    case CMD_STOP_PLAYBACK:
        m_openFile.erase(client);
        lock.unlock();
        reply(command, 0, {});
        break;
    case CMD_TRANSFER_OPEN: {
        const long file = payload.size() >= 16 ? SimRecordings::FindFile(payload.data(), FileCount(config)) : -1;
        if (file < 0) {
            lock.unlock();
            reply(command, CMD_TRANSFER_OPEN, {});
            break;
        }
        m_transferFile[client] = RecordingOf(static_cast<DWORD>(file), config);
        std::vector<BYTE> answer(8);
        // The first four bytes of the transfer answer stay zero; the second four hold the file's
        // data end.
        WriteBE32(&answer[4], m_transferFile[client]->DataEnd());
        lock.unlock();
        reply(command, 0, answer);
        break;
    }
    default: {
        // Ranges of the opened recording (or the transfer file).
        const auto& files = command == CMD_TRANSFER_READ ? m_transferFile : m_openFile;
        const auto file = files.find(client);
        // No open file for this client, or a request without an offset, is answered with the
        // command's number as the status.
        if (file == files.end() || payload.size() < 4) {
            lock.unlock();
            reply(command, command, {});
            break;
        }
        const std::shared_ptr<const SimRecordings::RecordedData> recording = file->second;
        const DWORD offset = ReadBE32(payload.data());
        std::vector<BYTE> data;
        // An index block request reads the block at offset. Every other read needs a 32-bit length
        // after the offset, and without it the data stay empty and the read fails.
        if (command == CMD_INDEX_BLOCK)
            data = recording->BlockAt(offset);
        else if (payload.size() >= 8)
            data = recording->Range(offset, ReadBE32(&payload[4]));
        lock.unlock();
        // An empty range, for example one past the data end, fails in the same way as a missing
        // file.
        if (data.empty())
            reply(command, command, {});
        else
            reply(command, 0, DataReply(offset, data));
        break;
    }
    }
}

void CSimCommandHandler::SetNetworkPort(WORD port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    DvrConfigBlock block = m_store.Block();
    block.SetPort(port);
    m_store.SetBlock(block);
}

void CSimCommandHandler::Log(int client, const std::string& line) const
{
    // Lines are prefixed with the client's number, such as "client 3: ". Nothing is built when no
    // log function is set.
    if (m_log)
        m_log("client " + std::to_string(client) + ": " + line);
}

std::string CSimCommandHandler::Describe(WORD command, const std::vector<BYTE>& payload, const DvrSimConfig& config) const
{
    // Reads the NUL-bounded name of at most 16 bytes at offset at. A payload too short for all 16
    // bytes shows as "?".
    auto fileName = [&](std::size_t at) {
        return payload.size() >= at + 16
                   ? std::string(reinterpret_cast<const char*>(&payload[at]), strnlen(reinterpret_cast<const char*>(&payload[at]), 16))
                   : std::string("?");
    };
    switch (command) {
    case CMD_PTZ:
        if (payload.size() < 4)
            return "PTZ command too short";
        return "PTZ camera " + std::to_string(payload[0] + 1) + ": " + SimCommandNames::Ptz(payload[1], payload[2]);
    case CMD_CAMERA_CONTROL:
        return payload.empty() ? "camera control" : "PTZ control of camera " + std::to_string(payload[0] + 1) + " asked";
    case CMD_REMOTE_KEY:
        return payload.empty() ? "remote controller key without a code" : "remote controller key " + SimCommandNames::RemoteKey(payload[0]);
    case CMD_TEXT_MESSAGE: {
        if (payload.size() != kTextMessageBytes)
            return "text message of " + std::to_string(payload.size()) + " bytes ignored (a message has " +
                   std::to_string(kTextMessageBytes) + ")";
        return "text message \"" + MessageText(payload, config) + "\"";
    }
    case CMD_ALARM_OUTPUTS:
        return payload.size() < 4 ? "alarm outputs without a mask"
                                  : "alarm outputs on: " + SimCommandNames::Numbers(ReadBE32(payload.data()));
    case CMD_CONFIG_CAMERA_READ:
        // The system part is read first; one line tells the whole read.
        return "configuration read (slot " + (payload.size() >= 4 ? std::to_string(ReadBE32(payload.data())) : std::string("?")) + ")";
    case CMD_FILE_LIST:
        return "file list asked: " + std::to_string(FileCount(config)) + " files";
    case CMD_FIND_FILE_AT: {
        if (payload.size() < 12)
            return "time search";
        char text[64];
        std::snprintf(text, sizeof(text), "time search at %04u-%02u-%02u %02u:%02u:%02u", ReadBE16(&payload[0]), ReadBE16(&payload[2]),
                      ReadBE16(&payload[4]), ReadBE16(&payload[6]), ReadBE16(&payload[8]), ReadBE16(&payload[10]));
        return text;
    }
    case CMD_OPEN_FILE:
        return "playback of " + fileName(0);
    case CMD_STOP_PLAYBACK:
        return "playback stopped";
    case CMD_TRANSFER_OPEN:
        return "file transfer of " + fileName(0);
    case CMD_LOG_PAGE:
    case CMD_LOG_PAGE_EXT: {
        // The size question {0, 0} starts a download; its pages follow.
        const bool eventLog = command == CMD_LOG_PAGE_EXT;
        // Only the {0, 0} size request of a log download is logged. Its count adds the made
        // records to the configuration's fixed count, and the page requests that follow return an
        // empty line, so they are not logged.
        if (payload.size() >= 8 && ReadBE32(&payload[0]) == 0 && ReadBE32(&payload[4]) == 0) {
            std::size_t made = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                made = m_made[eventLog].size();
            }
            return std::string(eventLog ? "event log" : "system log") + " asked: " +
                   std::to_string((eventLog ? config.eventLogCount : config.systemLogCount) + made) + " records";
        }
        // An empty string tells Handle to log nothing for this command.
        return std::string();
    }
    case CMD_SETUP_COMMAND:
        return payload.size() >= 4 ? "setup command " + std::to_string(ReadBE32(payload.data())) : "setup command";
    case CMD_CONTROL_RECORD:
    case CMD_CONTROL_DATA:
        return std::string(command == CMD_CONTROL_RECORD ? "control record" : "control data") + " of " + std::to_string(payload.size()) +
               " bytes";
    default:
        return std::string();
    }
}

DvrConfigBlock CSimCommandHandler::StoredConfig() const
{
    // Each observation returns a copy taken under the lock, so a test thread gets a consistent
    // snapshot while the simulator's thread goes on writing.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_store.Block();
}

void CSimCommandHandler::SetStoredConfig(const DvrConfigBlock& block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_store.SetBlock(block);
}

int CSimCommandHandler::SystemWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_systemWrites;
}

int CSimCommandHandler::CameraWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cameraWrites;
}

std::vector<DWORD> CSimCommandHandler::SetupIds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_setupIds;
}

std::vector<BYTE> CSimCommandHandler::CameraWriteTail() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cameraWriteTail;
}

std::vector<std::string> CSimCommandHandler::TextMessages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_texts;
}

std::vector<CSimCommandHandler::PtzCommand> CSimCommandHandler::PtzCommands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ptz;
}
