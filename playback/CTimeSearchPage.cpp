/*
 * Builds the Time/Date Search tab over a TimeSearchModel that reads the owner dialog's file
 * entries. The buttons, pickers and timeline messages each change the model. The page then
 * repaints the timeline and, where the selection or period moved, rewrites the pickers, size and
 * disk texts from the model. Picker edits flow into the model, while UpdateTexts writes back into
 * the pickers with their signals blocked, so the two do not feed each other. An event filter on
 * the controls sends Enter and Escape to the dialog, except Enter on the step buttons, and
 * resizeEvent lays everything out against the page's size.
 */
#include "playback/CTimeSearchPage.h"

#include "playback/COpenFileDialog.h"
#include "playback/CSearchTimeline.h"
#include "playback/PageControls.h"
#include "playback/FileTexts.h"
#include "playback/OpenFileMessages.h"

#include "lang/LanguageFile.h"

#include <QDateEdit>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace {

// Buttons are not auto-default, so focusing one does not make it take Enter from the dialog. Each
// starts at 90 by 26, the size resizeEvent lays out from.
QPushButton* MakeButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    NameControl(button, id);
    button->setAutoDefault(false);
    button->resize(90, 26);
    return button;
}

}  // namespace

CTimeSearchPage::CTimeSearchPage(COpenFileDialog* owner, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_model(&owner->m_entries, COpenFileDialog::Now())
{
    setFont(owner->DialogFont());
    m_timeline = new CSearchTimeline(owner, GetSafeHwnd(), &m_model, this);
    m_diskText = new QLabel(this);
    NameControl(m_diskText, 1125);
    m_sizeText = new QLabel(this);
    NameControl(m_sizeText, 1063);
    m_refresh = MakeButton(QStringLiteral("Refresh"), 1040, this);
    m_timePicker = new QTimeEdit(this);
    NameControl(m_timePicker, 1067);
    m_timePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_datePicker = new QDateEdit(this);
    NameControl(m_datePicker, 1066);
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_next = MakeButton(QStringLiteral(">>"), 1062, this);
    m_previous = MakeButton(QStringLiteral("<<"), 1061, this);
    m_dateSearch = MakeButton(QStringLiteral("Date Search"), 1060, this);
    m_timeSearch = MakeButton(QStringLiteral("Time Search"), 1059, this);
    m_next->resize(40, 26);
    m_previous->resize(40, 26);
    m_dateSearch->setCheckable(true);
    m_timeSearch->setCheckable(true);

    // Time Search and Date Search act as a pair: clicking either checks it and unchecks the other.
    // A second click on an already checked button, which Qt would toggle off, leaves it checked.
    QObject::connect(m_timeSearch, &QPushButton::clicked, this, [this] {
        m_timeSearch->setChecked(true);
        m_dateSearch->setChecked(false);
        SwitchMode(TimeSearchModel::kTimeSearch);
    });
    QObject::connect(m_dateSearch, &QPushButton::clicked, this, [this] {
        m_dateSearch->setChecked(true);
        m_timeSearch->setChecked(false);
        SwitchMode(TimeSearchModel::kDateSearch);
    });
    // The neighbouring index is passed to the model without a range check here.
    QObject::connect(m_previous, &QPushButton::clicked, this, [this] { SelectTimelineEntry(m_model.SelectedIndex() - 1); });
    QObject::connect(m_next, &QPushButton::clicked, this, [this] { SelectTimelineEntry(m_model.SelectedIndex() + 1); });
    QObject::connect(m_refresh, &QPushButton::clicked, this, [this] {
        // Refresh only asks the dialog for a new list; focus then goes back to the timeline.
        m_owner->RequestFileList();
        m_timeline->setFocus();
    });
    QObject::connect(m_datePicker, &QDateEdit::dateChanged, this, [this] { OnPickerChanged(); });
    QObject::connect(m_timePicker, &QTimeEdit::timeChanged, this, [this] { OnPickerChanged(); });
    // Each of these controls routes its events through eventFilter below, where Enter and Escape
    // are redirected.
    for (QWidget* control : {static_cast<QWidget*>(m_datePicker), static_cast<QWidget*>(m_timePicker),
                             static_cast<QWidget*>(m_timeSearch), static_cast<QWidget*>(m_dateSearch),
                             static_cast<QWidget*>(m_refresh), static_cast<QWidget*>(m_previous),
                             static_cast<QWidget*>(m_next)})
        control->installEventFilter(this);

    // The page starts in Time Search, with its button checked to match.
    m_timeSearch->setChecked(true);
    SwitchMode(TimeSearchModel::kTimeSearch);
    TranslateDialog(int(kTemplateId), this);
}

CTimeSearchPage::~CTimeSearchPage() = default;

QString CTimeSearchPage::GetSelectedFile() const
{
    const FileEntry* entry = m_model.Selected();
    return entry ? QString::fromLatin1(entry->name) : QString();
}

void CTimeSearchPage::ResetToTimeSearch()
{
    m_timeSearch->setChecked(true);
    m_dateSearch->setChecked(false);
    SwitchMode(TimeSearchModel::kTimeSearch);
}

void CTimeSearchPage::SwitchMode(int mode)
{
    m_model.SwitchMode(mode);
    m_timeline->update();
    m_timeline->setFocus();
    UpdateTexts();
}

void CTimeSearchPage::SelectTimelineEntry(int index)
{
    // The model gets the current time along with the index. The texts follow the new selection
    // before the timeline repaints.
    m_model.SelectTimelineEntry(index, COpenFileDialog::Now());
    UpdateTexts();
    m_timeline->update();
}

void CTimeSearchPage::OnPickerChanged()
{
    // Only the timeline repaints here; the pickers already hold the typed value, so UpdateTexts is
    // not called.
    m_model.OnPickerChanged(m_datePicker->date(), m_timePicker->time());
    m_timeline->update();
}

void CTimeSearchPage::UpdateTexts()
{
    // The blockers stop setDate and setTime from emitting dateChanged and timeChanged, which would
    // call OnPickerChanged and move the model again. They unblock when the function returns.
    const QSignalBlocker dateBlock(m_datePicker);
    const QSignalBlocker timeBlock(m_timePicker);
    if (const FileEntry* entry = m_model.Selected()) {
        const QDateTime start = entry->Start();
        m_datePicker->setDate(start.date());
        m_timePicker->setTime(start.time());
        m_sizeText->setText(FormatFileSize(entry->size));
        m_diskText->setText(m_owner->DiskName(entry->diskNumber));
        return;
    }
    // With nothing selected, the pickers show the model's period time and the size and disk texts
    // are emptied.
    const QDateTime shown = m_model.PeriodTime();
    m_datePicker->setDate(shown.date());
    m_timePicker->setTime(shown.time());
    m_sizeText->clear();
    m_diskText->clear();
}

QString CTimeSearchPage::SizeText() const
{
    return m_sizeText->text();
}

QString CTimeSearchPage::DiskText() const
{
    return m_diskText->text();
}

LRESULT CTimeSearchPage::OnMessage(UINT msg, WPARAM wParam, LPARAM)
{
    // wParam carries the entry index; every message, handled or not, returns 0.
    if (msg == UM_TIMELINE_SELECT)
        SelectTimelineEntry(int(wParam));
    return 0;
}

bool CTimeSearchPage::eventFilter(QObject* watched, QEvent* event)
{
    // "<<" and ">>" take Enter themselves: a step each press.
    if (IsEnterKeyEvent(event) && (watched == m_previous || watched == m_next)) {
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
    // Other Enter and Escape presses go to the dialog as copies, and the originals are dropped
    // here.
    if (PassKeyToDialog(event, m_owner))
        return true;
    return QWidget::eventFilter(watched, event);
}

void CTimeSearchPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Example for a 600 by 400 page: the timeline is 600 wide and 330 high from y 30. The buttons
    // sit at y 369 (400-5-26): Time Search at x 5, Date Search at 100, Refresh at 506, ">>" at 446
    // and "<<" at 403. The timeline height never drops below 1.
    m_timeline->setGeometry(0, 30, w, std::max(h - 70, 1));
    m_timeline->show();
    m_sizeText->setGeometry(w - 105, 5, 100, 20);
    m_diskText->setGeometry(w - 210, 5, 100, 20);
    m_datePicker->setGeometry(5, 3, 110, 24);
    m_timePicker->setGeometry(120, 3, 90, 24);
    const int y = h - 5 - m_timeSearch->height();
    m_timeSearch->move(5, y);
    m_dateSearch->move(5 + m_timeSearch->width() + 5, y);
    m_refresh->move(w - 4 - m_refresh->width(), y);
    m_next->move(m_refresh->x() - 20 - m_next->width(), y);
    m_previous->move(m_next->x() - 3 - m_previous->width(), y);
}
