// The clip player's session: opens a clip file or a self-playing file and
// plays every camera of it; each decoded picture is announced to the
// window on the user-interface thread.
#pragma once

#include "dvrlib/CDvrSession.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class CClipPlayerSession : public CDvrSession {
public:
    // picture: called on the user-interface thread after a picture of the
    // camera was decoded; ended: when playback reached the clip's end.
    CClipPlayerSession(std::function<void(int camera)> picture, std::function<void()> ended);
    ~CClipPlayerSession() override;

    // Opens the file and starts playing all its cameras; false when it
    // holds no playable clip.
    bool Play(const QString& path);
    void Pause(bool paused);
    bool IsPaused() const { return m_paused; }
    // The cameras of the clip (bit n = camera n + 1).
    WORD Cameras() const { return m_cameras; }
    // The DVR name the clip was recorded on.
    QString DvrName() const;
    // The camera's current picture at this size (the background colour
    // without one).
    QImage Picture(int camera, const QSize& size);
    // Pictures decoded so far.
    int DecodedPictures() const { return m_decoded.load(); }

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override;

private:
    std::function<void(int)> m_picture;
    std::function<void()> m_ended;
    // Lives on the user-interface thread: posted calls run there.
    std::unique_ptr<QObject> m_context;
    WORD m_cameras = 0;
    bool m_paused = false;
    int m_layouts[kChannels];
    std::atomic<int> m_decoded{0};
};
