/*
 * Builds the About dialog with its controls in fixed places, then adapts them to the language. The
 * title keeps its own text plus the version, and a title or button too wide for its place gets
 * more room. DoModal runs an installed test script instead of the window, and on the offscreen
 * platform it ends at once with IDCANCEL. The update check blocks its caller but not the event
 * loop, and it ends the dialog with IDOK when an update is found.
 */
#include "update/CAboutDialog.h"

#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "services/AppGlobals.h"
#include "services/WindowHelpers.h"
#include "update/LiveUpdate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {
constexpr UINT kAboutBitmap = 5617;
// Set through SetScript and shared by every instance. While it holds a function, DoModal never
// shows a window.
CAboutDialog::Script g_script;
}  // namespace

void CAboutDialog::SetScript(Script script)
{
    g_script = std::move(script);
}

CAboutDialog::CAboutDialog(QWidget* parent, bool manager) : QDialog(parent)
{
    OnInitDialog(manager);
}

CAboutDialog::~CAboutDialog() = default;

void CAboutDialog::OnInitDialog(bool manager)
{
    setWindowTitle(QStringLiteral("About ZELMO"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(458, 114);
    m_picture = new QLabel(this);
    m_title = new QLabel(QStringLiteral("DVR Remote Software ZELMO"), this);
    m_hidden = new QLabel(this);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_checkButton = new QPushButton(QStringLiteral("Check for update"), this);
    struct Place {
        QWidget* control;
        UINT id;
        QRect rect;
    };
    const Place places[] = {{m_picture, 0, QRect(14, 14, 64, 64)},        {m_title, 4001, QRect(92, 20, 250, 20)},
                            {m_hidden, 4002, QRect(92, 48, 250, 20)},     {m_okButton, 1, QRect(350, 14, 96, 26)},
                            {m_checkButton, 4003, QRect(350, 48, 96, 26)}};
    for (const Place& p : places) {
        // The picture has id 0, so it gets no control id.
        if (p.id)
            SetDlgCtrlID(p.control, p.id);
        p.control->setGeometry(p.rect);
    }
    m_picture->setPixmap(QPixmap::fromImage(LoadSkinBitmap(kAboutBitmap)));
    m_hidden->hide();
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, [this] { done(IDOK); });
    connect(m_checkButton, &QPushButton::clicked, this, [this] { OnCheckForUpdate(); });

    m_font = MakeDialogFont();
    m_boldFont = MakeDialogFont(true);
    EnumChildWindows(this, SetChildFontProc, reinterpret_cast<LPARAM>(&m_font));
    // Set after the enumeration, so the title ends with the bold font whatever the enumeration
    // applied to the children.
    m_title->setFont(m_boldFont);

    if (!manager || !LiveUpdateBuild)
        m_checkButton->hide();

    // Only the caption and the buttons follow the language file.
    const QString title = m_title->text();
    const QString hidden = m_hidden->text();
    // Both texts were saved above, so any translation of them is overwritten next.
    TranslateDialog(kDialogId, this);
    m_hidden->setText(hidden);
    // The version packs four fields. For 0x00230512, the low nibble 2, the next nibble 1, bits
    // 8-15 giving 5 and the high 16 bits giving 35 show as 2.1.5(Build 35).
    m_title->setText(QString::asprintf("%s  %d.%d.%d(Build %d)", qPrintable(title), int(ProgramVersion & 0xF),
                                       int((ProgramVersion >> 4) & 0xF), int((ProgramVersion >> 8) & 0xFF),
                                       int(ProgramVersion >> 16)));
    // The title with its version may not fit one line beside the buttons:
    // it takes a second line below the first.
    if (m_title->sizeHint().width() > m_title->width()) {
        m_title->setWordWrap(true);
        QRect place = m_title->geometry();
        place.setTop(14);
        // The place grows down from y 14 to as many lines as the wrapped text needs, never less
        // than its 20-pixel height.
        place.setHeight(std::max(place.height(), m_title->heightForWidth(place.width())));
        m_title->setGeometry(place);
    }
    // A button whose text (in this font and language) needs more room than
    // its place grows to the left, keeping its right edge.
    for (QPushButton* button : {m_okButton, m_checkButton}) {
        QRect place = button->geometry();
        const int needed = button->sizeHint().width();
        if (needed > place.width()) {
            // QRect::right is left + width - 1, so the OK button at 350 with width 96 ends at 445.
            // If it needs 120 pixels, it then starts at 326.
            place.setLeft(place.right() + 1 - needed);
            button->setGeometry(place);
        }
    }
}

int CAboutDialog::DoModal()
{
    if (g_script)
        return g_script(*this);
    // Ends as if cancelled, rather than entering a modal loop on a platform that shows nothing.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "KUV: About dialog not shown on the offscreen platform\n");
        return IDCANCEL;
    }
    return exec();
}

UINT CAboutDialog::OnCheckForUpdate()
{
    // The check waits on the network: it runs on its own thread while this
    // dialog keeps answering.
    m_checkButton->setEnabled(false);
    // Atomic because the check writes it on another thread, and this thread reads it once
    // RunBesideEventLoop returns.
    std::atomic<UINT> found{0};
    RunBesideEventLoop([&found] { found = CheckForUpdate(nullptr); });
    m_checkButton->setEnabled(true);
    if (found) {
        done(IDOK);
        return 1;
    }
    CPrompt::MessageBox(this, LoadLangString(IDS_NO_NEW_UPDATES), QString::fromLatin1(kAppTitle), MB_OK);
    return 0;
}
