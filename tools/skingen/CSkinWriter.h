// Collects what the generator draws and writes it: bmp/<id>.png (32-bit
// pictures without alpha), cur/<id>.png (cursors, hot spot in the text key
// "hotspot"), ico/<id>.png, and the resource list kuvskin.qrc.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

class CSkinWriter {
public:
    explicit CSkinWriter(const QString& folder);

    void AddBitmap(unsigned id, const QImage& bitmap);
    void AddCursor(unsigned id, const QImage& cursor, QPoint hotSpot);
    void AddIcon(unsigned id, const QImage& icon);

    // Writes the resource list; false when anything failed.
    bool Finish();
    int Count() const { return static_cast<int>(m_files.size()); }

private:
    void Save(const QString& kind, unsigned id, const QImage& image);

    QString m_folder;
    QStringList m_files;
    QSet<QString> m_seen;
    bool m_ok = true;
};
