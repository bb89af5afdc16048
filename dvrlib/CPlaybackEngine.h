// The library's own playback behind a session, used unless the application
// sets another recorded-data consumer: the recorded-data index of an opened
// recording, the frame thread that plays it, and the hand-over of the
// playback data to that thread.
#pragma once

#include "dvrlib/IRecordedDataConsumer.h"

class CDvrSession;

class CPlaybackEngine : public IRecordedDataConsumer {
public:
    explicit CPlaybackEngine(CDvrSession& session);
    ~CPlaybackEngine() override;

    std::unique_ptr<IRecordedIndex> CreateIndex(CDvrSession& session) override;
    // The frame thread waits on the clip reader's arrival event while a clip
    // is open, else on the control connection's.
    void StartFrameThread(CDvrSession& session) override;
    void StopPlayback(CDvrSession& session) override;

    void QueueFrame(RecordedDataBlock block) override;
    void OnText(const RecordedDataBlock& block) override;
    void OnAudio(const RecordedDataBlock& block) override;
    // To the session's segment saver; dropped when none runs.
    bool QueueCopy(RecordedDataBlock block) override;

private:
    CDvrSession& m_session;
};
