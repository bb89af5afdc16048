/*
 * Builds the Image Print dialog by hand from fixed positions and loads the last title, subject,
 * camera choice and enlarge flag from the profile's Settings section. Print and Preview write
 * these back and copy the texts and choices into the view before accepting. The two radio buttons
 * are not auto-exclusive. m_selectedCamera and m_currentCameras hold 0 for the chosen one and -1
 * for the other, and ShowValues mirrors them onto the buttons. A process-wide script, when one is
 * set, takes the place of exec in DoModal.
 */
#include "live/CImagePrintDialog.h"

#include "live/CKUVView.h"

#include "lang/LanguageFile.h"
#include "platform/CProfile.h"
#include "services/AppGlobals.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

namespace {
// Empty unless SetScript has been called, in which case DoModal shows the window.
CImagePrintDialog::Script g_script;
const QString kSection = QStringLiteral("Settings");

// Names each control by its numeric id and gives it its rectangle and the dialog font.
template <class T>
T* Place(T* control, int id, int x, int y, int width, int height, const QFont& font)
{
    control->setObjectName(QString::number(id));
    control->setGeometry(x, y, width, height);
    control->setFont(font);
    return control;
}
}  // namespace

void CImagePrintDialog::SetScript(Script script)
{
    // Replaces any earlier script; an empty one makes DoModal show the window again.
    g_script = std::move(script);
}

CImagePrintDialog::CImagePrintDialog(CKUVView* view) : QDialog(view ? view->window() : nullptr), m_view(view)
{
    const CProfile profile;
    const int choice = profile.GetProfileInt(kSection, QStringLiteral("PrintCh"), 0);
    m_titleText = profile.GetProfileString(kSection, QStringLiteral("PrintTt"));
    m_subjectText = profile.GetProfileString(kSection, QStringLiteral("PrintSb"));
    m_enlarge = profile.GetProfileInt(kSection, QStringLiteral("PrintSz"), 0);
    // PrintCh 0 gives selected 0 and current -1 (Selected Camera). PrintCh 1 gives selected -1 and
    // current 0 (Current Cameras).
    m_selectedCamera = -choice;
    m_currentCameras = choice - 1;
    setWindowTitle(QStringLiteral("Image Print"));
    CreateControls();
    InitDialog();
}

void CImagePrintDialog::CreateControls()
{
    QFont font = MakeDialogFont(false);
    Place(new QLabel(QStringLiteral("Title :"), this), 4001, 14, 14, 80, 16, font);
    m_title = Place(new QLineEdit(this), 4002, 100, 10, 360, 24, font);
    Place(new QLabel(QStringLiteral("Subject :"), this), 4003, 14, 44, 80, 16, font);
    m_subject = Place(new QLineEdit(this), 4004, 100, 40, 360, 24, font);
    Place(new QLabel(QStringLiteral("Memo :"), this), 4005, 14, 74, 80, 16, font);
    m_memo = Place(new QPlainTextEdit(this), 4006, 100, 70, 360, 90, font);
    m_selectedLabel = Place(new QLabel(QStringLiteral("Selected Camera"), this), 4007, 62, 174, 150, 16, font);
    m_selectedRadio = Place(new QRadioButton(this), 4008, 220, 174, 16, 16, font);
    m_currentLabel = Place(new QLabel(QStringLiteral("Current Cameras"), this), 4009, 62, 198, 150, 16, font);
    m_currentRadio = Place(new QRadioButton(this), 4010, 220, 198, 16, 16, font);
    m_enlargeCheck = Place(new QCheckBox(this), 4011, 280, 174, 16, 16, font);
    m_enlargeLabel = Place(new QLabel(QStringLiteral(" Enlarge"), this), 4012, 300, 174, 150, 16, font);
    auto* preview = Place(new QPushButton(QStringLiteral("Preview"), this), 4013, 20, 230, 88, 24, font);
    auto* print = Place(new QPushButton(QStringLiteral("Print"), this), 4014, 262, 230, 88, 24, font);
    auto* cancel = Place(new QPushButton(QStringLiteral("Cancel"), this), 4015, 372, 230, 88, 24, font);
    // Two groups of their own: each button keeps its own value.
    m_selectedRadio->setAutoExclusive(false);
    m_currentRadio->setAutoExclusive(false);
    // Each click handler sets both values, so exactly one radio stays checked.
    connect(m_selectedRadio, &QRadioButton::clicked, this, [this] { OnSelectedCamera(); });
    connect(m_currentRadio, &QRadioButton::clicked, this, [this] { OnCurrentCameras(); });
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Enter presses Print.
    print->setDefault(true);
}

