// The view's snapshots: what the operator sees, saved as a BMP or JPEG file
// in the snapshot folder under a name made from the snapshot options.
#include "live/CKUVView.h"
#include "live/SnapshotFiles.h"
#include "services/CAppDvrSession.h"
#include "services/SessionEntry.h"
#include "services/SnapshotName.h"

#include "controls/ControlDefs.h"
#include "controls/TreeItemData.h"
#include "db/RecordLoaders.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "platform/AppFolder.h"
#include "platform/CPrompt.h"
#include "platform/CodePage.h"
#include "services/AppGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {
constexpr UINT kStrSnapshotExists = 61357;
constexpr UINT kStrAllFiles = 20032;
constexpr UINT kStrBitmapFiles = 20033;
constexpr UINT kStrJpegFiles = 20035;
constexpr UINT kStrFileSaved = 61400;
constexpr UINT kStrFileOpenFailed = 30835;
constexpr UINT kStrError = 30894;
// kSnapshotQuality is the quality value passed to SaveJpegFile.
constexpr int kSnapshotQuality = 50;

// The match looks for ".jpg" anywhere in the path and ignores case. A ".jpeg" path does not match,
// so it is saved as BMP.
bool IsJpegPath(const QString& path)
{
    return path.toLower().contains(QLatin1String(".jpg"));
}
}  // namespace

// The DVR name and MAC text come from the session with this index. Without one, a favorite node
// gives its stored name; otherwise both stay empty. The folder is read from the options on every
// call.
QString CKUVView::MakeSnapshotName(int dvrIndex)
{
    const SessionEntry* entry = dvrIndex >= 0 ? FindSession(dvrIndex) : nullptr;
    const CAppDvrSession* session = entry ? entry->session.get() : nullptr;
    QString dvrName;
    QString macText;
    if (session) {
        dvrName = session->m_name;
        macText = session->GetMacText();
    } else if (m_currentNode && m_currentNode->IsFavorite()) {
        dvrName = LoadFavoriteName(int(m_currentNode->favIndex));
    }
    const QString folder = ReadPathField(GlobalOptions.m_CaptureDir, int(sizeof GlobalOptions.m_CaptureDir));
    return ComposeSnapshotName(GlobalOptions.m_Capture, folder, dvrName, macText, QDateTime::currentDateTime());
}

QString CKUVView::SnapshotFolder()
{
    const QString folder = ReadPathField(GlobalOptions.m_CaptureDir, int(sizeof GlobalOptions.m_CaptureDir));
    // The folder from the options is used only while it names an existing directory.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    // The folder of the options is gone: the program's own one, for this
    // run only (the options stored keep theirs).
    const QString fallback = GetAppFolder() + QStringLiteral("snapshot/");
    // mkpath also creates any missing parent folders; its result is not checked.
    QDir().mkpath(fallback);
    // The fallback is written into GlobalOptions in memory, so MakeSnapshotName, which reads that
    // field, builds its name in the fallback folder.
    StorePathField(GlobalOptions.m_CaptureDir, int(sizeof GlobalOptions.m_CaptureDir), fallback);
    return fallback;
}

QImage CKUVView::CaptureSnapshot(int* dvrIndex)
{
    // The DVR index starts as the index of a DVR node, or -1 for a favorite or no node. A grab of
    // a page keeps this value.
    const int nodeDvr = m_currentNode && m_currentNode->IsDvr() ? int(m_currentNode->index) : -1;
    *dvrIndex = nodeDvr;
    // An open page takes priority over the E-Map page. Either one is grabbed as it is shown on
    // screen, in place of the panes.
    QWidget* page = m_openPage ? m_openPage.data() : m_emapPage;
    if (page)
        return page->grab().toImage().convertToFormat(QImage::Format_RGB32);

    if (m_selectedPane >= 0 && m_selectedPane < kPaneCount) {
        CVideoPane& pane = m_panes[m_selectedPane];
        const auto* session = dynamic_cast<const CAppDvrSession*>(pane.GetSession());
        *dvrIndex = session ? session->GetDvrIndex() : -1;
        return pane.GetPicture();
    }

    // Every shown pane at its place in the pane area, on white.
    QImage picture(kSnapshotWidth, kSnapshotHeight, QImage::Format_RGB32);
    picture.fill(0xFFFFFFFF);
    QPainter painter(&picture);
    // Source mode copies the pane pixels unchanged instead of blending them onto the white
    // background.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int p = 0; p < kPaneCount; ++p) {
        if (!(m_shownMask & (1u << p)))
            continue;
        const QImage shown = m_panes[p].GetPicture();
        if (shown.isNull())
            continue;
        const QRect place = m_panes[p].GetPlacement();
        painter.drawImage(QPoint(place.left() - kSnapshotOriginX, place.top() - kSnapshotOriginY), shown);
    }
    return picture;
}

