/*
 * Owns everything one DVR session uses: the control connection, the live data connection and its
 * decode thread, the per-channel decoders, the audio player, the recorded-data index and consumer,
 * the clip reader, the segment saver and the signature check. Per-bank arrays hold channel masks,
 * decoders and titles: bank 0 is live, and bank 1 is playback from a DVR file or a clip file. The
 * masks and the index change under m_decoderLock, and decoders and titles also under the decoders'
 * composition lock, which render calls hold. Commands go out through SendCommand on the control
 * connection. Errors and events go to UserDefine, whose body here only shows a message box.
 */
#include "dvrlib/CDvrSession.h"

#include "dvrlib/CChannelDecoder.h"
#include "dvrlib/CClipReader.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/FrameHeader.h"
#include "dvrlib/ChannelLayout.h"
#include "dvrlib/CControlConnection.h"
#include "dvrlib/CEventListener.h"
#include "dvrlib/CFrameThread.h"
#include "dvrlib/CLiveDataConnection.h"
#include "dvrlib/CLiveDataThread.h"
#include "dvrlib/DvrClock.h"
#include "dvrlib/CAudioPlayer.h"
#include "dvrlib/IAudioPlayer.h"
#include "dvrlib/IChannelDecoder.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"
#include "dvrlib/CPlaybackEngine.h"
#include "dvrlib/CClipSignature.h"
#include "dvrlib/CSegmentSaver.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/IRecordedDataConsumer.h"
#include "platform/CPrompt.h"

#include <QDateTime>
#include <QRect>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Where a recording's header names each camera's audio track.
constexpr std::size_t kAudioTrackOfChannel = 360;

// Banks index the per-bank arrays from 0 to kBanks - 1; the public calls below that take a bank
// check it here before indexing.
bool ValidBank(int bank)
{
    return bank >= 0 && bank < CDvrSession::kBanks;
}

}  // namespace

// The playback engine is the recorded-data consumer until SetRecordedDataConsumer names another.
CDvrSession::CDvrSession(int id)
    : m_id(id), m_hasWindow(true), m_playbackEngine(std::make_unique<CPlaybackEngine>(*this)),
      m_recordedConsumer(m_playbackEngine.get())
{
}

CDvrSession::CDvrSession()
    : m_playbackEngine(std::make_unique<CPlaybackEngine>(*this)), m_recordedConsumer(m_playbackEngine.get())
{
}

// CloseAll tears everything down; the control connection's deletion inside it sends the logout.
CDvrSession::~CDvrSession()
{
    CloseAll();
}

// Every event and error of the session arrives here as the session id, an event group, a sub-code,
// two values and a result; this body returns 0 and shows a message box.
int CDvrSession::UserDefine(int, int, int, int, int, LPARAM)
{
    CPrompt::MessageBox(nullptr, QStringLiteral("Not defined the UserDefine(...) function!"), QString(), MB_OK);
    return 0;
}

// Local errors carry the current state flags as their last value, so the receiver can see which
// state refused the call.
int CDvrSession::ReportError(int code)
{
    return UserDefine(m_id, SEV_LOCAL_ERROR, code, 0, 0, static_cast<LPARAM>(GetStateFlags()));
}

LRESULT CDvrSession::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

// ------------------------------------------------------------ connection

void CDvrSession::Connect(const ConnectionRecord* record)
{
    // Any earlier connection and everything that depends on it goes first, so a session holds one
    // control connection at a time.
    Disconnect();
    // A null record leaves the session disconnected after the teardown above.
    if (!record)
        return;
    // The record is copied into the session, and StartConnect connects to that copy.
    m_connection = *record;
    m_control = std::make_unique<CControlConnection>(this);
    // Only the connect starts here; the login and its outcome follow from socket events on this
    // thread.
    m_control->StartConnect();
}

void CDvrSession::SetKeepAlivePeriod(UINT ms)
{
    // 0 selects the default; RestartTimers gives timers that already run the new length.
    m_keepAlivePeriodMs = ms ? ms : kDefaultKeepAliveMs;
    if (m_control)
        m_control->RestartTimers();
}

void CDvrSession::SetAnswerTimeout(UINT ms)
{
    // As for the keep-alive period: 0 means the default answer time-out.
    m_answerTimeoutMs = ms ? ms : kDefaultAnswerTimeoutMs;
    if (m_control)
        m_control->RestartTimers();
}

void CDvrSession::SetLoginTimeout(UINT ms)
{
    // 0 means the default login time-out.
    m_loginTimeoutMs = ms ? ms : kDefaultLoginTimeoutMs;
    if (m_control)
        m_control->RestartTimers();
}

void CDvrSession::Disconnect()
{
    CloseAll();
}

void CDvrSession::CloseAll()
{
    // A close arriving from now on raises nothing.
    if (m_control)
        m_control->SetEventMask(0);
    // Playback is released without telling the DVR; the logout follows when the control connection
    // is deleted below.
    ReleasePlayback(false);
    // The live decode thread ends before the objects it uses go.
    delete m_liveThread;
    m_liveThread = nullptr;
    {
        // The objects are deleted and the masks zeroed under the decoder lock, so a caller that
        // takes the lock sees either all of them or none.
        CAutoLock lock(m_decoderLock);
        // 0xFFFF selects every channel of the bank. DeleteDecoders takes the decoder lock again
        // while it is held here.
        for (int bank = 0; bank < kBanks; ++bank)
            DeleteDecoders(bank, 0xFFFF);
        delete m_audio;
        m_audio = nullptr;
        delete m_liveData;
        m_liveData = nullptr;
        // Deleting the control connection sends the logout.
        m_control.reset();
        delete m_listener;
        m_listener = nullptr;
        for (int bank = 0; bank < kBanks; ++bank) {
            m_openMask[bank] = 0;
            m_availableMask[bank] = 0;
            m_streamMask[bank] = 0;
            m_audioMask[bank] = 0;
        }
    }
    // All state flags clear at once, the logged-in flag among them.
    m_flags.store(0);
}

