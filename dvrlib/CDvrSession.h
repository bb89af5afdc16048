// One session per DVR: the library's whole public face. The application
// calls its operations; the session owns every connection, thread, decoder
// and file object serving that DVR and reports every asynchronous result
// through the one virtual callback UserDefine.
#pragma once

#include "dvrlib/DvrRecords.h"
#include "dvrlib/PictureOptions.h"
#include "platform/CLock.h"
#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <memory>
#include <vector>

class CControlConnection;
class CLiveDataConnection;
class CEventListener;
class CClipReader;
class CPlaybackIndex;
class CLiveDataThread;
class CFrameThread;
class CSegmentSaver;
class CClipSignature;
class CChannelDecoder;
class CAudioPlayer;
class IChannelDecoder;
class IAudioPlayer;
struct PictureOptions;
struct ChannelLayout;
class IRecordedIndex;
class IRecordedDataConsumer;
class CEvent;
class CPlaybackEngine;
struct PlaybackInfoRecord;
struct RecordedDataBlock;
struct SegmentSaveRequest;
class QDateTime;
class QRect;

// The group argument of UserDefine.
enum SessionEventGroup : int {
    SEV_INFO = 0,
    SEV_CONNECTION = 1,
    SEV_SETUP = 2,
    SEV_LIVE = 4,
    SEV_PLAYBACK = 8,
    SEV_FILE_TRANSFER = 16,
    SEV_CAMERA_CONTROL = 64,
    SEV_SIGNATURE = 128,
    SEV_SEGMENT_SAVE = 256,
    SEV_FRAME = 512,
    SEV_DVR_MESSAGE = 2048,
    SEV_PUSHED_EVENT = 4096,
    SEV_COMMAND_ACK = 8192,
    SEV_LOCAL_ERROR = 0x8000,
};

// The text of SEV_DVR_MESSAGE (p3) holds at least this many bytes before
// its terminator, zeros after a shorter payload.
constexpr std::size_t kDvrTextMinBytes = 8;

// Result codes carried in p3 of UserDefine.
enum SessionResult : int {
    SR_SOCKET_ERROR = 2,
    SR_DISCONNECTED = 3,
    SR_EMPTY_LIST = 6,
    SR_NO_INDEX = 7,
    SR_SIGNATURE = 14,
    SR_NO_DATA = 16,
    SR_NOT_AUTHORIZED = 17,
    SR_LOGGED_IN = 18,
    SR_BUSY = 19,
    SR_TOO_MANY_USERS = 20,
    SR_BAD_LOGIN = 21,
    SR_ACCEPTED = 22,
    SR_NO_CHANNEL = 26,
    SR_LOG_REFUSED = 27,
    SR_PLAYBACK_REFUSED = 37,
};

// State flags of a session (GetStateFlags).
enum SessionFlag : DWORD {
    DSF_LOGGED_IN = 0x00001,
    DSF_LIVE_CONNECTED = 0x00002,
    DSF_LISTENING = 0x00008,
    DSF_LIVE_THREAD = 0x00010,
    DSF_FRAME_THREAD = 0x00020,
    DSF_FILE_LIST_READY = 0x00080,
    DSF_INDEX_READY = 0x00100,
    DSF_TRANSFER_OPEN = 0x00200,
    DSF_CLIP_OPEN = 0x00400,
    DSF_AUDIO_PLAYER = 0x00800,
    DSF_LIVE_STARTED = 0x10000,
};

// Codes of ReportError (UserDefine group SEV_LOCAL_ERROR).
enum SessionErrorCode : int {
    SEC_LIVE_NOT_LOGGED_IN = 1,
    SEC_STREAM_MASK_REFUSED = 4,
    SEC_NO_PLAYBACK_INDEX = 5,
};

class CDvrSession : public CMessageTarget {
public:
    static constexpr int kBanks = 2;  // 0 = live, 1 = playback
    static constexpr int kChannels = 16;
    static constexpr int kTitleChars = 16;
    static constexpr UINT kDefaultKeepAliveMs = 10000;
    // A DVR that has answered keep-alives and then stays silent this long
    // is taken as gone (two answers missed): its loss is reported within
    // half a minute.
    static constexpr UINT kDefaultAnswerTimeoutMs = 20000;
    // How long the DVR may take to answer the login.
    static constexpr UINT kDefaultLoginTimeoutMs = 15000;

    // A session with its hidden window.
    explicit CDvrSession(int id);
    // The same object for an application instance that needs no window.
    CDvrSession();
    ~CDvrSession() override;

