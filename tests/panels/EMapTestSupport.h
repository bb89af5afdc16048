// Shared parts of the E-Map tests: favourites with their map points in the
// main file or the work copy, map pictures on disk, and icon strips of one
// plain colour each so that a test can tell which strip a point is drawn
// from.
#pragma once

#include "AppSessionTestSupport.h"

#include "controls/SkinResources.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "panels/CEMapCanvas.h"

#include <QColor>
#include <QImage>

// One row of a favourite's FAV_<n> table.
struct MapRow {
    int slot;
    int dvr;
    int camId;
    int type;
    int x;
    int y;
    const char* name = "";
    const char* mac = "001A2B";
    int cell = 0;
};

inline void AddFavoriteRow(int favourite, const QString& name, const QString& picture, bool workCopy)
{
    CFavoriteTable table;
    ASSERT_EQ(table.Open(QString(), workCopy), S_OK);
    table.Rec() = FavoriteRecord{};
    table.m_Index = favourite;
    SetFieldText(table.m_FavName, name);
    SetFieldText(table.m_FavImg, picture);
    ASSERT_EQ(table.Insert(), S_OK);
}

// A DVR row of the work copy with its sensor count.
inline void AddWorkCopyDvr(int index, const QString& name, const QString& mac, int sensors)
{
    CDvrTable dvrs;
    ASSERT_EQ(dvrs.Open(QString(), true), S_OK);
    dvrs.Rec() = DvrRecord{};
    dvrs.m_Index = index;
    SetFieldText(dvrs.m_DvrName, name);
    SetFieldText(dvrs.m_DvrMac, mac);
    dvrs.m_Sensor = std::int16_t(sensors);
    ASSERT_EQ(dvrs.Insert(), S_OK);
}

inline void AddMapRows(int favourite, const std::vector<MapRow>& rows, bool workCopy)
{
    {
        CDbSession session;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(workCopy), DatabasePassword(), session), S_OK);
        if (!TableExists(session, FavCameraTableName(favourite))) {
            ASSERT_TRUE(CreateFavCameraTable(session, favourite));
        }
    }
    CFavCameraTable table;
    ASSERT_EQ(table.Open(favourite, QString(), workCopy), S_OK);
    for (const MapRow& row : rows) {
        table.Rec() = FavCameraRecord{};
        table.m_Index = row.slot;
        table.m_DvrIndex = row.dvr;
        SetFieldText(table.m_DvrMac, QString::fromLatin1(row.mac));
        table.m_CamId = row.camId;
        table.m_CamType = row.type;
        table.m_PosX = row.x;
        table.m_PosY = row.y;
        table.m_CamImg = row.cell;
        SetFieldText(table.m_CamName, QString::fromUtf8(row.name));
        ASSERT_EQ(table.Insert(), S_OK);
    }
}

// A picture file of one colour.
inline void WritePicture(const QString& path, int width, int height, QColor colour, const char* format = nullptr)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, format));
}

// Colours of the test strips: normal, selected or blink phase, unavailable.
inline const QColor kNormalColour(0, 200, 0);
inline const QColor kAlternateColour(200, 0, 0);
inline const QColor kUnavailableColour(90, 90, 90);

// Every icon strip of the canvas in one plain colour by its use (the
// top-left pixel, the key colour, apart).
inline void RegisterPlainStrips()
{
    struct Strip {
        UINT id;
        int cells;
        QColor colour;
    };
    const Strip strips[] = {
        {CEMapCanvas::kCameraStrip, 9, kNormalColour},        {CEMapCanvas::kCameraSelectedStrip, 9, kAlternateColour},
        {CEMapCanvas::kCameraUnavailableStrip, 9, kUnavailableColour}, {CEMapCanvas::kSensorStrip, 15, kNormalColour},
        {CEMapCanvas::kSensorSelectedStrip, 15, kAlternateColour}, {CEMapCanvas::kSensorUnavailableStrip, 15, kUnavailableColour},
        {CEMapCanvas::kLinkStrip, 18, kNormalColour},          {CEMapCanvas::kLinkSelectedStrip, 18, kAlternateColour},
    };
    for (const Strip& s : strips) {
        QImage image(s.cells * CEMapCanvas::kCell, CEMapCanvas::kCell, QImage::Format_RGB32);
        image.fill(s.colour);
        image.setPixel(0, 0, qRgb(255, 0, 255));
        RegisterSkinBitmap(s.id, image);
    }
}

inline void UnregisterPlainStrips()
{
    for (UINT id : {CEMapCanvas::kCameraStrip, CEMapCanvas::kCameraSelectedStrip, CEMapCanvas::kCameraUnavailableStrip,
                    CEMapCanvas::kSensorStrip, CEMapCanvas::kSensorSelectedStrip, CEMapCanvas::kSensorUnavailableStrip,
                    CEMapCanvas::kLinkStrip, CEMapCanvas::kLinkSelectedStrip})
        RegisterSkinBitmap(id, QImage());
}

// The colour of a point's icon as drawn in a rendering of the canvas (the
// middle of its 30 x 30 cell).
inline QColor IconColour(const CEMapCanvas& canvas, const QImage& rendering, const EMapPoint& point)
{
    const QRect label = canvas.LabelRect(point);
    const int left = label.x() - (CEMapCanvas::kCell - label.width()) / 2;
    return QColor(rendering.pixel(left + 15, label.y() - 15));
}
