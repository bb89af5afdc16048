/*
 * Builds the File Information panel over the view's video area and hides the view's panes under
 * the pane lock while the panel is up. The constructor lays out the labels, rules, legend and
 * camera list, then posts UM_PAGE_FILL, so translation and filling run later from OnMessage rather
 * than inside construction. OnPageFill translates the template, narrows the group titles to their
 * text, fills the six value labels from the playback session's information record and relabels the
 * list. The destructor and closeEvent both go through OnDestroyPage, whose m_gone flag lets the
 * view's bookkeeping run once.
 */
#include "playback/CFileInfoPage.h"

#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/PlaybackBarState.h"
#include "services/ViewGlobals.h"
#include "playback/CCameraRecordList.h"
#include "playback/PlaceControl.h"

#include "lang/LanguageFile.h"
#include "remotesetup/ModelNameTable.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "services/AppGlobals.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <cstring>

namespace {
// String shown by LanguageText for a code byte that kLanguages does not list.
constexpr UINT kStrUnknown = 20004;
// The video area of the view.
constexpr int kLeft = 32;
constexpr int kTop = 20;
constexpr int kRight = 746;
constexpr int kBottom = 606;

// Maps a language code byte to the string id of its name.
struct LanguageName {
    BYTE code;
    UINT id;
};
const LanguageName kLanguages[] = {
    {0, 20048},   {1, 20056},   {2, 20057},   {3, 20058},   {4, 20053},   {5, 20054},   {6, 20052},
    {7, 20059},   {8, 20060},   {32, 20061},  {128, 20049}, {129, 20055}, {130, 20050}, {131, 20051},
};

// The legend: bitmap id, its colour, text and place.
struct LegendEntry {
    UINT bitmap;
    QColor colour;
    const char* text;
    int x, y;
};
// Two columns at x 546 and 626 and two rows at y 226 and 244; each box sits at x, and its text at
// x + 14.
const LegendEntry kLegend[] = {
    {3860, QColor(255, 255, 255), "None", 546, 226},
    {3862, QColor(192, 192, 192), "Normal", 546, 244},
    {3861, QColor(0, 0, 255), "Motion", 626, 226},
    {3863, QColor(255, 255, 0), "Sensor", 626, 244},
};
}  // namespace

CFileInfoPage::CFileInfoPage(MainViewState* view) : QWidget(view ? view->ViewWidget() : nullptr), m_view(view)
{
    // Closing deletes the widget, so both closeEvent and the destructor reach OnDestroyPage.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::number(kTemplate));
    // From the area constants the panel is 746 - 32 = 714 pixels wide and 606 - 20 = 586 high.
    setGeometry(kLeft, kTop, kRight - kLeft, kBottom - kTop);
    setAutoFillBackground(true);
    if (m_view) {
        // The panes are hidden while holding the same lock OnDestroyPage takes to show them again.
        CAutoLock lock(CVideoPane::PaneLock());
        for (CVideoPane& pane : m_view->Panes())
            pane.hide();
    }

    m_font = MakeDialogFont(false);
    // With a negative DialogFontSpec.height of -11 the title gets 5 - (-11) = 16 pixels; a
    // 12-pixel font gives 17; a point-sized font gains 4 points.
    m_titleFont = MakeDialogFont(true);
    // A larger title: five more than the dialog font's character height.
    if (DialogFontSpec.height < 0)
        m_titleFont.setPixelSize(5 - DialogFontSpec.height);
    else if (m_titleFont.pixelSize() > 0)
        m_titleFont.setPixelSize(m_titleFont.pixelSize() + 5);
    else
        m_titleFont.setPointSizeF(m_titleFont.pointSizeF() + 4);

    m_title = PlaceControl(new QLabel(QStringLiteral("File Information"), this), 4001, 40, 14, 630, 26, m_titleFont);
    // The rules at y 48 and 216 (ids 4002 and 4014) run through the group titles placed at y 40
    // and 208.
    for (const int y : {48, 216}) {
        auto* rule = PlaceControl(new QFrame(this), y == 48 ? 4002 : 4014, 12, y, 690, 2, m_font);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
    }
    m_groupTitles[0] = PlaceControl(new QLabel(QStringLiteral("System Information "), this), 4003, 12, 40, 200, 16, m_font);
    m_groupTitles[1] = PlaceControl(new QLabel(QStringLiteral("Record Information "), this), 4015, 12, 208, 200, 16, m_font);
    // A filled background lets each title hide the rule behind its text.
    for (QLabel* title : m_groupTitles)
        title->setAutoFillBackground(true);
    const char* const labels[] = {"System Version :", "System Language :", "System Name :", "MAC Address :", "VGA Mode :",
                                  "Record Time :"};
    const int ys[] = {66, 92, 118, 144, 170, 234};
    // Labels and values pair as id and id + 1: n = 0 to 4 give 4004/4005 up to 4012/4013, and
    // Record Time uses 4016/4017, after the record group's rule and title.
    for (int n = 0; n < 6; ++n) {
        const int id = n < 5 ? 4004 + 2 * n : 4016;
        PlaceControl(new QLabel(QString::fromLatin1(labels[n]), this), id, 20, ys[n], 164, 16, m_font);
        m_values[n] = PlaceControl(new QLabel(this), id + 1, 190, ys[n], 300, 16, m_font);
    }
    // Each legend entry takes two ids, a box and a text, so the four entries use 4018 to 4025.
    int legendId = 4018;
    for (const LegendEntry& entry : kLegend) {
        // A grey 12 by 12 square with a 10 by 10 coloured inside leaves a one-pixel grey border.
        QPixmap box(12, 12);
        box.fill(QColor(128, 128, 128));
        {
            // The painter's scope ends before setPixmap, so painting on the pixmap has finished
            // when it is handed over.
            QPainter painter(&box);
            painter.fillRect(1, 1, 10, 10, entry.colour);
        }
        auto* bitmap = PlaceControl(new QLabel(this), legendId++, entry.x, entry.y, 12, 12, m_font);
        bitmap->setPixmap(box);
        PlaceControl(new QLabel(QString::fromLatin1(entry.text), this), legendId++, entry.x + 14, entry.y, 60, 16, m_font);
    }
    m_list = new CCameraRecordList(this);
    PlaceControl(m_list, CCameraRecordList::kId, 12, 262, 690, 314, m_font);
    // Filling is deferred to the posted message, after construction has returned.
    PostMessage(UM_PAGE_FILL);
}