    // The one event callback. p3 is a result code or a pointer that is valid
    // only during the call. The return value is read only for the
    // segment-save question. The built-in one only complains in a message
    // box: every application overrides it.
    virtual int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3);
    // UserDefine(id, SEV_LOCAL_ERROR, code, 0, 0, state flags).
    virtual int ReportError(int code);

    int GetId() const { return m_id; }
    bool HasWindow() const { return m_hasWindow; }

    // Connection and login.
    void Connect(const ConnectionRecord* record);
    void Disconnect();
    void CloseAll();
    DWORD GetStateFlags() const { return m_flags.load(); }
    // The information of this login while logged in, else null.
    DvrInfoRecord* GetDvrInfo();
    BOOL RequestDvrInfo();
    // Period of the keep-alive sent while logged in (default 10,000 ms), the
    // silence after which a DVR that answers keep-alives counts as gone, and
    // the wait for the login's answer. Tests shorten them; 0 restores the
    // default. A change takes effect at once: a running wait starts again
    // with the new length.
    void SetKeepAlivePeriod(UINT ms);
    UINT GetKeepAlivePeriod() const { return m_keepAlivePeriodMs; }
    void SetAnswerTimeout(UINT ms);
    UINT GetAnswerTimeout() const { return m_answerTimeoutMs; }
    void SetLoginTimeout(UINT ms);
    UINT GetLoginTimeout() const { return m_loginTimeoutMs; }
    CControlConnection* GetControlConnection() const { return m_control.get(); }

    // Channels and audio.
    // (open << 16) | stream of the bank after the change.
    DWORD SetOpenChannels(WORD mask, int bank);
    BOOL SetLiveStreamMask(WORD mask);
    DWORD GetChannelMasks(int bank) const;
    WORD GetAvailableMask(int bank) const;
    WORD GetAudioMask(int bank) const;
    int GetAudioChannel(int bank) const;
    void SelectAudioChannel(int channel, int bank, int volume);
    // Bytes received on the control and live connections since the last call.
    int TakeReceivedBytes() { return m_receivedBytes.exchange(0); }
    // The bank's DVR name (index 16) or camera title (0-15), zero-terminated.
    const char* GetTitle(int bank, int index) const;

    // Picture composition from the channel decoders. Render calls of every
    // session run one at a time (the decoders share one scratch area); they
    // take no session lock, so a decode thread may call them from UserDefine.
    // Renders the channel into a width x height BGRA buffer (top-down, row
    // pitch width x 4); the layout index to pass as the next call's hint, or
    // -1 without a decoder (the buffer then holds the background colour).
    // Options null: the session's own. Their postprocessing level becomes
    // the session's from the next decoded picture on.
    virtual int RenderChannel(int channel, int width, int height, BYTE* buffer, int bank, int layoutHint,
                              const PictureOptions* options);
    // Borders, texts and marks only, at the target size; place receives the
    // picture's rectangle inside the target.
    virtual int RenderChannelOverlay(int channel, int width, int height, QRect* place, BYTE* buffer, int bank,
                                     int layoutHint, const PictureOptions* options);
    // The current YV12 planes of the channel (chroma stride = stride / 2);
    // the second (0-59) of the picture, or -1 without a decoder.
    virtual int GetChannelFrameInfo(int channel, int* stride, int* width, int* height, const BYTE** y, const BYTE** u,
                                    const BYTE** v, int bank);

    // Live video (live data connection and decode thread).
    BOOL StartLive(int skipVideoLoss);
    BOOL RestartLive();
    void CloseLive();
    void StopLive();

    // Commands.
    // text is kTextMessageBytes; byte kTextMessageChars is cleared (the DVR
    // shows the characters in front of it) and the buffer enciphered in place.
    BOOL SendTextMessage(char* text);
    BOOL SelectControlCamera(int camera);
    BOOL SendPtzCommand(int command, int camera, int value);
    BOOL SendPtzPreset(int preset, int camera);
    BOOL SendRemoteKey(BYTE keyCode);
    BOOL RequestRemoteFileList();
    BOOL RequestStatusRecord();
    BOOL SendSensorMask(DWORD mask);
    BOOL SetAlarmOutputs(DWORD mask);
    BOOL SendSetupCommand(DWORD value);
    BOOL OpenTransferFile(const BYTE* name16);
    BOOL ReadTransferFile(DWORD offset, DWORD length);
    // record is 16 bytes; its first u32 is turned to big-endian in place.
    BOOL SendControlRecord(BYTE* record);
    BOOL SendControlData(const void* data, DWORD length);

    // Playback, configuration, logs and the event listener.
    BOOL OpenRemoteFile(const char* name16);
    BOOL RequestConfig(DWORD setupId);
    // A configuration read is under way: parts of it are still to be asked
    // for or answered.
    bool IsConfigReadUnderWay() const;
    // A remote file was opened and its index is still being read.
    bool IsIndexReadUnderWay() const;
    BOOL RequestDvrLogPage(int kind);
    BOOL RequestDvrLogPageExt(int kind);
    void StopPlayback();
    // Opens a clip file or a self-playing file (UTF-8 path) for playback;
    // what played before stops first. The outcome is also raised: SEV_PLAYBACK
    // 8 when the index is ready, SEV_PLAYBACK 0 with SR_NO_INDEX when not.
    BOOL OpenClipFile(const char* path);
    CClipReader* GetClipReader() const { return m_clipReader.get(); }
    // The list of the last complete fetch while the list-ready flag is set,
    // else null.
    const RemoteFileList* GetRemoteFileList() const;
    // Asks the DVR for the recorded file holding this local time.
    BOOL FindRemoteFileAt(const QDateTime& time, DWORD value);
    // Asks for the data of an index entry (the frame thread's request);
    // FALSE when nothing was sent.
    BOOL RequestPlaybackFrame(DWORD entry);
    // A copy of the information record of the recording while its index is
    // ready; false (and nothing copied) otherwise.
    bool GetPlaybackInfo(PlaybackInfoRecord* info) const;
    // Playback of the open recording, driven by the frame thread.
    // Speed 1-8 (5 normal; values outside are taken to the nearest end).
    void SetPlaySpeed(int speed);
    int GetPlaySpeed() const { return m_speed; }
    // Goes to the key picture at or before the time (seconds within the
    // recording's hour) and shows it; FALSE without a playing recording.
    BOOL SeekPlayback(long seconds);
    // The playback channels to stream and, unless -1, the play mode
    // (PlayMode); FALSE without a running frame thread. A channel turned on
    // starts at its next key picture.
    BOOL SetPlaybackChannels(WORD mask, int mode);
    int GetPlayMode() const;
    // Writes a configuration; the block's setup id is in host order.
    BOOL WriteConfig(const DvrConfigBlock* block);
    // Where recorded data goes: the index of an opened DVR file, the frame
    // thread and the segment saver. Not owned: it outlives the session or
    // is set to null before it goes.
    // Null restores the library's own playback.
    void SetRecordedDataConsumer(IRecordedDataConsumer* consumer);
    IRecordedIndex* GetRecordedIndex() const { return m_recordedIndex.get(); }
    BOOL StartEventListener();

    // Segment save of the open recording. Prepare makes a new saver and
    // fills the request (every available camera, the whole time, the
    // recording's size and the default file name "YYYYMMDDhhmmss0.zb3").
    BOOL PrepareSegmentSave(SegmentSaveRequest* request);
    // The size of the request (and, for a whole copy of a recording that is
    // not wholly this login's, the request turned partial).
    BOOL EstimateSegmentSize(SegmentSaveRequest* request);
    // Asks the questions (SEV_SEGMENT_SAVE sub 13) on the calling thread and
    // starts the save thread; chunk size 0 = 16 KiB.
    BOOL StartSegmentSave(SegmentSaveRequest* request, DWORD chunkSize);
    void StopSegmentSave(BOOL deleteFile);
    void ReleaseSegmentSaver();
    // The consistency check of the open clip file on its own thread
    // (SEV_SIGNATURE); a clip already checked reports at once.
    BOOL StartSignatureCheck();
    void ReleaseSignatureCheck();

