// The Time/Date Search tab: the timeline of one day (Time Search) or one
// month (Date Search) with the dialog's files as bars, "<<" and ">>" to the
// previous and next file (across periods), date and time pickers that jump
// to a day or an hour, the selected file's size and disk, and Refresh.
// Enter and Escape go to the dialog except on "<<" and ">>".
#pragma once

#include "playback/TimeSearchModel.h"

#include "platform/CMessageTarget.h"

#include <QString>
#include <QWidget>

class COpenFileDialog;
class CSearchTimeline;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

class CTimeSearchPage : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 5408;

    CTimeSearchPage(COpenFileDialog* owner, QWidget* parent);
    ~CTimeSearchPage() override;

    // The selected file's name, or empty text.
    QString GetSelectedFile() const;
    // A new file list: "Time Search" checked and the Time Search switch.
    void ResetToTimeSearch();
    // The "Time Search" (0) and "Date Search" (1) buttons.
    void SwitchMode(int mode);
    // UM_TIMELINE_SELECT, "<<" (selected - 1) and ">>" (selected + 1).
    void SelectTimelineEntry(int index);
    // Either picker changed.
    void OnPickerChanged();

    TimeSearchModel& Model() { return m_model; }
    CSearchTimeline* Timeline() const { return m_timeline; }
    QDateEdit* DatePicker() const { return m_datePicker; }
    QTimeEdit* TimePicker() const { return m_timePicker; }
    QString SizeText() const;
    QString DiskText() const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateTexts();

    COpenFileDialog* m_owner;
    TimeSearchModel m_model;
    CSearchTimeline* m_timeline = nullptr;
    QLabel* m_diskText = nullptr;
    QPushButton* m_refresh = nullptr;
    QTimeEdit* m_timePicker = nullptr;
    QDateEdit* m_datePicker = nullptr;
    QLabel* m_sizeText = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_dateSearch = nullptr;
    QPushButton* m_timeSearch = nullptr;
};
