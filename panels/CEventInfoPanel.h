// The Event Information page: shown over the view's pane area in panel
// mode 2. Its upper half shows the status the selected event carried
// (model and version, temperatures, disks, five rows of channel
// indicators), its lower half lists every stored event. It moves the view's
// event table to the row it needs and refreshes itself when the event
// receiver stored new events. UI thread only; it deletes itself when its
// window closes and then tells the view it is gone.
#pragma once

#include "platform/CMessageTarget.h"

#include <QFont>
#include <QWidget>

class CEventInfoList;
class CKUVView;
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

    explicit CEventInfoPanel(CKUVView* view);
    ~CEventInfoPanel() override;

    // Controls, fonts, the list filled and its last row selected.
    void Initialize();
    void RefreshList();
    void OnPageFill();
    void OnEventsStored();
    // The view's table on row r (-1 unknown).
    void MoveToRow(int r);
    void ShowSelectedEvent();
    void OnItemChanged(int row);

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
    void SetRefreshBlock(bool on) { m_refreshBlock = on; }
    bool RefreshBlocked() const { return m_refreshBlock; }
    CKUVView* View() const { return m_view; }
    // The view's session of the DVR with that MAC text, null for none.
    SessionEntry* SessionOfMac(const QString& macText) const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The view's table reads the rows stored since it was opened.
    void SyncTable();
    // The table synchronised, the list's count set and its last row shown.
    void ShowNewestRow();
    // The rows of the view's table as it holds them now.
    int RowCount() const;
    void SetIndicators();

    CKUVView* m_view;
    QFont m_titleFont;
    QFont m_font;
    CSkinToggleButton* m_indicators[kIndicatorRows][16] = {};
    int m_currentRow = -1;
    bool m_refreshBlock = false;
    CEventInfoList* m_list = nullptr;
};