protected:
    friend class CControlConnection;
    friend class CLiveDataConnection;
    friend class CEventListener;
    friend class CLiveDataThread;
    friend class CFrameThread;
    friend class CSegmentSaver;
    friend class CClipSignature;
    friend class CClipReader;
    friend class CPlaybackIndex;
    friend class CChannelDecoder;
    friend class CPlaybackEngine;

    // The session's window receives no messages of its own.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void SetFlags(DWORD bits) { m_flags.fetch_or(bits); }
    void ClearFlags(DWORD bits) { m_flags.fetch_and(~bits); }
    bool IsLoggedIn() const { return (m_flags.load() & DSF_LOGGED_IN) != 0; }
    bool HasRight(WORD right);
    void AddReceivedBytes(int bytes) { m_receivedBytes.fetch_add(bytes); }
    // Sends a command with its payload on the control connection; false when
    // there is none or the system did not take the whole packet.
    bool SendCommand(WORD command, const void* payload, DWORD length);
    // A command whose payload is one big-endian u32.
    bool SendValue(WORD command, DWORD value);
    // Channels of the live bank this login may see now.
    WORD LiveChannelsFromInfo(const DvrInfoRecord& info, bool skipVideoLoss) const;
    // Copies the DVR name and camera titles (16 characters each, a zero
    // forced after each) into the bank and refreshes the text measures.
    void SetBankTitles(int bank, const char* name, const char (*titles)[kTitleChars]);
    // The index is complete: it feeds the playback bank (its channels that
    // permitted holds), the frame thread starts and SEV_PLAYBACK 8 is raised.
    void StartIndexedPlayback(WORD permitted);
    // The data range of an index entry for a playback request; false when
    // there is nothing to ask for. video: the request counts as pending.
    bool PlaybackEntryRange(DWORD entry, DWORD* offset, DWORD* length, bool* video) const;
    void CountPlaybackRequest();
    // A received frame record goes to the frame thread while it runs: video
    // is queued and arrival set, text and audio are handled at once.
    void DeliverPlaybackData(RecordedDataBlock block, CEvent& arrival);
    // Stops the frame thread and the segment saver and deletes the index;
    // tellDvr also ends the DVR's playback (0x0901) when no clip is open.
    void ReleasePlayback(bool tellDvr);
    // The DVR's answer to the announced live data port (0x0C01).
    void OnLivePortReply(WORD status);
    // Deletes the live decode thread, then the live data connection.
    void DeleteLiveObjects();
    // Deletes the decoders of the bank's channels in mask, and the bank's
    // layouts once it has no decoder left.
    void DeleteDecoders(int bank, WORD mask);
    // The index as the library's playback reads it; null when none (or when
    // the application's consumer made an index of its own).
    CPlaybackIndex* PlaybackIndex() const;
    // The event the frame thread waits on for playback data.
    CEvent* FrameArrivalEvent() const;
    // The bank's decoder of a channel for a render call, null when none;
    // takes the postprocessing level of the options.
    CChannelDecoder* RenderDecoder(int channel, int bank, const PictureOptions* options);

    int m_id = 0;
    bool m_hasWindow = false;
    ConnectionRecord m_connection;
    // The options of render calls that pass none; the postprocessing level
    // of the last render call's options.
    PictureOptions m_pictureOptions;
    std::atomic<DWORD> m_flags{0};
    WORD m_openMask[kBanks] = {};
    WORD m_availableMask[kBanks] = {};
    WORD m_streamMask[kBanks] = {};
    WORD m_audioMask[kBanks] = {};
    short m_audioChannel[kBanks] = {-1, -1};
    int m_pendingPlayback = 0;
    int m_speed = 5;
    int m_playMode = 0;
    int m_clipStart = 0;
    int m_clipTail = 0;
    // Guards decoders, channel masks, the audio selection and the text
    // measures; taken by the live decode thread for each record.
    CLock m_decoderLock;
    // Playback pacing of the frame thread.
    CLock m_pacingLock;
    std::unique_ptr<CControlConnection> m_control;
    CLiveDataConnection* m_liveData = nullptr;      // owned
    CEventListener* m_listener = nullptr;           // owned
    std::unique_ptr<CClipReader> m_clipReader;
    CLiveDataThread* m_liveThread = nullptr;        // owned
    CFrameThread* m_frameThread = nullptr;          // owned
    CSegmentSaver* m_saver = nullptr;               // owned
    CClipSignature* m_signature = nullptr;          // owned
    IChannelDecoder* m_decoders[kBanks][kChannels] = {};  // owned
    IAudioPlayer* m_audio = nullptr;                // owned
    std::unique_ptr<IRecordedIndex> m_recordedIndex;
    std::unique_ptr<CPlaybackEngine> m_playbackEngine;
    IRecordedDataConsumer* m_recordedConsumer = nullptr;
    // Per bank: camera titles 0-15 and the DVR name (16), each zero-terminated.
    char m_titles[kBanks][kChannels + 1][kTitleChars + 1] = {};
    // Where pictures go in the render targets, shared by the decoders of
    // both banks; guarded by CChannelDecoder::CompositionLock().
    std::vector<std::unique_ptr<ChannelLayout>> m_osdMeasures;
    std::atomic<int> m_receivedBytes{0};
    UINT m_keepAlivePeriodMs = kDefaultKeepAliveMs;
    UINT m_answerTimeoutMs = kDefaultAnswerTimeoutMs;
    UINT m_loginTimeoutMs = kDefaultLoginTimeoutMs;
};
