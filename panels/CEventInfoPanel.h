// The Event Information page: shown over the view's pane area in panel
// mode 2. Its upper half shows the status the selected event carried
// (model and version, temperatures, disks, five rows of channel
// indicators), its lower half lists every stored event. It moves the view's
// event table to the row it needs and takes in the rows the event receiver
// stored: the list gains them at its end and loses the rows the receiver
// pruned at its start, without reading the table again. The list follows
// the newest event until the operator selects another one, and never moves
// while the operator points at it. UI thread only; it deletes itself when
// its window closes and then tells the view it is gone.
#pragma once

#include "db/CDbRowset.h"
#include "platform/CMessageTarget.h"

#include <QFont>
#include <QWidget>

class CEventInfoList;
class MainViewState;
class CSkinToggleButton;
class QLabel;
struct EventListRecord;
struct SessionEntry;

class CEventInfoPanel : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 8201;
    // Sent by the list while drawing (wParam row, lParam DWORD* state).
    static constexpr UINT UM_EVENTLIST_ITEM_STATE = WM_USER + 5000;
    enum IndicatorRow { kCameraInput, kRecordVideo, kRecordAudio, kMotionDetect, kSensorInput, kIndicatorRows };

    explicit CEventInfoPanel(MainViewState* view);
    ~CEventInfoPanel() override;

    // Controls, fonts, the list filled and its last row selected.
    void Initialize();
    void RefreshList();
    void OnPageFill();
    void OnEventsStored();
    // The view's table on the list's row r; false when the table does not
    // hold it (any more), and the record is then not that row's.
    bool MoveToRow(int r);
    void ShowSelectedEvent();
    void OnItemChanged(int row);
    // The list follows the newest event (the operator has not chosen another).
    bool FollowsNewest() const { return m_following; }

    // The text of a cell (the markers of the Information cell go to the list).
    QString CellText(int row, int column);
    // (icon of the row's kind) << 16, plus 1 for a DVR with a revision.
    DWORD ItemState(int row);

    // The view's current event record.
    const EventListRecord& Record() const;
    CEventInfoList* List() const { return m_list; }
    QLabel* Label(UINT id) const;
    CSkinToggleButton* Indicator(int row, int channel) const { return m_indicators[row][channel]; }
    int CurrentRow() const { return m_currentRow; }
    // While the row menu is open; when it closes, the rows stored meanwhile
    // are taken in.
    void SetRefreshBlock(bool on);
    bool RefreshBlocked() const { return m_refreshBlock; }
    MainViewState* View() const { return m_view; }
    // The view's session of the DVR with that MAC text, null for none.
    SessionEntry* SessionOfMac(const QString& macText) const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The list takes in what changed in the view's table since it last
    // looked; the table is read again only when another connection wrote
    // to the file.
    void TakeNewRows();
    // The list's rows made the table's rows; true when the list was filled
    // anew (its selection and scroll place are then set again).
    bool SyncList();
    // The table's position of the list's row r, -1 for none.
    long long TablePosition(int r) const;
    // The newest row made visible, selected and shown.
    void SelectNewest();
    // The operator's pointer is on the list, or its menu is open.
    bool OperatorPoints() const;
    // The rows of the view's table as it holds them now.
    int RowCount() const;
    void SetIndicators();

    MainViewState* m_view;
    QFont m_titleFont;
    QFont m_font;
    CSkinToggleButton* m_indicators[kIndicatorRows][16] = {};
    // The list's row the table's record holds (-1 none), and the table's
    // changes when it was read.
    int m_currentRow = -1;
    CDbRowset::Changes m_currentAt;
    // The table's changes the list shows.
    CDbRowset::Changes m_shown;
    bool m_following = true;
    // The list's selection is being changed by the page, not the operator.
    bool m_selecting = false;
    bool m_refreshBlock = false;
    CEventInfoList* m_list = nullptr;
};