DvrInfoRecord* CDvrSession::GetDvrInfo()
{
    // The info is given only while logged in, and null otherwise, so HasRight and SendSetupCommand
    // treat a lost login as having no rights.
    return IsLoggedIn() && m_control ? m_control->GetInfo() : nullptr;
}

BOOL CDvrSession::RequestDvrInfo()
{
    if (!IsLoggedIn())
        return FALSE;
    // The answer arrives later as the information reply without the login mark.
    return SendCommand(CMD_DVR_INFO, nullptr, 0) ? TRUE : FALSE;
}

bool CDvrSession::HasRight(WORD right)
{
    const DvrInfoRecord* info = GetDvrInfo();
    // A right counts only while logged in and when its bit is set in the DVR's rights word.
    return info && (info->rights & right) != 0;
}

bool CDvrSession::SendCommand(WORD command, const void* payload, DWORD length)
{
    if (!m_control)
        return false;
    // A lost connection shows as its close; a command that did not go out
    // whole is not reported as sent.
    return m_control->SendPacket(command, 0, length, payload) == static_cast<int>(PacketHeader::kSize + length);
}

bool CDvrSession::SendValue(WORD command, DWORD value)
{
    BYTE payload[4];
    // The value goes out big-endian in a 4-byte payload.
    WriteBE32(payload, value);
    return SendCommand(command, payload, sizeof(payload));
}

WORD CDvrSession::LiveChannelsFromInfo(const DvrInfoRecord& info, bool skipVideoLoss) const
{
    // Live channels are those both permitted and installed; when skipping video loss, only those
    // that also have a signal. E.g. permitted 0x000F, installed 0x00FF and signal 0x0005 give
    // 0x000F, or 0x0005 when skipping.
    WORD mask = info.permittedMask & info.installedMask;
    if (skipVideoLoss)
        mask &= info.signalMask;
    return mask;
}

void CDvrSession::SetBankTitles(int bank, const char* name, const char (*titles)[kTitleChars])
{
    if (!ValidBank(bank))
        return;
    // Render calls read the titles, so both the decoder lock and the composition lock are held
    // while they change, taken in that order.
    CAutoLock lock(m_decoderLock);
    // Render calls read the titles and their measures.
    CAutoLock compose(CChannelDecoder::CompositionLock());
    for (int channel = 0; channel < kChannels; ++channel) {
        // Each title is copied at kTitleChars bytes and terminated in its extra byte, so the
        // source titles need no terminator of their own.
        std::memcpy(m_titles[bank][channel], titles[channel], kTitleChars);
        m_titles[bank][channel][kTitleChars] = 0;
    }
    // Index kChannels holds the bank's name after the channel titles; GetTitle also accepts that
    // index.
    std::memcpy(m_titles[bank][kChannels], name, kTitleChars);
    m_titles[bank][kChannels][kTitleChars] = 0;
    // Only this bank's layouts measure their titles again.
    for (const std::unique_ptr<ChannelLayout>& layout : m_osdMeasures) {
        if (layout->bank == bank)
            MeasureChannelLayoutTitles(*layout, m_titles[bank]);
    }
}

const char* CDvrSession::GetTitle(int bank, int index) const
{
    // Out-of-range arguments give an empty string, not null; index kChannels gives the bank name.
    if (!ValidBank(bank) || index < 0 || index > kChannels)
        return "";
    return m_titles[bank][index];
}

// -------------------------------------------------------------- channels

DWORD CDvrSession::SetOpenChannels(WORD mask, int bank)
{
    if (!ValidBank(bank))
        return 0;
    CAutoLock lock(m_decoderLock);
    // Only available channels open; e.g. mask 0x00FF with available 0x000F opens 0x000F.
    const WORD open = mask & m_availableMask[bank];
    // Channels that were open and are not in the new set lose their decoders first.
    DeleteDecoders(bank, m_openMask[bank] & ~open);
    for (int channel = 0; channel < kChannels; ++channel) {
        // Decoders are made only for open channels without one, so existing decoders keep their
        // state.
        if ((open & (1u << channel)) && !m_decoders[bank][channel]) {
            auto* decoder = new CChannelDecoder(this, channel, bank);
            // The slot is filled under the composition lock, which render calls hold while they
            // read it.
            CAutoLock compose(CChannelDecoder::CompositionLock());
            m_decoders[bank][channel] = decoder;
        }
    }
    m_openMask[bank] = open;
    // Streaming is limited to open channels.
    m_streamMask[bank] &= open;
    // Only the live bank tells the DVR which channels to stream.
    if (bank == 0)
        SendValue(CMD_LIVE_STREAM_MASK, m_streamMask[0]);
    // The open mask goes in the high 16 bits and the stream mask in the low 16; e.g. open 0x000F
    // and stream 0x0003 give 0x000F0003.
    return (static_cast<DWORD>(open) << 16) | m_streamMask[bank];
}

BOOL CDvrSession::SetLiveStreamMask(WORD mask)
{
    // Both flags are needed; a session that has only one of them gets the refusal as a local
    // error.
    if ((GetStateFlags() & (DSF_LOGGED_IN | DSF_LIVE_CONNECTED)) != (DSF_LOGGED_IN | DSF_LIVE_CONNECTED)) {
        ReportError(SEC_STREAM_MASK_REFUSED);
        return FALSE;
    }
    CAutoLock lock(m_decoderLock);
    // Only open channels can stream.
    m_streamMask[0] = mask & m_openMask[0];
    SendValue(CMD_LIVE_STREAM_MASK, m_streamMask[0]);
    return TRUE;
}

