/*
 * Serves skin images by id from the Qt resources under :/skin/<kind>/<id>.png, registering the
 * resources once on the first path built. Bitmaps first consult a process-wide replacement table
 * guarded by one mutex. Cursors and icons always come from the resources.
 */
#include "controls/SkinResources.h"

#include "platform/Picture.h"

#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QString>

#include <mutex>

// Outside any namespace, as the resource initialiser must be.
static void InitSkinResources()
{
    Q_INIT_RESOURCE(kuvskin);
}

namespace {

std::mutex g_mutex;
QHash<UINT, QImage>& Replacements()
{
    // A function-local static, so the table exists before its first use whatever the order of
    // static initialisation.
    static QHash<UINT, QImage> replacements;
    return replacements;
}

QString SkinPath(const char* kind, UINT id)
{
    static std::once_flag once;
    std::call_once(once, InitSkinResources);
    return QStringLiteral(":/skin/%1/%2.png").arg(QLatin1String(kind)).arg(id);
}

}  // namespace

QImage LoadSkinBitmap(UINT id)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Replacements().constFind(id);
        if (it != Replacements().constEnd())
            return *it;
    }
    // The lock is already released here, so loading a resource never holds up other threads.
    return LoadBitmapResource(SkinPath("bmp", id));
}

bool SkinBitmapExists(UINT id)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (Replacements().contains(id))
            return true;
    }
    return QFile::exists(SkinPath("bmp", id));
}

void RegisterSkinBitmap(UINT id, const QImage& bitmap)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (bitmap.isNull())
        Replacements().remove(id);
    else
        Replacements().insert(id, bitmap.convertToFormat(QImage::Format_RGB32));
}

QCursor LoadSkinCursor(UINT id)
{
    const QImage image(SkinPath("cur", id));
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    // The generator stores the hot spot as the text key "hotspot" ("x,y").
    const QStringList hot = image.text(QStringLiteral("hotspot")).split(QLatin1Char(','));
    // A missing or malformed hotspot key (anything but two comma-separated parts) puts the hot
    // spot at 0,0.
    const int x = hot.size() == 2 ? hot[0].toInt() : 0;
    const int y = hot.size() == 2 ? hot[1].toInt() : 0;
    return QCursor(QPixmap::fromImage(image), x, y);
}

QIcon LoadSkinIcon(UINT id)
{
    const QString path = SkinPath("ico", id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}
