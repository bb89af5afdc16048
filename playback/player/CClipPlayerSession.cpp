/*
 * Plays a clip through the DVR session and hands decoded pictures to the window. UserDefine
 * receives decoder events and posts the picture and end callbacks through m_context, so they run
 * on that object's thread. Picture renders a camera on demand under the decoder lock.
 */
#include "playback/player/CClipPlayerSession.h"

#include "dvrlib/CFrameThread.h"
#include "dvrlib/DvrProtocol.h"

#include <algorithm>
#include <vector>

CClipPlayerSession::CClipPlayerSession(std::function<void(int)> picture, std::function<void()> ended)
    : CDvrSession(1), m_picture(std::move(picture)), m_ended(std::move(ended)), m_context(std::make_unique<QObject>())
{
    // -1 marks a camera that has no render layout yet; each RenderChannel call returns the value
    // to pass on the next call.
    std::fill(std::begin(m_layouts), std::end(m_layouts), -1);
}

CClipPlayerSession::~CClipPlayerSession()
{
    // No picture is announced once the window goes.
    CloseAll();
}

bool CClipPlayerSession::Play(const QString& path)
{
    if (!OpenClipFile(path.toUtf8().constData()))
        return false;
    // A file that opens but reports no cameras is treated as unplayable.
    m_cameras = GetAvailableMask(1);
    if (!m_cameras)
        return false;
    SetOpenChannels(m_cameras, 1);
    m_paused = false;
    return SetPlaybackChannels(m_cameras, PM_PLAY) != FALSE;
}

void CClipPlayerSession::Pause(bool paused)
{
    // m_paused follows the request only when the session accepted it, so IsPaused reflects what
    // the player actually does.
    if (SetPlaybackChannels(m_cameras, paused ? PM_PAUSE : PM_PLAY))
        m_paused = paused;
}

QString CClipPlayerSession::DvrName() const
{
    return QString::fromLocal8Bit(GetTitle(1, kChannels)).trimmed();
}

QImage CClipPlayerSession::Picture(int camera, const QSize& size)
{
    if (camera < 0 || camera >= kChannels || size.isEmpty())
        return QImage();
    // One row more than the picture: room the scaler may write into.
    std::vector<BYTE> buffer(std::size_t(size.width()) * std::size_t(size.height() + 1) * 4);
    {
        CAutoLock lock(m_decoderLock);
        m_layouts[camera] = RenderChannel(camera, size.width(), size.height(), buffer.data(), 1, m_layouts[camera], nullptr);
    }
    // The QImage only wraps the local buffer, so copy() detaches it before the vector is freed.
    return QImage(buffer.data(), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32).copy();
}

int CClipPlayerSession::UserDefine(int, int group, int sub, int p1, int, LPARAM)
{
    if (group == SEV_FRAME && sub == 33 && p1 >= 0 && p1 < kChannels) {
        // Counted atomically because this runs in the session's callback while DecodedPictures is
        // read on the window's thread.
        m_decoded.fetch_add(1);
        // Queued to m_context so the window callback runs on its thread, not on the decoder's.
        QMetaObject::invokeMethod(m_context.get(), [this, p1] { m_picture(p1); }, Qt::QueuedConnection);
    } else if (group == SEV_PLAYBACK && sub == SES_PLAYBACK_END_REACHED) {
        QMetaObject::invokeMethod(m_context.get(), [this] { m_ended(); }, Qt::QueuedConnection);
    }
    return 0;
}
