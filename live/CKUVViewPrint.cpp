// The view's printing: the pictures on screen on one page with a title, a
// subject, the printing time, the source and a memo, printed or previewed.
#include "live/CKUVView.h"
#include "live/CImagePrintDialog.h"
#include "services/CAppDvrSession.h"
#include "services/PlaybackBarState.h"

#include "controls/ControlDefs.h"
#include "controls/TreeItemData.h"
#include "db/RecordLoaders.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "platform/CDialogPrompt.h"

#include <QAction>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include <cstdio>

namespace {
constexpr UINT kStrPrint = 3011;
constexpr UINT kStrPreviewPrint = 20074;
constexpr UINT kStrZoomIn = 20075;
constexpr UINT kStrZoomOut = 20076;
constexpr UINT kStrClose = 20077;
}  // namespace

// Only the skin button's click event starts printing; any other event from the button is ignored.
void CKUVView::OnPrint(LPARAM event)
{
    if (event != kSkinButtonClicked)
        return;
    OnPrintButton();
}

// Each slot is reset to a default PrintCopy, which drops the picture and placement kept from the
// last print.
void CKUVView::FreePrintCopies()
{
    for (PrintCopy& copy : m_printCopies)
        copy = PrintCopy();
}

// Earlier copies are freed first, so a pane that is not visible now leaves no old picture for
// PrintContent to print.
void CKUVView::OnPrintButton()
{
    FreePrintCopies();
    // The pictures stand still while the page is made.
    bool pausedLive = false;
    // In live mode (0) a checked play/pause button means video is playing. Unchecking it and
    // sending the click pauses it, and pausedLive records that it must be resumed afterwards.
    if (m_functionMode == 0 && m_btnPlayPause.GetCheck()) {
        m_btnPlayPause.SetCheck(false);
        OnPlayPause(kSkinButtonClicked);
        pausedLive = true;
    } else if (m_functionMode == 1 && !m_paused) {
        // Pause toggles: a paused playback stays paused.
        OnPlaybackBarButton(playback_bar::kPause, kSkinButtonClicked);
    }
    // Only visible panes are copied. The other slots keep the empty copies made above, which
    // PrintContent skips when all cameras are printed.
    for (int p = 0; p < kPaneCount; ++p) {
        if (!m_panes[p].isVisible())
            continue;
        m_printCopies[p].picture = m_panes[p].GetPicture();
        m_printCopies[p].place = m_panes[p].GetPlacement();
    }

    CImagePrintDialog dialog(this);
    // On cancel the copies are freed at once. Preview and print keep them, because every drawing
    // of the page reads them, and the preview may draw the page more than once.
    if (dialog.DoModal() != IDOK) {
        FreePrintCopies();
    } else if (dialog.IsPreview()) {
        ShowPrintPreview();
    } else if (RunPrintCommand()) {
        ClientLogEntry entry;
        entry.m_Type = MakeClientLogType(0, 3, m_functionMode, 0, 0, 0, 0, 0, 0);
        entry.m_Description = LoadLangString(kStrPrint);
        WriteClientLog(entry);
    }
    // The page is made (or not wanted): live video the button paused plays
    // again, as the operator left it.
    if (pausedLive && m_functionMode == 0) {
        m_btnPlayPause.SetCheck(true);
        OnPlayPause(kSkinButtonClicked);
    }
    // The print button is unchecked on every path, so it behaves as a push button.
    m_btnPrint.SetCheck(false);
}