DWORD CDvrSession::GetChannelMasks(int bank) const
{
    if (!ValidBank(bank))
        return 0;
    CAutoLock lock(const_cast<CLock&>(m_decoderLock));
    // Same packing as SetOpenChannels: open mask high, stream mask low.
    return (static_cast<DWORD>(m_openMask[bank]) << 16) | m_streamMask[bank];
}

WORD CDvrSession::GetAvailableMask(int bank) const
{
    return ValidBank(bank) ? m_availableMask[bank] : 0;
}

WORD CDvrSession::GetAudioMask(int bank) const
{
    return ValidBank(bank) ? m_audioMask[bank] : 0;
}

int CDvrSession::GetAudioChannel(int bank) const
{
    // -1 means no audio channel is selected in that bank.
    return ValidBank(bank) ? m_audioChannel[bank] : -1;
}

void CDvrSession::SelectAudioChannel(int channel, int bank, int volume)
{
    if (!ValidBank(bank))
        return;
    CAutoLock lock(m_decoderLock);
    // The audio player is made once, and the flag marks it as made; later calls reuse it.
    if (!(GetStateFlags() & DSF_AUDIO_PLAYER)) {
        delete m_audio;
        m_audio = new CAudioPlayer(this);
        SetFlags(DSF_AUDIO_PLAYER);
    }
    if (m_audio) {
        m_audio->MarkAudioTime(DvrTickCount());
        // A volume of -1 leaves the volume as it is.
        if (volume != -1)
            m_audio->SetVolume(volume);
    }
    // A channel that is out of range or not streaming turns the sound off: it becomes -1 and the
    // player is reset.
    if (channel < 0 || channel >= kChannels || !(m_streamMask[bank] & (1u << channel))) {
        channel = -1;
        if (m_audio)
            m_audio->Reset();
    }
    // Bank 1 is playback; any other valid bank selects live audio.
    if (bank == 1) {
        // Playback audio drops the live selection.
        m_audioChannel[0] = -1;
        // 0xFFFFFFFF tells the DVR that no live audio channel is selected.
        SendValue(CMD_AUDIO_CHANNEL, 0xFFFFFFFFu);
        // The playback sound is kept as the index's audio kind of the
        // channel's track (64 + track).
        CPlaybackIndex* index = PlaybackIndex();
        short kind = -1;
        // The kind stays -1 with no channel, no index, no running frame thread, or a track byte
        // outside the channels.
        if (channel >= 0 && index && (GetStateFlags() & DSF_FRAME_THREAD)) {
            // The header holds one track byte per channel from kAudioTrackOfChannel on; e.g.
            // channel 2 reads byte 362, and a track of 5 there gives the kind PEK_AUDIO + 5.
            const BYTE track = index->Header()[kAudioTrackOfChannel + channel];
            if (track < kChannels)
                kind = static_cast<short>(PEK_AUDIO + track);
        }
        // Only a change moves the index's audio position to its current entry and clears its
        // running flag.
        if (kind != m_audioChannel[1]) {
            m_audioChannel[1] = kind;
            if (index) {
                index->m_audioEntry = index->m_current;
                index->m_audioRunning = false;
            }
        }
    } else {
        // A live selection clears the playback selection.
        m_audioChannel[1] = -1;
        // Without the live thread, the live selection and the DVR are left as they were.
        if (GetStateFlags() & DSF_LIVE_THREAD) {
            m_audioChannel[0] = static_cast<short>(channel);
            SendValue(CMD_AUDIO_CHANNEL, channel < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(channel));
        }
    }
    // The frame thread's audio timing is reset after every selection, whichever bank.
    if (m_frameThread)
        m_frameThread->ResetAudioTiming();
}

void CDvrSession::DeleteDecoders(int bank, WORD mask)
{
    // CloseAll and SetOpenChannels already hold the decoder lock when they call here; it is taken
    // again.
    CAutoLock lock(m_decoderLock);
    // No render call is using a decoder or layout while they go.
    CAutoLock compose(CChannelDecoder::CompositionLock());
    // left records whether any decoder of the bank survives, whether or not its channel was in the
    // mask.
    bool left = false;
    for (int channel = 0; channel < kChannels; ++channel) {
        if ((mask & (1u << channel)) && m_decoders[bank][channel]) {
            delete m_decoders[bank][channel];
            m_decoders[bank][channel] = nullptr;
        }
        left = left || m_decoders[bank][channel];
    }
    // The bank's layouts go only once it has no decoder left.
    if (!left) {
        std::erase_if(m_osdMeasures, [bank](const std::unique_ptr<ChannelLayout>& layout) { return layout->bank == bank; });
    }
}

// ----------------------------------------------------- picture composition

CChannelDecoder* CDvrSession::RenderDecoder(int channel, int bank, const PictureOptions* options)
{
    if (!ValidBank(bank) || channel < 0 || channel >= kChannels)
        return nullptr;
    // Null for a bad bank or channel or an empty slot; the cast also gives null when the slot
    // holds another decoder type.
    auto* decoder = dynamic_cast<CChannelDecoder*>(m_decoders[bank][channel]);
    if (decoder && options) {
        // The decode threads read the level for the next picture.
        std::atomic_ref<BYTE>(m_pictureOptions.postprocessLevel).store(options->postprocessLevel, std::memory_order_relaxed);
    }
    return decoder;
}

