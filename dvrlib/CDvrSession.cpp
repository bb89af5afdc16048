#include "dvrlib/CDvrSession.h"

#include "dvrlib/CControlConnection.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"
#include "platform/CPrompt.h"

#include <cstring>

namespace {

bool ValidBank(int bank)
{
    return bank >= 0 && bank < CDvrSession::kBanks;
}

}  // namespace

CDvrSession::CDvrSession(int id) : m_id(id), m_hasWindow(true) {}

CDvrSession::CDvrSession() = default;

CDvrSession::~CDvrSession()
{
    CloseAll();
}

int CDvrSession::UserDefine(int, int, int, int, int, LPARAM)
{
    CPrompt::MessageBox(nullptr, QStringLiteral("Not defined the UserDefine(...) function!"), QString(), MB_OK);
    return 0;
}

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
    Disconnect();
    if (!record)
        return;
    m_connection = *record;
    m_control = std::make_unique<CControlConnection>(this);
    m_control->StartConnect();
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
    {
        CAutoLock lock(m_decoderLock);
        // Deleting the control connection sends the logout.
        m_control.reset();
        for (int bank = 0; bank < kBanks; ++bank) {
            m_openMask[bank] = 0;
            m_availableMask[bank] = 0;
            m_streamMask[bank] = 0;
            m_audioMask[bank] = 0;
        }
    }
    m_flags.store(0);
}

DvrInfoRecord* CDvrSession::GetDvrInfo()
{
    return IsLoggedIn() && m_control ? m_control->GetInfo() : nullptr;
}

BOOL CDvrSession::RequestDvrInfo()
{
    if (!IsLoggedIn())
        return FALSE;
    return SendCommand(CMD_DVR_INFO, nullptr, 0) ? TRUE : FALSE;
}

bool CDvrSession::HasRight(WORD right)
{
    const DvrInfoRecord* info = GetDvrInfo();
    return info && (info->rights & right) != 0;
}

bool CDvrSession::SendCommand(WORD command, const void* payload, DWORD length)
{
    if (!m_control)
        return false;
    // Send results are not looked at: a lost connection shows as its close.
    m_control->SendPacket(command, 0, length, payload);
    return true;
}

bool CDvrSession::SendValue(WORD command, DWORD value)
{
    BYTE payload[4];
    WriteBE32(payload, value);
    return SendCommand(command, payload, sizeof(payload));
}

WORD CDvrSession::LiveChannelsFromInfo(const DvrInfoRecord& info, bool skipVideoLoss) const
{
    WORD mask = info.permittedMask & info.installedMask;
    if (skipVideoLoss)
        mask &= info.signalMask;
    return mask;
}

void CDvrSession::SetBankTitles(int bank, const char* name, const char (*titles)[kTitleChars])
{
    if (!ValidBank(bank))
        return;
    CAutoLock lock(m_decoderLock);
    for (int channel = 0; channel < kChannels; ++channel) {
        std::memcpy(m_titles[bank][channel], titles[channel], kTitleChars);
        m_titles[bank][channel][kTitleChars] = 0;
    }
    std::memcpy(m_titles[bank][kChannels], name, kTitleChars);
    m_titles[bank][kChannels][kTitleChars] = 0;
}

const char* CDvrSession::GetTitle(int bank, int index) const
{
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
    const WORD open = mask & m_availableMask[bank];
    m_openMask[bank] = open;
    m_streamMask[bank] &= open;
    if (bank == 0)
        SendValue(CMD_LIVE_STREAM_MASK, m_streamMask[0]);
    return (static_cast<DWORD>(open) << 16) | m_streamMask[bank];
}

BOOL CDvrSession::SetLiveStreamMask(WORD mask)
{
    if ((GetStateFlags() & (DSF_LOGGED_IN | DSF_LIVE_CONNECTED)) != (DSF_LOGGED_IN | DSF_LIVE_CONNECTED)) {
        ReportError(SEC_STREAM_MASK_REFUSED);
        return FALSE;
    }
    CAutoLock lock(m_decoderLock);
    m_streamMask[0] = mask & m_openMask[0];
    SendValue(CMD_LIVE_STREAM_MASK, m_streamMask[0]);
    return TRUE;
}

