/*
 * Serves as a session's default recorded-data consumer: it builds a CPlaybackIndex, owns the
 * session's frame thread through m_frameThread, and forwards frames, text and audio to that thread
 * and copies to the segment saver, dropping each block whose target is absent.
 */
#include "dvrlib/CPlaybackEngine.h"

#include "dvrlib/CControlConnection.h"
#include "dvrlib/CDvrSession.h"
#include "dvrlib/CFrameThread.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/CSegmentSaver.h"

CPlaybackEngine::CPlaybackEngine(CDvrSession& session) : m_session(session) {}

CPlaybackEngine::~CPlaybackEngine() = default;

std::unique_ptr<IRecordedIndex> CPlaybackEngine::CreateIndex(CDvrSession& session)
{
    return std::make_unique<CPlaybackIndex>(&session);
}

void CPlaybackEngine::StartFrameThread(CDvrSession& session)
{
    // Any earlier frame thread is stopped and deleted first, so the session holds at most one.
    StopPlayback(session);
    CEvent* arrival = session.FrameArrivalEvent();
    auto* thread = new CFrameThread(&session, arrival);
    // A thread that did not start is deleted and not stored; the forwarding methods below then
    // drop their blocks.
    if (!thread->IsRunning()) {
        delete thread;
        return;
    }
    session.m_frameThread = thread;
}

void CPlaybackEngine::StopPlayback(CDvrSession& session)
{
    CFrameThread* thread = session.m_frameThread;
    // Cleared before the delete, so m_frameThread never names a thread being destroyed.
    session.m_frameThread = nullptr;
    delete thread;
}

void CPlaybackEngine::QueueFrame(RecordedDataBlock block)
{
    if (m_session.m_frameThread)
        m_session.m_frameThread->QueueFrame(std::move(block));
}

void CPlaybackEngine::OnText(const RecordedDataBlock& block)
{
    if (m_session.m_frameThread)
        m_session.m_frameThread->OnText(block);
}

void CPlaybackEngine::OnAudio(const RecordedDataBlock& block)
{
    if (m_session.m_frameThread)
        m_session.m_frameThread->OnAudio(block);
}

bool CPlaybackEngine::QueueCopy(RecordedDataBlock block)
{
    CSegmentSaver* saver = m_session.m_saver;
    return saver && saver->QueueCopy(std::move(block));
}