int CDvrSession::RenderChannel(int channel, int width, int height, BYTE* buffer, int bank, int layoutHint,
                               const PictureOptions* options)
{
    // Bad arguments return -1 and leave the buffer untouched.
    if (!buffer || width <= 0 || height <= 0)
        return -1;
    // The composition lock spans the lookup and the render, and DeleteDecoders takes the same
    // lock, so the decoder cannot be deleted between the two.
    CAutoLock compose(CChannelDecoder::CompositionLock());
    CChannelDecoder* decoder = RenderDecoder(channel, bank, options);
    if (!decoder) {
        // With no decoder the whole picture is filled with 32-bit pixels of the fill colour; e.g.
        // 640 by 480 writes 307200 DWORDs.
        std::fill_n(reinterpret_cast<DWORD*>(buffer), static_cast<std::size_t>(width) * height, PictureFillColour(options));
        return -1;
    }
    // Options that are passed in win; otherwise the session's stored options are used.
    return decoder->Render(width, height, buffer, layoutHint, options ? *options : m_pictureOptions);
}

int CDvrSession::RenderChannelOverlay(int channel, int width, int height, QRect* place, BYTE* buffer, int bank,
                                      int layoutHint, const PictureOptions* options)
{
    if (!buffer || width <= 0 || height <= 0)
        return -1;
    CAutoLock compose(CChannelDecoder::CompositionLock());
    CChannelDecoder* decoder = RenderDecoder(channel, bank, options);
    // Unlike RenderChannel, the overlay leaves the buffer untouched when there is no decoder.
    if (!decoder)
        return -1;
    return decoder->RenderOverlay(width, height, buffer, layoutHint, options ? *options : m_pictureOptions, place);
}

int CDvrSession::GetChannelFrameInfo(int channel, int* stride, int* width, int* height, const BYTE** y, const BYTE** u,
                                     const BYTE** v, int bank)
{
    CAutoLock compose(CChannelDecoder::CompositionLock());
    CChannelDecoder* decoder = RenderDecoder(channel, bank, nullptr);
    // -1 when there is no decoder for the channel.
    return decoder ? decoder->GetFrameInfo(stride, width, height, y, u, v) : -1;
}

// ------------------------------------------------------------ live video

BOOL CDvrSession::StartLive(int skipVideoLoss)
{
    // A missing login or control connection is reported as a local error; missing rights or
    // channels are reported below as live events.
    if (!IsLoggedIn() || !m_control) {
        ReportError(SEC_LIVE_NOT_LOGGED_IN);
        return FALSE;
    }
    if (!HasRight(DVR_RIGHT_LIVE)) {
        UserDefine(m_id, SEV_LIVE, 0, 0, 0, SR_NOT_AUTHORIZED);
        return FALSE;
    }
    // A second start returns TRUE and changes nothing, not even the video-loss setting.
    if (GetStateFlags() & DSF_LIVE_STARTED)
        return TRUE;
    m_control->SetSkipVideoLoss(skipVideoLoss);
    WORD available;
    {
        CAutoLock lock(m_decoderLock);
        // The live channels are those of LiveChannelsFromInfo, stored as bank 0's available mask.
        available = LiveChannelsFromInfo(*m_control->GetInfo(), skipVideoLoss != 0);
        m_availableMask[0] = available;
    }
    if (!available) {
        UserDefine(m_id, SEV_LIVE, 0, 0, 0, SR_NO_CHANNEL);
        return FALSE;
    }
    // The flag is set before the live connection exists, so a second call returns at once; the
    // failure paths clear it again.
    SetFlags(DSF_LIVE_STARTED);
    // When a live connection is already up, only the decode thread is made if it is missing, and
    // sub-code 8 reports the available and audio masks.
    if (m_liveData && (GetStateFlags() & DSF_LIVE_CONNECTED)) {
        if (!m_liveThread)
            m_liveThread = new CLiveDataThread(this);
        WORD audio;
        {
            CAutoLock lock(m_decoderLock);
            audio = m_audioMask[0];
        }
        UserDefine(m_id, SEV_LIVE, 8, available, audio, 0);
        return TRUE;
    }
    {
        // A fresh live connection starts without the decoders, masks or audio channel of the last
        // one.
        CAutoLock lock(m_decoderLock);
        DeleteDecoders(0, 0xFFFF);
        m_openMask[0] = 0;
        m_streamMask[0] = 0;
        m_audioMask[0] = 0;
        m_audioChannel[0] = -1;
    }
    DeleteLiveObjects();
    m_liveData = new CLiveDataConnection(this);
    // The DVR's answer to the announcement starts the connect.
    if (!m_liveData->BindLocalPort() || !m_liveData->AnnouncePort()) {
        DeleteLiveObjects();
        // Live has not started: a later StartLive tries again.
        ClearFlags(DSF_LIVE_STARTED);
        UserDefine(m_id, SEV_LIVE, 0, 0, 0, SR_SOCKET_ERROR);
        return FALSE;
    }
    return TRUE;
}

BOOL CDvrSession::RestartLive()
{
    // Not logged in gives FALSE. If live is already started nothing changes; otherwise it starts
    // without skipping video-loss channels.
    return IsLoggedIn() ? StartLive(0) : FALSE;
}

void CDvrSession::CloseLive()
{
    // With nothing to close this returns at once and leaves DSF_LIVE_STARTED as it is.
    if (!m_liveData && !m_liveThread)
        return;
    // Closing every live channel deletes their decoders and sends the DVR an empty stream mask.
    SetOpenChannels(0, 0);
    DeleteLiveObjects();
    ClearFlags(DSF_LIVE_STARTED);
}

void CDvrSession::StopLive()
{
    CloseLive();
}

void CDvrSession::OnLivePortReply(WORD status)
{
    // An answer when there is no live connection, or one that is not waiting for it, is ignored.
    if (!m_liveData || !m_liveData->IsAwaitingPortReply())
        return;
    // Only an OK status starts the connect; any other status ends live and is reported as not
    // authorized.
    if (status == DVR_STATUS_OK) {
        m_liveData->StartConnect();
        return;
    }
    qCInfo(lcDvrLib) << "session" << m_id << ": live data port refused, status" << status;
    DeleteLiveObjects();
    // Live has not started: a later StartLive tries again.
    ClearFlags(DSF_LIVE_STARTED);
    UserDefine(m_id, SEV_LIVE, 0, 0, 0, SR_NOT_AUTHORIZED);
}

