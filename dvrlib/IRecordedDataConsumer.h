// Where a session's recorded data goes: the recorded-data index of a DVR
// file, the frame thread that plays it and the segment saver that copies
// it. The control connection hands each reply's data to these on the
// user-interface thread and then sets the matching arrival event of the
// connection (PlaybackDataEvent, SaveDataEvent).
#pragma once

#include "dvrlib/CDataBlockQueue.h"
#include "dvrlib/IRecordedIndex.h"

#include <memory>

class CDvrSession;

class IRecordedDataConsumer {
public:
    virtual ~IRecordedDataConsumer() = default;

    // A recorded file of the DVR was opened: the index its blocks go to
    // (null when none can be made; the open then fails with SR_NO_INDEX).
    virtual std::unique_ptr<IRecordedIndex> CreateIndex(CDvrSession& session) = 0;
    // The index is complete: start the frame thread, which sets the
    // session's frame-thread flag while it runs.
    virtual void StartFrameThread(CDvrSession& session) = 0;
    // Playback stops: stop the frame thread (waiting for it); the session
    // has released its segment saver and signature check before, and
    // deletes the index afterwards.
    virtual void StopPlayback(CDvrSession& session) = 0;

    // Playback data, only while the frame thread runs. A video record is
    // queued and now belongs to the frame thread; text and audio records
    // are handled at once.
    virtual void QueueFrame(RecordedDataBlock block) = 0;
    virtual void OnText(const RecordedDataBlock& block) = 0;
    virtual void OnAudio(const RecordedDataBlock& block) = 0;

    // Segment-save data: false when no segment saver runs (the block is
    // dropped).
    virtual bool QueueCopy(RecordedDataBlock block) = 0;
};