void CKUVView::OnSnapshot(LPARAM event)
{
    if (event != kSkinButtonClicked)
        return;
    SaveSnapshot();
}

void CKUVView::SaveSnapshot()
{
    // This call is made for its side effect: the capture folder field must name an existing folder
    // before the name is composed from it.
    SnapshotFolder();
    int dvrIndex = -1;
    const QImage picture = CaptureSnapshot(&dvrIndex);
    QString path = MakeSnapshotName(dvrIndex);
    const uint8_t options = GlobalOptions.m_Capture;
    bool autoSave = (options & kSnapshotAutoSave) != 0;
    // Bits 5 and 6 of the options select the same-name rule.
    const int sameName = (options & kSnapshotExistsMask) >> 5;  // 0 Ask, 1 Overwrite, 2 Cancel, 3 Indexing
    const auto done = [this] { m_btnSnapshot.SetCheck(false); };

    if (QFileInfo::exists(path)) {
        // With Ask, Yes overwrites the file, No opens the save dialog instead, and Cancel ends
        // without saving.
        if (autoSave && sameName == 0) {
            const int answer = CPrompt::MessageBox(this, LoadLangString(kStrSnapshotExists), path, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return done();
            if (answer == IDNO)
                autoSave = false;
        } else if (autoSave && sameName == 2) {
            return done();
        } else if ((autoSave && sameName == 3) || (!autoSave && sameName != 0)) {
            path = NextFreeSnapshotName(path);
        }
    }

    if (!autoSave) {
        SaveFileChoice choice;
        choice.caption = LoadLangString(3012);
        choice.path = path;
        choice.filter = LoadLangString(kStrBitmapFiles) + QStringLiteral("(.bmp) (*.bmp);;") + LoadLangString(kStrJpegFiles)
                        + QStringLiteral("(.jpg) (*.jpg);;") + LoadLangString(kStrAllFiles) + QStringLiteral(" (*)");
        // Filter 1 is the JPEG entry and 0 the BMP entry, so the dialog starts on the type of the
        // proposed name.
        choice.selectedFilter = IsJpegPath(path) ? 1 : 0;
        choice.defaultSuffix = QStringLiteral("bmp");
        choice.typeHook = SnapshotTypeHook;
        path = CPrompt::ChooseSaveFile(this, choice);
        // An empty path means the dialog was cancelled.
        if (path.isEmpty())
            return done();
    }

    // A picture of no size writes nothing, and so is no saved file.
    bool saved = false;
    if (picture.width() > 0 && picture.height() > 0) {
        // The writers receive 32-bit pixel rows. A page grab is already in this format, but a pane
        // picture may not be.
        const QImage pixels = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
        saved = IsJpegPath(path) ? SaveJpegFile(pixels.constBits(), pixels.width(), pixels.height(), path, kSnapshotQuality)
                                 : SaveBmpFile(pixels.constBits(), pixels.width(), pixels.height(), path);
    }

    ClientLogEntry entry;
    // The first value is 0 on success and 2 on failure. The entry is written in both cases, with
    // the path as its remark.
    entry.m_Type = MakeClientLogType(saved ? 0 : 2, 3, m_functionMode, 0, 0, 1, 0, 0, 0);
    entry.m_Description = LoadLangString(kStrFileSaved);
    entry.m_Remark = path;
    WriteClientLog(entry);
    if (saved) {
        const QFileInfo file(path);
        const QString suffix = file.suffix().isEmpty() ? QString() : QStringLiteral(".") + file.suffix();
        // For "/snap/cam1.jpg" the tip reads "cam1.jpg", a blank line, then "/snap/".
        m_tip.ShowTip(file.completeBaseName() + suffix + QStringLiteral("\r\n\r\n") + file.absolutePath() + QLatin1Char('/'));
    } else {
        // A picture with no size also ends here, because nothing was written.
        CPrompt::MessageBox(this, LoadLangString(kStrFileOpenFailed), LoadLangString(kStrError), MB_OK | MB_ICONERROR);
    }
    done();
}