void CDvrSession::DeleteLiveObjects()
{
    // The thread uses the connection's buffer: it goes first.
    delete m_liveThread;
    m_liveThread = nullptr;
    // The member is null before the connection's destructor runs.
    CLiveDataConnection* live = m_liveData;
    m_liveData = nullptr;
    delete live;
}

// -------------------------------------------------------- event listener

BOOL CDvrSession::StartEventListener()
{
    // When already listening this returns TRUE; the listener object is made once and kept.
    if (GetStateFlags() & DSF_LISTENING)
        return TRUE;
    if (!m_listener)
        m_listener = new CEventListener(this);
    return m_listener->StartListening();
}

// -------------------------------------------------------------- commands

BOOL CDvrSession::SendTextMessage(char* text)
{
    if (!IsLoggedIn() || !text)
        return FALSE;
    // The caller's buffer is changed: a terminator goes at kTextMessageChars, and all
    // kTextMessageBytes are passed through ProtocolCrypt in place before sending, so the buffer
    // must hold that many bytes.
    text[kTextMessageChars] = 0;
    ProtocolCrypt(text, kTextMessageBytes);
    return SendCommand(CMD_TEXT_MESSAGE, text, kTextMessageBytes) ? TRUE : FALSE;
}

BOOL CDvrSession::SelectControlCamera(int camera)
{
    if (!IsLoggedIn())
        return FALSE;
    const BYTE payload[4] = {static_cast<BYTE>(camera), 16, 2, 0};
    return SendCommand(CMD_CAMERA_CONTROL, payload, sizeof(payload)) ? TRUE : FALSE;
}

BOOL CDvrSession::SendPtzCommand(int command, int camera, int value)
{
    if (!IsLoggedIn())
        return FALSE;
    // Commands 18 and 19 take values up to 255 and all others up to 4; e.g. a value of 9 for
    // command 5 goes out as 4, and -3 goes out as 0.
    const int top = (command == 18 || command == 19) ? 255 : 4;
    if (value < 0)
        value = 0;
    if (value > top)
        value = top;
    const BYTE payload[4] = {static_cast<BYTE>(camera), static_cast<BYTE>(command), static_cast<BYTE>(value), 0};
    return SendCommand(CMD_PTZ, payload, sizeof(payload)) ? TRUE : FALSE;
}

BOOL CDvrSession::SendPtzPreset(int preset, int camera)
{
    // Presets 1 to 9 map onto these PTZ commands by position and are sent with value 1; e.g.
    // preset 8 sends command 32.
    static const BYTE kPresetCommands[9] = {20, 21, 22, 23, 24, 25, 26, 32, 33};
    if (!IsLoggedIn() || preset < 1 || preset > 9)
        return FALSE;
    return SendPtzCommand(kPresetCommands[preset - 1], camera, 1);
}

BOOL CDvrSession::SendRemoteKey(BYTE keyCode)
{
    // Remote keys need their own right as well as the login.
    if (!IsLoggedIn() || !HasRight(DVR_RIGHT_REMOTE_KEYS))
        return FALSE;
    return SendCommand(CMD_REMOTE_KEY, &keyCode, 1) ? TRUE : FALSE;
}

BOOL CDvrSession::RequestRemoteFileList()
{
    if (!IsLoggedIn())
        return FALSE;
    // The ready flag is cleared before the ask, so GetRemoteFileList gives null until the new list
    // arrives.
    ClearFlags(DSF_FILE_LIST_READY);
    return SendCommand(CMD_FILE_LIST, nullptr, 0) ? TRUE : FALSE;
}

BOOL CDvrSession::RequestStatusRecord()
{
    if (!IsLoggedIn() || !HasRight(DVR_RIGHT_REMOTE_SETUP))
        return FALSE;
    // The status record needs the remote-setup right.
    return SendCommand(CMD_STATUS_RECORD, nullptr, 0) ? TRUE : FALSE;
}

BOOL CDvrSession::SendSensorMask(DWORD mask)
{
    // The mask goes out as one big-endian u32.
    return IsLoggedIn() && SendValue(CMD_SENSOR_MASK, mask) ? TRUE : FALSE;
}

BOOL CDvrSession::SetAlarmOutputs(DWORD mask)
{
    return IsLoggedIn() && SendValue(CMD_ALARM_OUTPUTS, mask) ? TRUE : FALSE;
}

BOOL CDvrSession::SendSetupCommand(DWORD value)
{
    const DvrInfoRecord* info = GetDvrInfo();
    // Refused when not logged in (no info) or when the DVR reports its system locked.
    if (!info || info->systemLocked)
        return FALSE;
    return SendValue(CMD_SETUP_COMMAND, value) ? TRUE : FALSE;
}

BOOL CDvrSession::OpenTransferFile(const BYTE* name16)
{
    if (!IsLoggedIn() || !name16)
        return FALSE;
    // The transfer-open flag stays clear until the DVR's answer, and ReadTransferFile is refused
    // until then.
    ClearFlags(DSF_TRANSFER_OPEN);
    return SendCommand(CMD_TRANSFER_OPEN, name16, 16) ? TRUE : FALSE;
}

BOOL CDvrSession::ReadTransferFile(DWORD offset, DWORD length)
{
    if ((GetStateFlags() & (DSF_LOGGED_IN | DSF_TRANSFER_OPEN)) != (DSF_LOGGED_IN | DSF_TRANSFER_OPEN))
        return FALSE;
    // A zero length sends nothing and still counts as success.
    if (length == 0)
        return TRUE;
    BYTE payload[8];
    WriteBE32(payload, offset);
    WriteBE32(payload + 4, length);
    return SendCommand(CMD_TRANSFER_READ, payload, sizeof(payload)) ? TRUE : FALSE;
}

