// The list of the Event Information page: a virtual report list over the
// view's event table, one row per stored event, oldest first. The page
// supplies each cell's text and each row's state; the list draws the rows
// itself (kind icons, channel markers, events of revised DVRs in blue) and
// offers Play on a row's context menu, which asks the event's DVR for the
// recording at the event's moment.
#pragma once

#include "platform/WinTypes.h"

#include <QImage>
#include <QTableView>

class CEventInfoPanel;
class QMenu;

class CEventInfoList : public QTableView {
public:
    static constexpr UINT kControlId = 4031;
    static constexpr UINT kMenuId = 5634;
    static constexpr UINT kPlayCommand = 32824;
    static constexpr int kColumns = 5;

    CEventInfoList(CEventInfoPanel* panel, QWidget* parent);
    ~CEventInfoList() override;

    void InitColumns();
    // Each header takes its text (at most 64 characters).
    void SetColumnTexts(const QString (&texts)[kColumns]);
    // The row count, without reading any row.
    void SetItemCount(int count);
    int ItemCount() const;
    // Row r made visible, selected and focused.
    void SelectRow(int r);
    int SelectedRow() const;

    // Context menu on the row at pos (viewport co-ordinates); the menu
    // shows without waiting and stays reachable until it closes.
    void OnContextMenu(const QPoint& pos);
    QMenu* ContextMenu() const { return m_menu; }
    int MenuRow() const { return m_menuRow; }
    void OnPlay();
    // The remembered row's DVR is one of the view's sessions; tells why not.
    bool CheckEventDvr();
    // Selects the event's DVR and asks it for the recording at the event's
    // moment; false when the DVR is not in the DVR tree.
    bool PlayEvent();

    // Channel markers of the Information cell being drawn, set by the page
    // while it gives that cell's text.
    int m_markerCount = 0;
    WORD m_sensorMarkers = 0;
    WORD m_motionMarkers = 0;
    WORD m_cameraMarkers = 0;

    CEventInfoPanel* Panel() const { return m_panel; }
    const QImage& KindIcons() const { return m_kindIcons; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Model;
    class Delegate;
    CEventInfoPanel* m_panel;
    Model* m_model;
    Delegate* m_delegate;
    QImage m_kindIcons;
    QMenu* m_menu = nullptr;
    int m_menuRow = -1;
};
