/*
 * Builds the Schedule Setup page from fixed controls and keeps its check box and CScheduleGrid in
 * step with the week schedule in the configuration block. OnConfigBlockChanged loads both controls
 * from the block and decides what may be edited. The check box writes the on/off flag at once, and
 * the grid's edits arrive as UM_SETTING_CHANGED and are copied into the block. The grid's day
 * headings are read from hidden labels that TranslateDialog translates.
 */
#include "remotesetup/CWeekSchedulePage.h"

#include "remotesetup/CScheduleGrid.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/RemoteSetupPagePaint.h"

#include "services/AppGlobals.h"
#include "controls/ControlWindows.h"
#include "dvrlib/DvrSystemConfig.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>

#include <cstring>

namespace {

bool SystemLocked()
{
    // The lock comes from the info record of the current setup session; with no view state or
    // session, null is passed to SystemPartLock.
    CAppDvrSession* session = GlobalViewState ? GlobalViewState->m_setupSession : nullptr;
    return SystemPartLock(session ? session->GetDvrInfo() : nullptr);
}

}  // namespace

CWeekSchedulePage::CWeekSchedulePage() : CRemoteSetupPage(kPageIndex, kTemplateId)
{
    SetRemotePagePalette(this);
    m_font = MakeDialogFont();
    auto place = [&](QWidget* control, UINT id, const QRect& rect) {
        SetDlgCtrlID(control, id);
        control->setFont(m_font);
        control->setGeometry(rect);
    };
    place(new QLabel(QStringLiteral("Week Schedule :"), this), 4001, QRect(14, 14, 140, 16));
    m_check = new QCheckBox(this);
    place(m_check, kScheduleCheckId, QRect(160, 14, 16, 16));
    connect(m_check, &QCheckBox::clicked, this, [this] { OnScheduleCheck(); });
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    place(rule, 4003, QRect(180, 22, 520, 2));
    const char* days[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (int d = 0; d < 7; ++d) {
        m_dayLabels[d] = new QLabel(QString::fromLatin1(days[d]), this);
        // The day labels have no size and stay hidden; they only carry the translatable day names
        // that the grid's headings read.
        place(m_dayLabels[d], kFirstDayLabelId + UINT(d), QRect(0, 0, 0, 0));
        m_dayLabels[d]->hide();
    }
    m_grid = new CScheduleGrid(this);
    m_grid->SetDayHeadings([this](int day) { return day >= 0 && day < 7 ? m_dayLabels[day]->text() : QString(); });
    m_grid->Create(QRect(QPoint(37, 50), QPoint(676, 549)), m_font);
    // Queues a config-block-changed message so that the first values reach the grid and check box
    // the same way later blocks do.
    PostMessage(UM_CONFIG_BLOCK_CHANGED, 0, 0);
}

CWeekSchedulePage::~CWeekSchedulePage() = default;

void CWeekSchedulePage::OnPageFill()
{
    // The day headings are the (translated) hidden labels.
    TranslateDialog(kTemplateId, this);
    m_grid->update();
}

void CWeekSchedulePage::OnConfigBlockChanged()
{
    if (const DvrConfigBlock* block = ConfigBlock()) {
        // weekSchedule is two-dimensional; the grid gets a pointer to its first byte. Without a
        // block the controls keep their values, but the lock is still applied below.
        m_grid->LoadValues(&SystemConfig(*block).weekSchedule[0][0]);
        m_check->setChecked(SystemConfig(*block).weekScheduleOn != 0);
    }
    const bool locked = SystemLocked();
    m_check->setEnabled(!locked);
    // The grid is editable only while the page is unlocked and the schedule is switched on.
    m_grid->setEnabled(!locked && m_check->isChecked());
    m_grid->update();
    CRemoteSetupPage::OnConfigBlockChanged();
}

void CWeekSchedulePage::OnScheduleCheck()
{
    DvrConfigBlock* block = ConfigBlock();
    // A click while locked or without a block changes nothing in the block.
    if (!block || SystemLocked())
        return;
    SystemConfig(*block).weekScheduleOn = m_check->isChecked() ? 1 : 0;
    m_grid->setEnabled(m_check->isChecked());
    m_grid->update();
}

LRESULT CWeekSchedulePage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_SETTING_CHANGED) {
        DvrConfigBlock* block = ConfigBlock();
        // wParam points to a whole schedule table, which is copied byte for byte over the block's
        // table. A null pointer, a missing block or the lock leaves the block as it was; the
        // message counts as handled either way.
        if (block && wParam && !SystemLocked())
            std::memcpy(SystemConfig(*block).weekSchedule, reinterpret_cast<const BYTE*>(wParam),
                        sizeof SystemConfig(*block).weekSchedule);
        return 0;
    }
    return CRemoteSetupPage::OnMessage(msg, wParam, lParam);
}

void CWeekSchedulePage::paintEvent(QPaintEvent*)
{
    PaintRemotePageBackground(this);
}