BOOL CDvrSession::SendControlRecord(BYTE* record)
{
    if (!IsLoggedIn() || !record)
        return FALSE;
    DWORD first;
    // The record's first u32 is read in host order and written back big-endian in the caller's
    // buffer, so the caller's record is changed before the 16 bytes go out.
    std::memcpy(&first, record, sizeof(first));
    WriteBE32(record, first);
    return SendCommand(CMD_CONTROL_RECORD, record, 16) ? TRUE : FALSE;
}

BOOL CDvrSession::SendControlData(const void* data, DWORD length)
{
    // Null data is accepted only with a zero length.
    if (!IsLoggedIn() || (!data && length))
        return FALSE;
    return SendCommand(CMD_CONTROL_DATA, data, length) ? TRUE : FALSE;
}

// ------------------------------------------- recorded files and playback

const RemoteFileList* CDvrSession::GetRemoteFileList() const
{
    // Null until a complete list is held, and while there is no control connection.
    if (!(GetStateFlags() & DSF_FILE_LIST_READY) || !m_control)
        return nullptr;
    return m_control->GetRemoteFileList();
}

BOOL CDvrSession::OpenRemoteFile(const char* name16)
{
    if (!IsLoggedIn() || !name16)
        return FALSE;
    // Any running playback stops first and the DVR is told to stop it before the open goes out.
    StopPlayback();
    return SendCommand(CMD_OPEN_FILE, name16, 16) ? TRUE : FALSE;
}

BOOL CDvrSession::FindRemoteFileAt(const QDateTime& time, DWORD value)
{
    if (!IsLoggedIn())
        return FALSE;
    // The 32-byte payload holds six big-endian u16 fields (year, month, day, hour, minute, second)
    // at bytes 0 to 11, then the value as a big-endian u32 at 12, and zeros after.
    BYTE payload[32] = {};
    const QDate date = time.date();
    const QTime clock = time.time();
    const int fields[6] = {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()};
    for (int n = 0; n < 6; ++n)
        WriteBE16(payload + 2 * n, static_cast<WORD>(fields[n]));
    WriteBE32(payload + 12, value);
    return SendCommand(CMD_FIND_FILE_AT, payload, sizeof(payload)) ? TRUE : FALSE;
}

bool CDvrSession::PlaybackEntryRange(DWORD entry, DWORD* offset, DWORD* length, bool* video) const
{
    const IRecordedIndex* index = m_recordedIndex.get();
    if (!index || entry >= index->EntryCount())
        return false;
    *offset = index->EntryOffset(entry);
    // An entry's range ends where the next entry starts; e.g. offsets 1000 and 1800 give a length
    // of 800.
    const DWORD end = index->EntryOffset(entry + 1);
    // An empty entry (or one whose end lies before it) asks for nothing.
    if (end <= *offset)
        return false;
    *length = end - *offset;
    *video = !(index->EntryFlags(entry) & 0x80);
    return true;
}

void CDvrSession::CountPlaybackRequest()
{
    // Pending requests are counted under the decoder lock; StartIndexedPlayback sets the count
    // back to 0.
    CAutoLock lock(m_decoderLock);
    ++m_pendingPlayback;
}

BOOL CDvrSession::RequestPlaybackFrame(DWORD entry)
{
    // A clip file is read by its reader; only DVR files go through the control connection.
    if (m_clipReader)
        return m_clipReader->RequestEntry(entry);
    DWORD offset;
    DWORD length;
    bool video;
    if (!PlaybackEntryRange(entry, &offset, &length, &video))
        return FALSE;
    BYTE payload[8];
    WriteBE32(payload, offset);
    WriteBE32(payload + 4, length);
    if (!SendCommand(CMD_PLAYBACK_DATA, payload, sizeof(payload)))
        return FALSE;
    // Only video requests count as pending, and only once their request went out whole.
    if (video)
        CountPlaybackRequest();
    return TRUE;
}

void CDvrSession::DeliverPlaybackData(RecordedDataBlock block, CEvent& arrival)
{
    IRecordedDataConsumer* consumer = m_recordedConsumer;
    // A block is dropped when no consumer is set or no frame thread runs.
    if (!consumer || !(GetStateFlags() & DSF_FRAME_THREAD))
        return;
    // The data begins with a frame header, which picks the consumer call.
    const FrameHeader* frame = reinterpret_cast<const FrameHeader*>(block.Data());
    if (frame->IsVideo()) {
        // The record now belongs to the frame thread.
        consumer->QueueFrame(std::move(block));
        // Only video wakes the frame thread through the arrival event.
        arrival.Set();
    } else if (frame->IsText()) {
        consumer->OnText(block);
    } else {
        consumer->OnAudio(block);
    }
}

void CDvrSession::StartIndexedPlayback(WORD permitted)
{
    IRecordedIndex* index = m_recordedIndex.get();
    if (!index)
        return;
    // DSF_INDEX_READY is set first, so GetPlaybackInfo answers from here on.
    SetFlags(DSF_INDEX_READY);
    // Channels come in the low 16 bits and audio channels in the high 16, both limited to what is
    // permitted; e.g. 0x000F0007 with permitted 0x0005 gives available 0x0005 and audio 0x0005.
    const DWORD channels = index->ComputeMasks();
    WORD available;
    WORD audio;
    {
        CAutoLock lock(m_decoderLock);
        available = permitted & static_cast<WORD>(channels & 0xFFFF);
        audio = static_cast<WORD>(channels >> 16) & available;
        m_availableMask[1] = available;
        m_audioMask[1] = audio;
        // Requests counted for an earlier index no longer count.
        m_pendingPlayback = 0;
    }
    if (m_recordedConsumer)
        m_recordedConsumer->StartFrameThread(*this);
    const BYTE* header = index->Header();
    // The header holds the bank name at byte 8 and the channel titles from byte 24, kTitleChars
    // each.
    SetBankTitles(1, reinterpret_cast<const char*>(header + 8), reinterpret_cast<const char(*)[kTitleChars]>(header + 24));
    UserDefine(m_id, SEV_PLAYBACK, SES_INDEX_READY, available, audio, 0);
}

