// The control commands the simulated DVR answers beyond login, information
// and keep-alive: file list, recorded files and their index, playback and
// segment-save data, file transfer, configuration read and write, status
// records, logs, sensor inputs and alarm outputs, camera control, PTZ, text
// messages and the remote controller. It runs on the simulator's thread;
// the observations may be read from any thread.
#pragma once

#include "CSimConfigStore.h"
#include "CSimPresentRecording.h"
#include "DvrSimConfig.h"
#include "SimEvents.h"
#include "SimRecordings.h"

#include "platform/WinTypes.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSimCommandHandler {
public:
    using ReplyFunction = std::function<void(WORD command, WORD status, const std::vector<BYTE>& payload)>;
    using LogFunction = std::function<void(const std::string& line)>;
    // Told the stored block after each accepted configuration write.
    using ApplyFunction = std::function<void(const DvrConfigBlock& block)>;

    struct PtzCommand {
        BYTE camera;
        BYTE command;
        BYTE value;
    };

    explicit CSimCommandHandler(const DvrSimConfig& config);

    // Answers a command of a logged-in client with the rights of user; false
    // when the command is not one of these.
    bool Handle(int client, WORD command, const std::vector<BYTE>& payload, const DvrSimConfig& config, const DvrSimUser& user,
                const ReplyFunction& reply);

    // Told one line for each command an operator can cause (PTZ, presets,
    // remote-controller keys, text messages, sensors and outputs,
    // configuration reads and writes, file list, playback, transfers, log
    // requests), with the client's number. Set before the simulator starts.
    void SetLog(LogFunction log) { m_log = std::move(log); }
    void SetApplyListener(ApplyFunction listener) { m_onApply = std::move(listener); }
    // Told each event a command makes (a sensor input a client switched
    // on), after the command's reply. Set before the simulator starts.
    void SetEventListener(std::function<void(const SimEvent&)> listener) { m_onEvent = std::move(listener); }
    // An event the DVR made at this local moment, told to its clients or
    // not: its log keeps it (SimDvrLog), up to SimDvrLog::kMostMadeRecords.
    // False when the log is full and the event is not kept.
    bool LogEvent(const SimEvent& event, const std::tm& moment);
    // The control port the stored block names (0: 2710).
    void SetNetworkPort(WORD port);

    // ---- observations and script
    // The configuration as stored now (host order).
    DvrConfigBlock StoredConfig() const;
    void SetStoredConfig(const DvrConfigBlock& block);
    // Parts written and taken (a part with a bad checksum is not counted).
    int SystemWrites() const;
    int CameraWrites() const;
    // Setup ids of the reads (0x0108) and camera writes (0x0208), in order.
    std::vector<DWORD> SetupIds() const;
    // The bytes that followed the camera part of the last camera write.
    std::vector<BYTE> CameraWriteTail() const;
    // Text messages as a DVR shows them (at most the characters in front of
    // byte 43, up to a zero), and PTZ commands.
    std::vector<std::string> TextMessages() const;
    std::vector<PtzCommand> PtzCommands() const;

private:
    void HandleConfig(int client, WORD command, const std::vector<BYTE>& payload, const DvrSimConfig& config, const DvrSimUser& user,
                      const ReplyFunction& reply);
    // 0x0408: the inputs of the mask are switched over, those that were
    // off come on (each a sensor event), those that were on go off; the
    // status tells them from now on.
    void SwitchSensors(int client, const std::vector<BYTE>& payload, const ReplyFunction& reply);
    void HandleRecording(int client, WORD command, const std::vector<BYTE>& payload, const DvrSimConfig& config,
                         const ReplyFunction& reply);
    // The files of the list: the fixed ones, then (when the configuration
    // records the present) one for every hour since the hour before the
    // start.
    DWORD FileCount(const DvrSimConfig& config) const;
    RemoteFileEntry FileEntry(DWORD index, const DvrSimConfig& config) const;
    // The file recorded at this local time, or -1.
    long FileAt(const int fields[6], const DvrSimConfig& config) const;
    // The start of the hour of present file index (from config.fileCount).
    QDateTime PresentStart(DWORD index, const DvrSimConfig& config) const;
    // The recording of list entry index as it stands now: a fixed one is
    // made once and kept, one of the present is made as far as it has grown
    // (under m_mutex).
    std::shared_ptr<const SimRecordings::RecordedData> RecordingOf(DWORD index, const DvrSimConfig& config);
    void Log(int client, const std::string& line) const;
    // The lines of a command; empty when the command is not logged.
    std::string Describe(WORD command, const std::vector<BYTE>& payload, const DvrSimConfig& config) const;

    LogFunction m_log;
    ApplyFunction m_onApply;
    std::function<void(const SimEvent&)> m_onEvent;

    mutable std::mutex m_mutex;
    CSimConfigStore m_store;
    int m_systemWrites = 0;
    int m_cameraWrites = 0;
    std::vector<DWORD> m_setupIds;
    std::vector<BYTE> m_cameraWriteTail;
    std::vector<std::string> m_texts;
    std::vector<PtzCommand> m_ptz;
    // The records of the events made, of the system log (0) and the event
    // log (1).
    std::vector<DvrLogEntry> m_made[2];
    // Per client: the opened recording (0x0801) and transfer file (0x0D01).
    std::map<int, std::shared_ptr<const SimRecordings::RecordedData>> m_openFile;
    std::map<int, std::shared_ptr<const SimRecordings::RecordedData>> m_transferFile;
    std::map<DWORD, std::shared_ptr<const SimRecordings::RecordedData>> m_recordings;
    // The hour before the start: the first hour of the recordings of the
    // present, and the digests of their files so far.
    QDateTime m_presentFrom;
    std::map<DWORD, CSimPresentRecording::Digests> m_presentDigests;
};
