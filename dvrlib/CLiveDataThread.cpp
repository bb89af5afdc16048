#include "dvrlib/CLiveDataThread.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/CLiveDataConnection.h"
#include "dvrlib/DvrClock.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/FrameHeader.h"
#include "dvrlib/IAudioPlayer.h"
#include "dvrlib/IChannelDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

CLiveDataThread::CLiveDataThread(CDvrSession* session) : m_session(session), m_connection(session->m_liveData)
{
    if (!m_connection)
        return;
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": live decode thread without wake-up, error" << errno;
    // Set before the thread runs, as the thread's own flag.
    m_session->SetFlags(DSF_LIVE_THREAD);
    m_thread.Start([this](CWorkerThread::Control& control) { Run(control); });
}

CLiveDataThread::~CLiveDataThread()
{
    if (!m_connection)
        return;
    m_thread.RequestStop();
    Wake();
    if (m_threadId.load() == std::this_thread::get_id()) {
        // Only a callback on this very thread could get here; it cannot wait
        // for itself.
        qCCritical(lcDvrLib) << "session" << m_session->GetId() << ": live decode thread deleted from itself";
        return;
    }
    for (int waited = 5; !m_thread.Join(5000); waited += 5) {
        if (!m_thread.IsRunning())
            break;
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": live decode thread still running after" << waited << "s";
    }
    m_session->ClearFlags(DSF_LIVE_THREAD);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void CLiveDataThread::Wake()
{
    if (m_wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof(one));
}

void CLiveDataThread::Run(CWorkerThread::Control& control)
{
    m_threadId = std::this_thread::get_id();
    while (!control.StopRequested()) {
        const int socket = m_connection->ReaderDescriptor();
        pollfd watched[2] = {{m_wakeFd, POLLIN, 0}, {socket, POLLIN, 0}};
        const nfds_t count = socket >= 0 ? 2 : 1;
        // Without a wake-up the waits are short, so a stop is still seen soon.
        const int ready = ::poll(watched, count, m_wakeFd >= 0 ? int(kWaitMs) : 20);
        if (control.StopRequested())
            break;
        if (ready > 0 && (watched[0].revents & POLLIN)) {
            std::uint64_t value;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &value, sizeof(value));
        }
        if (ready > 0 && socket >= 0 && watched[1].revents)
            ReadRecords(control);
        WatchAudio();
    }
    m_session->ClearFlags(DSF_LIVE_THREAD);
}

void CLiveDataThread::ReadRecords(CWorkerThread::Control& control)
{
    for (int n = 0; n < kRecordsPerPass && !control.StopRequested(); ++n) {
        if (m_connection->ReadRecord() != CLiveDataConnection::ReadResult::Record)
            return;
        HandleRecord();
    }
}

void CLiveDataThread::HandleRecord()
{
    CAutoLock lock(m_session->m_decoderLock);
    FrameHeader* header = m_connection->Header();
    BYTE* data = m_connection->Data();
    const int channel = header->channel;  // below 16: the connection checked the header
    IChannelDecoder* const* decoders = m_session->m_decoders[0];
    if (header->IsVideo()) {
        if ((m_session->m_streamMask[0] & (1u << channel)) && decoders[channel])
            decoders[channel]->DecodeVideo(header, data, 0);
    } else if (header->IsText()) {
        // The decoders take the text's length in bytes, in host order. The
        // field holds 16 bits; longer texts are cut (a decoder keeps far
        // less anyway).
        const DWORD bytes = std::min<DWORD>(4u * header->WireWords(), 0xFFFCu);
        header->length = static_cast<WORD>(bytes);
        if (header->IsTextForAll()) {
            for (int c = 0; c < CDvrSession::kChannels; ++c) {
                if (decoders[c])
                    decoders[c]->SetTextRecord(header, data);
            }
        } else if (decoders[channel]) {
            decoders[channel]->SetTextRecord(header, data);
        }
    } else if (m_session->m_audioChannel[0] != -1 && m_session->m_audio) {
        m_session->m_audio->Feed(header->WireWords(), data);
    }
}

void CLiveDataThread::WatchAudio()
{
    CAutoLock lock(m_session->m_decoderLock);
    IAudioPlayer* audio = m_session->m_audio;
    if (m_session->m_audioChannel[0] == -1 || !audio)
        return;
    const DWORD now = DvrTickCount();
    if (now - audio->LastAudioTick() <= kAudioQuietMs)
        return;
    if (audio->IsPlaying())
        audio->Reset();
    // The next 3 seconds count from now; the selection itself (and its
    // 0x0F01) runs on the control connection's thread.
    audio->MarkAudioTime(now);
    m_connection->PostMessage(CLiveDataConnection::UM_LIVE_AUDIO_RESELECT);
}
