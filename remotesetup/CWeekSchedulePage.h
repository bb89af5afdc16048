// The remote-setup page Schedule Setup: the week schedule of the DVR's
// system part (a program 0-9 per day and hour) in a CScheduleGrid, and the
// switch that puts the schedule in force. Every change goes into the
// configuration block at once. With the system part locked the page is
// read-only.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

#include <QFont>

class CScheduleGrid;
class QCheckBox;
class QLabel;

class CWeekSchedulePage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 6;
    static constexpr int kTemplateId = 4506;
    static constexpr UINT kScheduleCheckId = 4002;
    static constexpr UINT kFirstDayLabelId = 4004;  // to 4010, Sunday to Saturday

    CWeekSchedulePage();
    ~CWeekSchedulePage() override;

    CScheduleGrid* Grid() const { return m_grid; }
    QCheckBox* ScheduleCheck() const { return m_check; }
    void OnScheduleCheck();

protected:
    void OnPageFill() override;
    void OnConfigBlockChanged() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QCheckBox* m_check = nullptr;
    CScheduleGrid* m_grid = nullptr;
    QLabel* m_dayLabels[7] = {};
};
