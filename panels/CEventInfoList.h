// The list of the Event Information page: a virtual report list over the
// view's event table, one row per stored event, oldest first. The page
// supplies each cell's text and each row's state; the list draws the rows
// itself (kind icons, channel markers, events of revised DVRs in blue) and
// offers Play on a row's context menu, which asks the event's DVR for the
// recording at the event's moment.
#pragma once

#include "db/DbRecords.h"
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
    // The row count, without reading any row; the rows are new (no
    // selection).
    void SetItemCount(int count);
    int ItemCount() const;
    // The first `removed` rows go and `added` rows come at the end; the
    // selection stays on its row and the rows in view stay in view.
    void TakeRows(int removed, int added);
    // Row r selected and focused, and made visible when show.
    void SelectRow(int r, bool show = true);
    int SelectedRow() const;
    // The first row in view (-1 for none) and how many of its pixels lie
    // above the list's edge; row r made the first, hidden pixels of it above.
    int TopRow() const;
    int TopRowHidden() const;
    void ScrollToTop(int r, int hidden = 0);

    // Context menu on the row at pos (viewport co-ordinates); the menu
    // shows without waiting and stays reachable until it closes.
    void OnContextMenu(const QPoint& pos);
    QMenu* ContextMenu() const { return m_menu; }
    int MenuRow() const { return m_menuRow; }
    // The event of the row the menu was opened on, as it was then: Play
    // uses it, whatever was stored or pruned since.
    const EventListRecord& MenuEvent() const { return m_menuEvent; }
    void OnPlay();
    // The menu's event's DVR is one of the view's sessions; tells why not.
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
    EventListRecord m_menuEvent{};
};