// The texts are taken by position in m_printTexts: index 0 is the title, 1 is the subject, and 2
// to 6 are the five memo lines.
PrintPageContent CKUVView::PrintContent()
{
    PrintPageContent content;
    content.title = m_printTexts[0];
    content.subject = m_printTexts[1];
    for (int line = 0; line < 5; ++line)
        content.memo[line] = m_printTexts[2 + line];
    content.printedTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd   hh:mm:ss AP"));
    // The source is the DVR's name when the node is a DVR with an object, or the stored name for a
    // favorite. In any other case it stays empty.
    if (m_currentNode && m_currentNode->IsDvr() && m_currentNode->object)
        content.source = m_currentNode->object->m_name;
    else if (m_currentNode && m_currentNode->IsFavorite())
        content.source = LoadFavoriteName(int(m_currentNode->favIndex));
    content.allCameras = m_printAllCameras;
    content.enlarge = m_printEnlarge;
    // With all cameras, each shown pane whose copy holds a picture is added, in pane order.
    if (m_printAllCameras) {
        for (int p = 0; p < kPaneCount; ++p)
            if ((m_shownMask & (1u << p)) && !m_printCopies[p].picture.isNull())
                content.pictures.push_back(m_printCopies[p]);
        return content;
    }
    // The selected pane, else the first one shown.
    int pane = m_selectedPane;
    // The loop runs only while no pane is selected (-1) and takes the first shown pane. If no pane
    // is shown, pane stays -1 and no picture is added.
    for (int p = 0; pane < 0 && p < kPaneCount; ++p)
        if (m_shownMask & (1u << p))
            pane = p;
    if (pane >= 0 && pane < kPaneCount)
        content.pictures.push_back(m_printCopies[pane]);
    return content;
}

// The content is rebuilt on every call, so the printed time is the time the page is drawn.
void CKUVView::OnPrint(QPainter& painter, const QRect& printable, int dpiX, int dpiY)
{
    DrawPrintPage(painter, printable, dpiX, dpiY, PrintContent());
}

void CKUVView::PrintTo(QPrinter& printer)
{
    QPainter painter(&printer);
    // A painter that cannot begin on the printer draws nothing.
    if (!painter.isActive())
        return;
    // The rectangle starts at the origin and has the size of the page's paintable area in printer
    // pixels.
    const QRect printable(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    OnPrint(painter, printable, printer.logicalDpiX(), printer.logicalDpiY());
}

bool CKUVView::RunPrintCommand()
{
    if (CDialogPrompt::IsHeadless()) {
        std::fprintf(stderr, "KUV: print dialog not shown without a display: nothing printed\n");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The page range is limited to the single page.
    dialog.setMinMax(1, 1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PrintTo(printer);
    return true;
}

void CKUVView::ShowPrintPreview()
{
    if (CDialogPrompt::IsHeadless()) {
        std::fprintf(stderr, "KUV: print preview not shown without a display\n");
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview requests the page through paintRequested whenever it has to render, and PrintTo
    // draws it each time.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { PrintTo(*target); });
    // One page: no page steps, page pairs or page overviews; the print and
    // zoom buttons carry our texts, and a Close button ends the preview.
    QToolBar* toolbar = preview.findChild<QToolBar*>();
    // Actions are matched by their default English texts. Any action whose text differs from these
    // is left as it is.
    for (QAction* action : preview.findChildren<QAction*>()) {
        const QString text = action->text();
        if (text.contains(QLatin1String("page"), Qt::CaseInsensitive))
            action->setVisible(false);
        else if (text.compare(QLatin1String("Print"), Qt::CaseInsensitive) == 0)
            action->setText(LoadLangString(kStrPreviewPrint));
        else if (text.compare(QLatin1String("Zoom in"), Qt::CaseInsensitive) == 0)
            action->setText(LoadLangString(kStrZoomIn));
        else if (text.compare(QLatin1String("Zoom out"), Qt::CaseInsensitive) == 0)
            action->setText(LoadLangString(kStrZoomOut));
    }
    // If no toolbar is found, no Close button is added, and the window's own close still ends the
    // preview.
    if (toolbar)
        toolbar->addAction(LoadLangString(kStrClose), &preview, &QDialog::reject);
    preview.setWindowTitle(LoadLangString(kStrPrint));
    preview.exec();
}
