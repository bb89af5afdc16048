// The camera list of the File Information panel: one row per camera of the
// recording with its record settings and a bar of the recording's hour
// showing when it recorded and when it recorded events. Rows are drawn by
// the list itself; a click on a heading switches between the short and the
// long labels.
#pragma once

#include "dvrlib/CPlaybackIndex.h"

#include <QTreeWidget>

class CCameraRecordList : public QTreeWidget {
public:
    static constexpr int kId = 4026;
    static constexpr int kColumns = 9;
    static constexpr int kBarColumn = 8;
    static constexpr int kSlots = 120;
    static constexpr int kBarWidth = kSlots + 2;
    static constexpr int kMaxCameras = 16;

    explicit CCameraRecordList(QWidget* parent);

    // One row per camera of the record (at most 16), texts in the current
    // label form.
    void SetRecord(const PlaybackInfoRecord& info);
    // Refills the row texts and headings in the current label form.
    void Relabel();
    bool LongLabels() const { return m_longLabels; }
    // A heading click: the other form; in the long form the clicked column
    // is scrolled into view.
    void OnHeadingClicked(int column);

    // The texts of the columns, by the record's values.
    static QString EventText(BYTE value, bool longForm);
    static QString ResolutionText(BYTE value, bool longForm);
    static QString QualityText(BYTE level, bool longForm);
    static QString SpeedText(BYTE quarters, bool longForm);
    static QString AudioText(BYTE input, bool longForm);
    static QString PreRecordText(BYTE value, bool longForm);
    // The heading and width of a column in a form.
    static QString Heading(int column, bool longForm);
    static int ColumnWidth(int column, bool longForm);
    // The camera count of a record, brought into 0-16.
    static int CameraCount(const PlaybackInfoRecord& info);

private:
    void DrawCell(QPainter& painter, const QRect& rect, int row, int column, bool selected) const;
    void DrawBar(QPainter& painter, const QRect& cell, int camera) const;

    PlaybackInfoRecord m_info;
    int m_cameras = 0;
    bool m_longLabels = false;
};
