// Shared parts of the view's playback tests: a clip file written from the
// simulator's recording bytes, and the frame counter of a playback picture
// read back from the decoder.
#pragma once

#include "PlaybackTestSupport.h"
#include "SimRecordings.h"

#include "dvrlib/CDvrSession.h"
#include "platform/CLock.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <string>

// A recording of the simulator written as a clip file at path; false when
// the file could not be written.
inline bool WriteSimClip(const QString& path, DWORD index = 3)
{
    const SimRecordings::Recording recording = SimRecordings::MakeRecording(index, DvrSimConfig());
    const std::string name = path.toStdString();
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(recording.bytes.data(), 1, recording.bytes.size(), file) == recording.bytes.size();
    return std::fclose(file) == 0 && written;
}

// The last picture number of a channel of the simulator's recordings.
constexpr int kLastSimFrame = SimRecordings::kSeconds * SimRecordings::kFramesPerSecond - 1;

// The session's decoder lock, taken by the frame thread for every picture it
// decodes: held, the playback pictures stay as they are.
struct DecoderLockOf : CDvrSession {
    static CLock& Of(CDvrSession& session) { return session.*(&DecoderLockOf::m_decoderLock); }
};

// The same from the user-interface thread, under the decoder lock.
inline std::string PlaybackCounterNow(CDvrSession& session, int channel)
{
    CAutoLock lock(DecoderLockOf::Of(session));
    return PlaybackCounter(session, channel);
}

// A file dropped on a window, as the window system hands it over: the drag
// enters first (a drop goes to the widget that took the drag).
inline void DropFileOn(QWidget* target, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}