BOOL CDvrSession::OpenClipFile(const char* path)
{
    // Playback ends first; the clip-open flag is cleared here and not set again in this call.
    StopPlayback();
    ClearFlags(DSF_CLIP_OPEN);
    m_clipReader = std::make_unique<CClipReader>(this);
    // A reader whose Open fails is destroyed at once, so m_clipReader is kept only for files that
    // opened.
    if (m_clipReader->Open(path))
        return TRUE;
    m_clipReader.reset();
    return FALSE;
}

void CDvrSession::SetRecordedDataConsumer(IRecordedDataConsumer* consumer)
{
    // Null restores the playback engine, so the consumer is never null after this call.
    m_recordedConsumer = consumer ? consumer : m_playbackEngine.get();
}

CPlaybackIndex* CDvrSession::PlaybackIndex() const
{
    // Null when there is no index or it is not a CPlaybackIndex.
    return dynamic_cast<CPlaybackIndex*>(m_recordedIndex.get());
}

CEvent* CDvrSession::FrameArrivalEvent() const
{
    // While a clip is open its reader's event signals arrivals; otherwise the control connection's
    // playback-data event, or null without a connection.
    if (m_clipReader && (GetStateFlags() & DSF_CLIP_OPEN))
        return &m_clipReader->FrameArrivalEvent();
    return m_control ? &m_control->PlaybackDataEvent() : nullptr;
}

bool CDvrSession::GetPlaybackInfo(PlaybackInfoRecord* info) const
{
    // The record is read under the decoder lock, and only once the index is ready.
    CAutoLock lock(const_cast<CLock&>(m_decoderLock));
    const CPlaybackIndex* index = PlaybackIndex();
    if (!info || !index || !(GetStateFlags() & DSF_INDEX_READY))
        return false;
    *info = index->Info();
    return true;
}

void CDvrSession::SetPlaySpeed(int speed)
{
    // The speed is clamped to the frame thread's range and stored even while no frame thread runs.
    m_speed = std::clamp(speed, CFrameThread::kMinSpeed, CFrameThread::kMaxSpeed);
    if (m_frameThread && (GetStateFlags() & DSF_FRAME_THREAD))
        m_frameThread->SetSpeed(m_speed);
}

int CDvrSession::GetPlayMode() const
{
    CAutoLock lock(const_cast<CLock&>(m_decoderLock));
    return m_playMode;
}

BOOL CDvrSession::SeekPlayback(long seconds)
{
    // The decoder lock is held for the whole seek; SelectAudioChannel below takes it again.
    CAutoLock lock(m_decoderLock);
    CPlaybackIndex* index = PlaybackIndex();
    if (!index || !m_frameThread || !(GetStateFlags() & DSF_FRAME_THREAD))
        return FALSE;
    if (m_audio) {
        // Only normal play keeps its sound over a seek.
        if ((m_playMode & ~PM_REPEAT) != PM_PLAY || m_speed != CFrameThread::kNormalSpeed)
            SelectAudioChannel(-1, 1, -1);
        // The player is reset on every seek, whether or not the sound was kept.
        m_audio->Reset();
    }
    // The seek is given the channels now streaming in playback.
    index->SeekToTime(seconds, m_streamMask[1]);
    // The pictures there are due from when they come, not on the old beat.
    m_frameThread->ResetAudioTiming();
    // Every seek sets PM_REPEAT on top of the current mode; SetPlaybackChannels with a mode
    // replaces the whole mode.
    m_playMode |= PM_REPEAT;
    m_frameThread->Advance();
    // The audio position follows the index's new current entry.
    index->m_audioEntry = index->m_current;
    return TRUE;
}

BOOL CDvrSession::SetPlaybackChannels(WORD mask, int mode)
{
    CAutoLock lock(m_decoderLock);
    CPlaybackIndex* index = PlaybackIndex();
    if (!index || !m_frameThread || !(GetStateFlags() & DSF_FRAME_THREAD))
        return FALSE;
    // A channel turned on waits for its next key picture.
    index->m_needKey |= mask ^ m_streamMask[1];
    // Only available channels stream.
    m_streamMask[1] = mask & m_availableMask[1];
    // A mode of -1 keeps the play mode and does not advance the frame thread.
    if (mode != -1) {
        m_playMode = mode;
        m_frameThread->Advance();
    }
    return TRUE;
}

void CDvrSession::StopPlayback()
{
    // Closing bank 1's channels deletes their decoders; then all playback masks and the playback
    // audio channel are cleared before the index goes.
    SetOpenChannels(0, 1);
    {
        CAutoLock lock(m_decoderLock);
        m_openMask[1] = 0;
        m_availableMask[1] = 0;
        m_streamMask[1] = 0;
        m_audioMask[1] = 0;
        m_audioChannel[1] = -1;
    }
    // Stopping tells the DVR to close a DVR file.
    ReleasePlayback(true);
}