void CImagePrintDialog::InitDialog()
{
    setFixedSize(kClientWidth, kClientHeight);
    TranslateDialog(kTemplate, this);
    const bool paneSelected = m_view && m_view->m_selectedPane >= 0;
    // With no selected pane, Current Cameras is forced whatever the profile held, and Selected
    // Camera and Enlarge are disabled.
    if (!paneSelected) {
        m_selectedLabel->setEnabled(false);
        m_selectedRadio->setEnabled(false);
        m_selectedCamera = -1;
        m_currentLabel->setEnabled(true);
        m_currentRadio->setEnabled(true);
        m_currentCameras = 0;
        m_enlargeCheck->setEnabled(false);
        m_enlargeLabel->setEnabled(false);
    } else if (m_currentCameras == 0) {
        m_enlargeCheck->setEnabled(false);
        m_enlargeLabel->setEnabled(false);
    }
    m_title->setText(m_titleText);
    m_subject->setText(m_subjectText);
    ShowValues();
    // Centred over the owner's window.
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
}

void CImagePrintDialog::ShowValues()
{
    m_selectedRadio->setChecked(m_selectedCamera == 0);
    m_currentRadio->setChecked(m_currentCameras == 0);
    m_enlargeCheck->setChecked(m_enlarge != 0);
}

int CImagePrintDialog::DoModal()
{
    // IDOK only if the script returns IDOK and has also accepted the dialog through Print or
    // Preview. A script that returns IDOK without pressing either leaves the result Rejected and
    // gives IDCANCEL.
    if (g_script)
        return g_script(*this) == IDOK && result() == QDialog::Accepted ? IDOK : IDCANCEL;
    // On the offscreen platform, with no script, exec is never entered and the run counts as
    // cancelled.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "KUV: image print dialog not shown on the offscreen platform: cancelled\n");
        return IDCANCEL;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CImagePrintDialog::OnSelectedCamera()
{
    m_selectedCamera = 0;
    m_currentCameras = -1;
    m_enlargeCheck->setEnabled(true);
    m_enlargeLabel->setEnabled(true);
    ShowValues();
}

void CImagePrintDialog::OnCurrentCameras()
{
    m_selectedCamera = -1;
    m_currentCameras = 0;
    m_enlargeCheck->setEnabled(false);
    m_enlargeLabel->setEnabled(false);
    ShowValues();
}

void CImagePrintDialog::OnPreview()
{
    // The flag is set before Print's path runs and is never reset, so IsPreview stays true for
    // this dialog.
    m_preview = true;
    OnPrint();
}

void CImagePrintDialog::OnPrint()
{
    m_titleText = m_title->text();
    m_subjectText = m_subject->text();
    // The choices are read from the widgets' checked state, not from the member values.
    const bool current = m_currentRadio->isChecked();
    const bool enlarge = m_enlargeCheck->isChecked();
    CProfile profile;
    profile.WriteProfileString(kSection, QStringLiteral("PrintTt"), m_titleText);
    profile.WriteProfileString(kSection, QStringLiteral("PrintSb"), m_subjectText);
    // PrintCh is stored as 1 for Current Cameras and 0 otherwise, the form the constructor reads
    // back.
    profile.WriteProfileInt(kSection, QStringLiteral("PrintCh"), current ? 1 : 0);
    profile.WriteProfileInt(kSection, QStringLiteral("PrintSz"), enlarge ? 1 : 0);
    if (m_view) {
        m_view->m_printTexts[0] = m_titleText;
        m_view->m_printTexts[1] = m_subjectText;
        // Current Cameras counts only while its radio is enabled.
        m_view->m_printAllCameras = m_currentRadio->isEnabled() && current;
        m_view->m_printEnlarge = enlarge;
        // Only the first five memo lines are kept, each cut to 80 characters. Lines the memo lacks
        // become empty: a two-line memo leaves texts 4 to 6 empty.
        const QStringList lines = m_memo->toPlainText().split(QLatin1Char('\n'));
        for (int line = 0; line < kMemoLines; ++line)
            m_view->m_printTexts[2 + line] = lines.value(line).left(kMemoLineLength);
    }
    // Accepting makes DoModal return IDOK.
    accept();
}

void CImagePrintDialog::OnCancel()
{
    reject();
}
