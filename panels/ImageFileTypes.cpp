/*
 * Holds the fixed table of picture file types and builds file-dialog filters from it.
 * ImageTypeFilter joins the rows into NUL-separated pairs, and ImageTypeFilterForDialog converts
 * such a string into Qt's double-semicolon form.
 */
#include "panels/ImageFileTypes.h"

#include <QStringList>

// Type -1 marks the combined row; every row is both readable and writable, so either choice in
// ImageTypeFilter yields all nine rows.
const ImageFileType ImageFileTypeTable[9] = {
    {-1, 1, 1, "Supported files",
     "*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wbmp;*.wmf;*.emf;*.j2k;*.jp2;*.jbg;*.j2c;*.jpc;*.pgx;*.pnm;*.pgm;*.ppm;*.ras"},
    {1, 1, 1, "BMP files", "*.bmp"},
    {2, 1, 1, "GIF files", "*.gif"},
    {3, 1, 1, "JPG files", "*.jpg;*.jpeg"},
    {4, 1, 1, "PNG files", "*.png"},
    {5, 1, 1, "ICO CUR files", "*.ico;*.cur"},
    {6, 1, 1, "TIF files", "*.tif;*.tiff"},
    {7, 1, 1, "TGA files", "*.tga"},
    {8, 1, 1, "PCX files", "*.pcx"},
};

QString ImageTypePattern(int type)
{
    for (const ImageFileType& row : ImageFileTypeTable)
        if (row.type == type)
            return QString::fromLatin1(row.pattern);
    return QString();
}

QString ImageTypeFilter(int readable)
{
    QString filter;
    for (const ImageFileType& row : ImageFileTypeTable) {
        if (readable ? !row.readable : !row.writable)
            continue;
        filter += QString::fromLatin1(row.description) + QChar(0) + QString::fromLatin1(row.pattern) + QChar(0);
    }
    return filter;
}

QString ImageTypeFilterForDialog(const QString& filter)
{
    // Empty parts are dropped, so the trailing NUL adds no entry, and a description left without a
    // pattern is ignored by the pair loop; for example, "BMP files", NUL, "*.bmp", NUL yields "BMP
    // files (*.bmp)".
    const QStringList parts = filter.split(QChar(0), Qt::SkipEmptyParts);
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return entries.join(QStringLiteral(";;"));
}