void CDvrSession::ReleasePlayback(bool tellDvr)
{
    // The segment saver, the signature check and the frame thread end
    // before their index goes.
    ReleaseSegmentSaver();
    // The saver was deleted just above, so the signature check is always deleted here too.
    ReleaseSignatureCheck();
    if (m_recordedConsumer)
        m_recordedConsumer->StopPlayback(*this);
    // A clip file closes once nothing reads from it; a DVR file is closed
    // on the DVR.
    if (m_clipReader) {
        // The clip-open flag clears with its reader.
        m_clipReader.reset();
        ClearFlags(DSF_CLIP_OPEN);
    } else if (tellDvr && m_control) {
        SendCommand(CMD_STOP_PLAYBACK, nullptr, 0);
    }
    // The index goes under the decoder lock, which seek, channel and info calls hold while they
    // use it.
    CAutoLock lock(m_decoderLock);
    m_recordedIndex.reset();
    ClearFlags(DSF_INDEX_READY);
}

// ------------------------------------------------ segment save and signature

BOOL CDvrSession::PrepareSegmentSave(SegmentSaveRequest* request)
{
    const CPlaybackIndex* index = PlaybackIndex();
    // A save needs a ready index with at least one entry.
    if (!request || !index || !(GetStateFlags() & DSF_INDEX_READY) || index->EntryCount() == 0)
        return FALSE;
    {
        CAutoLock lock(m_decoderLock);
        // Playback pauses while a save is prepared.
        m_playMode = PM_PAUSE;
    }
    // Any earlier saver is replaced.
    delete m_saver;
    m_saver = new CSegmentSaver(this);
    // The request starts out covering the whole file: no prefix, every available playback channel,
    // the first to the last entry time, and the data end as its size.
    request->prefix = nullptr;
    request->prefixLength = 0;
    request->channelMask = GetAvailableMask(1);
    request->start = index->Entry(0).seconds;
    request->end = index->Entry(index->EntryCount() - 1).seconds;
    request->size = index->DataEnd();
    const BYTE* h = index->Header();
    char name[32];
    // The default name is a four-digit year (byte 376 plus 1970), then two digits each for bytes
    // 377 to 381, then "0.zb3".
    std::snprintf(name, sizeof(name), "%04d%02d%02d%02d%02d%02d0.zb3", h[376] + 1970, h[377], h[378], h[379], h[380], h[381]);
    request->path = name;
    return TRUE;
}

BOOL CDvrSession::EstimateSegmentSize(SegmentSaveRequest* request)
{
    return m_saver && m_saver->Estimate(request) ? TRUE : FALSE;
}

BOOL CDvrSession::StartSegmentSave(SegmentSaveRequest* request, DWORD chunkSize)
{
    // No saver, no request or an empty path starts nothing.
    if (!m_saver || !request || request->path.empty())
        return FALSE;
    // The request is estimated again before the save starts; a failed estimate starts nothing.
    if (!m_saver->Estimate(request))
        return FALSE;
    return m_saver->Start(*request, chunkSize) ? TRUE : FALSE;
}

void CDvrSession::StopSegmentSave(BOOL deleteFile)
{
    if (m_saver)
        m_saver->Stop(deleteFile != FALSE);
}

void CDvrSession::ReleaseSegmentSaver()
{
    delete m_saver;
    m_saver = nullptr;
}

BOOL CDvrSession::StartSignatureCheck()
{
    // A running save keeps the signature object it writes its digests with.
    if (!m_clipReader || !(GetStateFlags() & DSF_CLIP_OPEN) || !PlaybackIndex() || (m_saver && m_saver->IsRunning()))
        return FALSE;
    // A clip already verified reports the check as finished at once, without a new check.
    if (m_clipReader->IsVerified()) {
        UserDefine(m_id, SEV_SIGNATURE, SES_SAVE_FINISHED, 0, 0, 0);
        return TRUE;
    }
    {
        CAutoLock lock(m_decoderLock);
        // Playback pauses while the signature is checked.
        m_playMode = PM_PAUSE;
    }
    // Any earlier check object is replaced.
    delete m_signature;
    m_signature = new CClipSignature(this);
    m_signature->Start(SEV_SIGNATURE);
    return TRUE;
}

void CDvrSession::ReleaseSignatureCheck()
{
    // While a save runs, the signature object is left in place.
    if (m_saver && m_saver->IsRunning())
        return;
    delete m_signature;
    m_signature = nullptr;
}

// -------------------------------------------------- configuration and logs

BOOL CDvrSession::RequestConfig(DWORD setupId)
{
    // Configuration reads need the remote-setup right and a control connection.
    if (!IsLoggedIn() || !HasRight(DVR_RIGHT_REMOTE_SETUP) || !m_control)
        return FALSE;
    // A second read of the same block would deliver it twice, the second
    // time over the edits made since the first arrived.
    if (!m_control->IsConfigReadUnderWay(setupId))
        m_control->StartConfigRead(setupId);
    // TRUE also when a read of this id was already under way and nothing was sent.
    return TRUE;
}

bool CDvrSession::IsConfigReadUnderWay() const
{
    // False without a control connection.
    return m_control && m_control->IsConfigReadUnderWay();
}

bool CDvrSession::IsIndexReadUnderWay() const
{
    return m_control && m_control->IsIndexReadUnderWay();
}

BOOL CDvrSession::WriteConfig(const DvrConfigBlock* block)
{
    if (!IsLoggedIn() || !block || !m_control)
        return FALSE;
    // TRUE means the write was started, not that the DVR took it.
    m_control->StartConfigWrite(*block);
    return TRUE;
}

BOOL CDvrSession::RequestDvrLogPage(int kind)
{
    if (!IsLoggedIn() || !HasRight(DVR_RIGHT_LOGS) || !m_control)
        return FALSE;
    // The normal log ring; RequestDvrLogPageExt asks for the large one.
    m_control->RequestLogPage(kind, false);
    return TRUE;
}

BOOL CDvrSession::RequestDvrLogPageExt(int kind)
{
    if (!IsLoggedIn() || !HasRight(DVR_RIGHT_LOGS) || !m_control)
        return FALSE;
    // The large log ring, with the same right and checks as the normal one.
    m_control->RequestLogPage(kind, true);
    return TRUE;
}
