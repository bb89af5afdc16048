// The Time/Date Search tab's timeline: 16 camera rows by 24 hours of a day
// or the days of a month, each file of the period a bar in the rows of its
// cameras (red where the file's second mask marks the camera), a white
// cursor at the selected file. A click selects the file under the pointer,
// a double click takes it (UM_OPENFILE_ACCEPT to the dialog); Page Up/Down
// move to the previous or next period, Home, End, Left and Right within
// it. Every selection goes to the page as UM_TIMELINE_SELECT.
#pragma once

#include "playback/TimelineGeometry.h"

#include "platform/CMessageTarget.h"

#include <QWidget>

class COpenFileDialog;
class TimeSearchModel;

class CSearchTimeline : public QWidget {
public:
    static constexpr UINT kTemplateId = 5406;
    static constexpr int kNoClick = -100000;
    static constexpr int kClickHandled = -10000;

    // page: receives UM_TIMELINE_SELECT; model: the page's period.
    CSearchTimeline(COpenFileDialog* owner, HWND page, TimeSearchModel* model, QWidget* parent);

    TimelineGeometry Geometry() const;
    // Paints the whole timeline into a picture of the widget's size (what
    // the window shows); a pending click is handled on the way.
    QImage Render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Draw(QPainter& p);
    void HandlePendingClick(const TimelineGeometry& g);

    COpenFileDialog* m_owner;
    HWND m_page;
    TimeSearchModel* m_model;
    int m_clickX = kNoClick;
    int m_clickY = kNoClick;
};
