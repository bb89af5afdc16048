/*
 * Writes each drawn picture as a PNG under bmp, cur or ico in the output folder, and lists every
 * written file in kuvskin.qrc under the /skin prefix. The constructor makes the three subfolders,
 * each Add call converts its image and passes it to Save, and Finish, called last, writes the
 * list. A failure does not stop later saves; it clears m_ok, which Finish returns.
 */
#include "CSkinWriter.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

CSkinWriter::CSkinWriter(const QString& folder) : m_folder(folder)
{
    for (const char* kind : {"bmp", "cur", "ico"})
        QDir().mkpath(m_folder + QLatin1Char('/') + QLatin1String(kind));
}

void CSkinWriter::Save(const QString& kind, unsigned id, const QImage& image)
{
    const QString name = QStringLiteral("%1/%2.png").arg(kind).arg(id);
    // Names are kind/id.png, so an id may appear once per kind. A second drawing of the same name
    // is refused and counts as a failure.
    if (m_seen.contains(name)) {
        std::fprintf(stderr, "skingen: %s drawn twice\n", qPrintable(name));
        m_ok = false;
        return;
    }
    m_seen.insert(name);
    const QString path = m_folder + QLatin1Char('/') + name;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        m_ok = false;
        return;
    }
    m_files << name;
}

void CSkinWriter::AddBitmap(unsigned id, const QImage& bitmap)
{
    Save(QStringLiteral("bmp"), id, bitmap.convertToFormat(QImage::Format_RGB32));
}

void CSkinWriter::AddCursor(unsigned id, const QImage& cursor, QPoint hotSpot)
{
    QImage image = cursor.convertToFormat(QImage::Format_ARGB32);
    image.setText(QStringLiteral("hotspot"), QStringLiteral("%1,%2").arg(hotSpot.x()).arg(hotSpot.y()));
    Save(QStringLiteral("cur"), id, image);
}

void CSkinWriter::AddIcon(unsigned id, const QImage& icon)
{
    Save(QStringLiteral("ico"), id, icon.convertToFormat(QImage::Format_ARGB32));
}

bool CSkinWriter::Finish()
{
    QFile qrc(m_folder + QStringLiteral("/kuvskin.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(qrc.fileName()));
        return false;
    }
    QTextStream out(&qrc);
    out << "<RCC>\n  <qresource prefix=\"/skin\">\n";
    for (const QString& file : m_files)
        out << "    <file>" << file << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
    return m_ok;
}