CFileInfoPage::~CFileInfoPage()
{
    OnDestroyPage();
}

void CFileInfoPage::closeEvent(QCloseEvent* event)
{
    OnDestroyPage();
    QWidget::closeEvent(event);
}

void CFileInfoPage::OnDestroyPage()
{
    // Guards the second of the two calls from closeEvent and the destructor.
    if (m_gone)
        return;
    m_gone = true;
    // Nothing to tell a view that goes itself.
    if (!m_view || GlobalViewState != m_view)
        return;
    // The pointer is cleared only if it still names this panel.
    if (m_view->m_fileInfoPanel == this)
        m_view->m_fileInfoPanel = nullptr;
    if (CSkinButton* button = m_view->PageHost().SkinButton(playback_bar::kFileInformation))
        button->SetCheck(false);
    CAutoLock lock(CVideoPane::PaneLock());
    // Bit n of the shown mask brings pane n back; a mask of 0b101 shows panes 0 and 2.
    for (int n = 0; n < MainViewState::kPaneCount; ++n)
        if (m_view->m_shownMask & (1u << n))
            m_view->Panes()[n].show();
}

LRESULT CFileInfoPage::OnMessage(UINT msg, WPARAM, LPARAM)
{
    if (msg == UM_PAGE_FILL)
        OnPageFill();
    // Every message, handled or not, returns 0.
    return 0;
}

void CFileInfoPage::OnPageFill()
{
    TranslateDialog(kTemplate, this);
    // Each title is narrowed to its text's width, so the rule shows past the text.
    for (QLabel* title : m_groupTitles)
        title->resize(QFontMetrics(m_font).horizontalAdvance(title->text()), title->height());
    FillFileInfo();
    m_list->Relabel();
}

QString CFileInfoPage::LanguageText(BYTE code)
{
    // Linear search; a code with no entry gets kStrUnknown.
    for (const LanguageName& language : kLanguages)
        if (language.code == code)
            return LoadLangString(language.id);
    return LoadLangString(kStrUnknown);
}

QString CFileInfoPage::MacText(const BYTE* mac)
{
    // Reads six bytes from mac, each as two upper-case hex digits joined by dashes.
    return QString::asprintf("%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

QString CFileInfoPage::RecordTimeText(const PlaybackInfoRecord& info)
{
    const BYTE* b = info.bytes;
    // Only the start carries a date; the end is shown as a time alone.
    return QString::asprintf("%04d-%02d-%02d   %02d:%02d:%02d  ~  %02d:%02d:%02d", info.Word(PlaybackInfoRecord::kStartYear),
                             b[PlaybackInfoRecord::kStartMonth], b[PlaybackInfoRecord::kStartDay],
                             b[PlaybackInfoRecord::kStartHour], b[PlaybackInfoRecord::kStartMinute],
                             b[PlaybackInfoRecord::kStartSecond], b[PlaybackInfoRecord::kEndHour],
                             b[PlaybackInfoRecord::kEndMinute], b[PlaybackInfoRecord::kEndSecond]);
}

QString CFileInfoPage::VersionText(const PlaybackInfoRecord& info)
{
    const BYTE* b = info.bytes;
    // Variant is 1 when the low nibble of the channel count is non-zero, else 0.
    const WORD variant = (b[PlaybackInfoRecord::kChannelCount] & 0x0F) ? 1 : 0;
    // Packs the low nibbles of major and minor into one byte: major 2 and minor 3 give 0x23.
    const BYTE version = BYTE(((b[PlaybackInfoRecord::kMajorVersion] & 0x0F) << 4) | (b[PlaybackInfoRecord::kMinorVersion] & 0x0F));
    return FormatModelVersion(info.Word(PlaybackInfoRecord::kModelCode), variant, version,
                              b[PlaybackInfoRecord::kModelValue], 0xFFFF);
}

void CFileInfoPage::FillFileInfo()
{
    PlaybackInfoRecord info;
    // Without a view, a session or a record the labels keep their earlier texts.
    if (!m_view || !m_view->m_playbackSession || !m_view->m_playbackSession->GetPlaybackInfo(&info))
        return;
    const BYTE* b = info.bytes;
    m_values[0]->setText(VersionText(info));
    m_values[1]->setText(LanguageText(b[PlaybackInfoRecord::kRecordingKind]));
    const char* name = reinterpret_cast<const char*>(b + PlaybackInfoRecord::kDvrName);
    // The name field is read up to 16 bytes, so it needs no terminator inside them.
    m_values[2]->setText(QString::fromLocal8Bit(name, int(strnlen(name, 16))));
    m_values[3]->setText(MacText(b + PlaybackInfoRecord::kMacAddress));
    // Any non-zero byte shows NTSC.
    m_values[4]->setText(b[PlaybackInfoRecord::kNtsc] ? QStringLiteral("NTSC") : QStringLiteral("PAL"));
    m_values[5]->setText(RecordTimeText(info));
    m_list->SetRecord(info);
}

void CFileInfoPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape close nothing here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        // Accepting stops these keys from reaching the parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
