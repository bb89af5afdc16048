// The Event Search tab: the events of the selected DVR's downloaded event
// log ("<MAC>.MDB", table EVENT_LOG), filtered by a date range and by event
// types, each linked to the recorded file of the dialog's list that spans
// its time. OK (or a double click) plays that file from the event's
// position, with the motion event's cameras.
//
// Each query runs on the page's worker thread with a connection of its own
// and hands the finished rows to the page (UI thread) by a posted message;
// the controls that start queries are disabled meanwhile. The first query
// (on creation and after Reset) loads every event and sets the date pickers
// to the first and last event's dates; Search then applies the pickers and
// the type filter.
#pragma once

#include "playback/EventSearchQuery.h"

#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class CCheckComboBox;
class CHeaderPaintListCtrl;
class COpenFileDialog;
class CWorkerThread;
class QDateEdit;
class QLineEdit;
class QPushButton;

class CEventSearchPage : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 5425;
    static constexpr UINT kListId = 1063;
    static constexpr UINT kFromId = 1066;
    static constexpr UINT kToId = 1067;
    static constexpr UINT kTypeComboId = 1069;
    static constexpr UINT kResetId = 1070;
    static constexpr UINT kSearchId = 1071;
    static constexpr UINT kLinkedFileId = 1073;
    enum Mode { kFirstLoad = 0, kSearch = 1 };

    CEventSearchPage(COpenFileDialog* owner, QWidget* parent);
    ~CEventSearchPage() override;

    // The file linked to the selected event (empty without one).
    QString GetSelectedFile() const { return m_linkedFile; }
    // The event's seconds into its hour and, for a motion event, its
    // cameras (0 otherwise).
    int EventSeek() const { return m_eventSeek; }
    DWORD EventCameraMask() const { return m_eventCamera; }

    // The file of the dialog's list that holds an event.
    event_search::LinkedFile FindLinkedFile(const event_search::Row& event) const;

    // "&Search": a running query is stopped and a new one started.
    void OnSearch();
    // "&Reset": the next query is a first load again, all types checked.
    void OnReset();
    // The list's selection moved to row (the linked file is looked up).
    void OnSelectRow(int row);
    // An item's check box of the type filter was toggled.
    void OnTypeToggled(int item);

    bool IsQueryRunning() const { return m_queryRunning; }
    int Mode() const { return m_mode; }
    DWORD TypeMask() const { return m_mask; }
    const std::vector<event_search::Row>& Rows() const { return m_rows; }

    CHeaderPaintListCtrl* List() const { return m_list; }
    CCheckComboBox* TypeCombo() const { return m_types; }
    QDateEdit* FromPicker() const { return m_from; }
    QDateEdit* ToPicker() const { return m_to; }
    QPushButton* SearchButton() const { return m_search; }
    QLineEdit* LinkedFileEdit() const { return m_linkedEdit; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Job;
    void StartQuery();
    void StopQuery();
    void OnQueryDone(WPARAM generation);
    void EnableQueryControls(bool enable);
    QString DatabaseFile() const;

    COpenFileDialog* m_owner;
    DWORD m_mask = 0xFFFFFFFFu;  // every type
    int m_mode = kFirstLoad;
    QDate m_firstDate;
    QDate m_lastDate;
    int m_eventSeek = 0;
    DWORD m_eventCamera = 0;
    QString m_linkedFile;
    std::array<bool, event_search::kTypeItems> m_checks{};
    std::vector<event_search::Row> m_rows;

    std::unique_ptr<CWorkerThread> m_worker;
    std::shared_ptr<Job> m_job;
    WPARAM m_generation = 0;
    bool m_queryRunning = false;

    CHeaderPaintListCtrl* m_list = nullptr;
    QPushButton* m_reset = nullptr;
    QLineEdit* m_linkedEdit = nullptr;
    QPushButton* m_search = nullptr;
    QDateEdit* m_to = nullptr;
    QDateEdit* m_from = nullptr;
    CCheckComboBox* m_types = nullptr;
};
