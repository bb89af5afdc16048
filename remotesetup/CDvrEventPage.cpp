/*
 * Builds the Event Setup page from fixed tables: sunken horizontal rules, captions, hidden text
 * labels and five lists, each tagged with its control id so translation and the lists can find
 * them by id. The lists are made in the order List() returns them, and kListPlaces is matched to
 * that order by index, so the two must change together. OnPageFill translates the page, fits the
 * captions to their text and retranslates the lists. OnConfigBlockChanged clears the two grids'
 * All buttons and retranslates the lists again for the new block.
 */
#include "remotesetup/CDvrEventPage.h"

#include "remotesetup/CCellCheckButton.h"
#include "remotesetup/CDialUpList.h"
#include "remotesetup/CEmailAddressList.h"
#include "remotesetup/CEtcEventList.h"
#include "remotesetup/CMotionEventGrid.h"
#include "remotesetup/CSensorGridList.h"
#include "remotesetup/RemoteSetupPagePaint.h"

#include "controls/ControlWindows.h"
#include "controls/FitWindowToText.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace {

// Sizes kListPlaces and the array List() builds, and bounds every loop over the lists.
constexpr int kLists = 5;

struct PlacedControl {
    UINT id;
    const char* text;  // a caption's text; null for lines and lists
    QRect rect;
};

// The lines and captions above the lists.
const PlacedControl kLines[] = {
    {4001, nullptr, {12, 18, 690, 2}},  {4004, nullptr, {12, 244, 458, 2}}, {4007, nullptr, {12, 488, 688, 2}},
    {4010, nullptr, {492, 244, 208, 2}}, {4013, nullptr, {492, 380, 208, 2}},
};
const PlacedControl kCaptions[] = {
    {4002, "Sensor Information ", {12, 10, 16, 16}}, {4005, "Motion Information ", {12, 236, 16, 16}},
    {4008, "ETC ", {12, 480, 16, 16}},               {4011, "E-Mail Information ", {492, 236, 16, 16}},
    {4014, "Dial-Up Information", {492, 372, 16, 16}},
};
// The lists, in the order of CDvrEventPage::List.
const PlacedControl kListPlaces[kLists] = {
    {4003, nullptr, {12, 28, 690, 196}},  {4006, nullptr, {12, 254, 458, 214}}, {4009, nullptr, {12, 498, 690, 78}},
    {4012, nullptr, {492, 254, 210, 112}}, {4015, nullptr, {492, 390, 210, 78}},
};
// Texts the template holds but does not show: the lists read them as their
// long captions and row names.
const PlacedControl kHiddenTexts[] = {
    {4016, "Camera", {}},      {4017, "Type", {}},           {4018, "Record", {}},      {4019, "Duration", {}},
    {4020, "Display", {}},     {4021, "Spot", {}},           {4022, "Preset", {}},      {4023, "Alarm", {}},
    {4024, "Beep", {}},        {4025, "E-Mail", {}},         {4026, "Dial-Up", {}},     {4027, "No", {}},
    {4028, "E-Mail Address", {}}, {4029, "Dial Number", {}}, {4030, "Hard Disk", {}},   {4031, "Video Loss", {}},
    {4032, "Password", {}},
};

}  // namespace

// Each list gets its font, geometry and control id before its Init call.
CDvrEventPage::CDvrEventPage() : CRemoteSetupPage(kPageIndex, kTemplateId), m_font(MakeDialogFont())
{
    SetRemotePagePalette(this);
    setFont(m_font);
    for (const PlacedControl& line : kLines) {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
        frame->setGeometry(line.rect);
        SetDlgCtrlID(frame, line.id);
    }
    for (const PlacedControl& caption : kCaptions) {
        auto* label = new QLabel(QString::fromLatin1(caption.text), this);
        label->setGeometry(caption.rect);
        label->setAutoFillBackground(true);
        SetDlgCtrlID(label, caption.id);
    }
    // These labels are made before the lists, so they are already children of the page when each
    // list is created and initialised.
    for (const PlacedControl& hidden : kHiddenTexts) {
        auto* label = new QLabel(QString::fromLatin1(hidden.text), this);
        label->hide();
        SetDlgCtrlID(label, hidden.id);
    }
    m_sensorGrid = new CSensorGridList(this);
    m_motionGrid = new CMotionEventGrid(this);
    m_etcList = new CEtcEventList(this);
    m_emailList = new CEmailAddressList(this);
    m_dialUpList = new CDialUpList(this);
    for (int i = 0; i < kLists; ++i) {
        CSetupGrid* list = List(i);
        list->setFont(m_font);
        list->setGeometry(kListPlaces[i].rect);
        SetDlgCtrlID(list, kListPlaces[i].id);
        list->Init();
    }
}

// The body runs before Qt deletes the page's children, so every list still exists when its editors
// are destroyed.
CDvrEventPage::~CDvrEventPage()
{
    for (int i = 0; i < kLists; ++i)
        List(i)->DestroyEditors();
}

// Indexes 0 to 4 give the sensor, motion, ETC, e-mail and dial-up lists; any other index gives
// null, which the page's own loops never pass.
CSetupGrid* CDvrEventPage::List(int index) const
{
    CSetupGrid* const lists[kLists] = {m_sensorGrid, m_motionGrid, m_etcList, m_emailList, m_dialUpList};
    return index >= 0 && index < kLists ? lists[index] : nullptr;
}

void CDvrEventPage::OnPageFill()
{
    // Translation comes first, so FitWindowToText measures the translated caption text.
    TranslateDialog(kTemplateId, this);
    // For each caption id, scans the page's direct QLabel children for the one with that id. The
    // hidden text labels are also scanned, but their ids match no caption, so they are never
    // resized.
    for (const PlacedControl& caption : kCaptions) {
        for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (GetDlgCtrlID(label) == caption.id)
                FitWindowToText(label, m_font);
    }
    for (int i = 0; i < kLists; ++i)
        List(i)->Retranslate();
    // Focus starts on the sensor grid each time the page is filled.
    m_sensorGrid->setFocus(Qt::OtherFocusReason);
}

void CDvrEventPage::OnConfigBlockChanged()
{
    // The base handling runs first; then the sensor and motion grids' All buttons are unchecked.
    CRemoteSetupPage::OnConfigBlockChanged();
    // The view has cleared the uniform-settings word for the new block.
    for (CSetupGrid* grid : {static_cast<CSetupGrid*>(m_sensorGrid), static_cast<CSetupGrid*>(m_motionGrid)})
        if (CCellCheckButton* all = grid->AllButton())
            all->SetCheck(false);
    // The preset tree follows the block's PTZ controllers.
    for (int i = 0; i < kLists; ++i)
        List(i)->Retranslate();
    // Here focus goes to the page itself, not to the sensor grid as in OnPageFill.
    setFocus(Qt::OtherFocusReason);
}

void CDvrEventPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Paints the whole page in the palette's window colour.
    painter.fillRect(rect(), palette().window());
}