DWORD CDvrSession::GetChannelMasks(int bank) const
{
    if (!ValidBank(bank))
        return 0;
    CAutoLock lock(const_cast<CLock&>(m_decoderLock));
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
    return ValidBank(bank) ? m_audioChannel[bank] : -1;
}

void CDvrSession::SelectAudioChannel(int channel, int bank, int)
{
    if (!ValidBank(bank))
        return;
    CAutoLock lock(m_decoderLock);
    if (channel < 0 || channel >= kChannels || !(m_streamMask[bank] & (1u << channel)))
        channel = -1;
    if (bank == 1) {
        // Playback audio drops the live selection.
        m_audioChannel[0] = -1;
        SendValue(CMD_AUDIO_CHANNEL, 0xFFFFFFFFu);
        return;
    }
    m_audioChannel[1] = -1;
    if (GetStateFlags() & DSF_LIVE_THREAD) {
        m_audioChannel[0] = static_cast<short>(channel);
        SendValue(CMD_AUDIO_CHANNEL, channel < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(channel));
    }
}

// -------------------------------------------------------------- commands

BOOL CDvrSession::SendTextMessage(char* text)
{
    if (!IsLoggedIn() || !text)
        return FALSE;
    text[43] = 0;
    ProtocolCrypt(text, 64);
    return SendCommand(CMD_TEXT_MESSAGE, text, 64) ? TRUE : FALSE;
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
    static const BYTE kPresetCommands[9] = {20, 21, 22, 23, 24, 25, 26, 32, 33};
    if (!IsLoggedIn() || preset < 1 || preset > 9)
        return FALSE;
    return SendPtzCommand(kPresetCommands[preset - 1], camera, 1);
}

BOOL CDvrSession::SendRemoteKey(BYTE keyCode)
{
    if (!IsLoggedIn() || !HasRight(DVR_RIGHT_REMOTE_KEYS))
        return FALSE;
    return SendCommand(CMD_REMOTE_KEY, &keyCode, 1) ? TRUE : FALSE;
}

BOOL CDvrSession::RequestRemoteFileList()
{
    if (!IsLoggedIn())
        return FALSE;
    ClearFlags(DSF_FILE_LIST_READY);
    return SendCommand(CMD_FILE_LIST, nullptr, 0) ? TRUE : FALSE;
}

BOOL CDvrSession::RequestStatusRecord()
{
    if (!IsLoggedIn() || !HasRight(DVR_RIGHT_REMOTE_SETUP))
        return FALSE;
    return SendCommand(CMD_STATUS_RECORD, nullptr, 0) ? TRUE : FALSE;
}

BOOL CDvrSession::SendSensorMask(DWORD mask)
{
    return IsLoggedIn() && SendValue(CMD_SENSOR_MASK, mask) ? TRUE : FALSE;
}

BOOL CDvrSession::SetAlarmOutputs(DWORD mask)
{
    return IsLoggedIn() && SendValue(CMD_ALARM_OUTPUTS, mask) ? TRUE : FALSE;
}

BOOL CDvrSession::SendSetupCommand(DWORD value)
{
    const DvrInfoRecord* info = GetDvrInfo();
    if (!info || info->systemLocked)
        return FALSE;
    return SendValue(CMD_SETUP_COMMAND, value) ? TRUE : FALSE;
}

BOOL CDvrSession::OpenTransferFile(const BYTE* name16)
{
    if (!IsLoggedIn() || !name16)
        return FALSE;
    ClearFlags(DSF_TRANSFER_OPEN);
    return SendCommand(CMD_TRANSFER_OPEN, name16, 16) ? TRUE : FALSE;
}

BOOL CDvrSession::ReadTransferFile(DWORD offset, DWORD length)
{
    if ((GetStateFlags() & (DSF_LOGGED_IN | DSF_TRANSFER_OPEN)) != (DSF_LOGGED_IN | DSF_TRANSFER_OPEN))
        return FALSE;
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
    std::memcpy(&first, record, sizeof(first));
    WriteBE32(record, first);
    return SendCommand(CMD_CONTROL_RECORD, record, 16) ? TRUE : FALSE;
}

BOOL CDvrSession::SendControlData(const void* data, DWORD length)
{
    if (!IsLoggedIn() || (!data && length))
        return FALSE;
    return SendCommand(CMD_CONTROL_DATA, data, length) ? TRUE : FALSE;
}
