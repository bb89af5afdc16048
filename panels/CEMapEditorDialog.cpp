/*
 * Edits one favourite's map: on first show it builds a toolbar, a canvas in editor mode over the
 * setup's work copy, and a status label, then opens the favourite's row. Toolbar actions call
 * OnCommand, and the canvas reports back through OnMessage. m_back and m_forward hold the
 * favourite INDEXes for Previous and Next, and m_favIndex is the one shown. A chosen picture is
 * copied under a fresh name into the EMapImg folder, and its path is written into the favourite's
 * row. The points are written back through CloseTable when the dialog ends or is destroyed.
 */
#include "panels/CEMapEditorDialog.h"

#include "panels/EMapRows.h"
#include "panels/ImageFileTypes.h"

#include "controls/SkinResources.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "platform/AppFolder.h"
#include "platform/CPrompt.h"
#include "platform/RegularFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolBar>

#include <cerrno>
#include <cstring>

namespace {

constexpr UINT kStrOpenImageFile = 61249;
constexpr UINT kStrUnknown = 61250;
constexpr UINT kStrSensor = 61251;
constexpr UINT kStrNoFolder = 61257;
constexpr UINT kStrError = 30894;
// Layout: the toolbar is 32 high at the top, the canvas starts at 40, and the status line takes
// the bottom 22.
constexpr int kToolbarHeight = 32;
constexpr int kCanvasTop = 40;
constexpr int kStatusHeight = 22;

// id 0 makes a separator; image is the cell of the toolbar strip; check makes the action
// checkable; tip is the language string used for both the text and the tooltip.
struct ToolbarButton {
    UINT id;
    int image;
    bool check;
    UINT tip;
};
// Separators (id 0) between the groups.
constexpr ToolbarButton kButtons[] = {
    {0, 0, false, 0},
    {CEMapEditorDialog::kPrevious, 0, false, 5454},
    {CEMapEditorDialog::kNext, 1, false, 5455},
    {0, 0, false, 0},
    {CEMapEditorDialog::kLoadImage, 2, false, 61368},
    {CEMapEditorDialog::kDeleteImage, 3, false, 61369},
    {CEMapEditorDialog::kScaling, 4, true, 5453},
    {0, 0, false, 0},
    {CEMapEditorDialog::kClose, 5, false, 3725},
};

QString MapFolder()
{
    // Ends in a slash, so file names are appended directly.
    return GetAppFolder() + QStringLiteral("EMapImg/");
}

// A 24 x 24 cell of the toolbar strip, red keyed out.
QIcon ToolbarIcon(const QImage& strip, int cell)
{
    QImage image = strip.copy(cell * 24, 0, 24, 24).convertToFormat(QImage::Format_ARGB32);
    // Cell 2, for example, is x 48 to 71. A pure red pixel becomes 0, which in ARGB32 is fully
    // transparent.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                image.setPixel(x, y, 0);
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

CEMapEditorDialog::CEMapEditorDialog(QWidget* parent) : QDialog(parent)
{
    // Children are not built here but in OnInitDialog, on the first show.
    setObjectName(QStringLiteral("EMapEditor"));
    setWindowTitle(QStringLiteral("E-MAP Editor"));
    resize(800, 600);
}

CEMapEditorDialog::~CEMapEditorDialog()
{
    // Saves the shown map's points (editor mode) if done() has not already closed the table.
    if (m_canvas)
        m_canvas->CloseTable();
}

void CEMapEditorDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CEMapEditorDialog::OnInitDialog()
{
    if (m_initialised)
        return;
    // Set before the folder step, so after an early return no toolbar, canvas or status exists;
    // the other methods check each for null.
    m_initialised = true;
    setWindowIcon(LoadSkinIcon(kIcon));
    // The picture folder, made here when it is missing (the working folder
    // of the process is left alone).
    if (!QDir().mkpath(MapFolder())) {
        CPrompt::MessageBox(this, LoadLangString(kStrNoFolder));
        return;
    }

    m_toolbar = new QToolBar(this);
    m_toolbar->setIconSize(QSize(24, 24));
    const QImage strip = LoadSkinBitmap(kToolbarBitmap);
    for (const ToolbarButton& button : kButtons) {
        if (!button.id) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* action = m_toolbar->addAction(ToolbarIcon(strip, button.image), LoadLangString(button.tip));
        action->setData(button.id);
        action->setToolTip(LoadLangString(button.tip));
        action->setCheckable(button.check);
        connect(action, &QAction::triggered, this, [this, id = button.id] { OnCommand(id); });
    }
    UpdateHistoryButtons();
    // Built while the dialog is being shown: children made now are not
    // shown with it, each is shown here.
    m_toolbar->show();

    m_canvas = new CEMapCanvas(this);
    // Mode and work copy must be set before OpenFavoriteRow below, so the points are read from the
    // work copy and written back on close.
    m_canvas->m_mode = CEMapCanvas::kEditor;
    m_canvas->m_workCopy = true;
    m_canvas->show();

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("EMapEditorStatus"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->show();
    // Sizes the canvas before its map is opened.
    PlaceChildren();

    // The returned name is not used.
    m_canvas->OpenFavoriteRow(m_favIndex);
    m_back.clear();
    m_forward.clear();
    TranslateDialog(kTemplateId, this);
}

void CEMapEditorDialog::PlaceChildren()
{
    // For 800 x 600: the toolbar is at (4,0) sized 796 x 32, the canvas at (0,40) sized 800 x 538
    // (600 - 40 - 22), and the status at (0,578) sized 800 x 22.
    const int w = width(), h = height();
    if (m_toolbar)
        m_toolbar->setGeometry(4, 0, std::max(w - 4, 0), kToolbarHeight);
    if (m_canvas)
        m_canvas->setGeometry(0, kCanvasTop, w, std::max(h - 62, 0));
    if (m_status)
        m_status->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
}

void CEMapEditorDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceChildren();
}

QAction* CEMapEditorDialog::ToolbarAction(UINT id) const
{
    if (!m_toolbar)
        return nullptr;
    // A separator's data converts to 0, so it never matches a command id.
    for (QAction* action : m_toolbar->actions())
        if (action->data().toUInt() == id)
            return action;
    return nullptr;
}

QString CEMapEditorDialog::StatusText() const
{
    return m_status ? m_status->text() : QString();
}

void CEMapEditorDialog::UpdateHistoryButtons()
{
    if (QAction* previous = ToolbarAction(kPrevious))
        previous->setEnabled(!m_back.empty());
    if (QAction* next = ToolbarAction(kNext))
        next->setEnabled(!m_forward.empty());
}

QString CEMapEditorDialog::BrowseImageFile(int extraFlags)
{
    (void)extraFlags;
    return CPrompt::ChooseOpenFile(this, LoadLangString(kStrOpenImageFile), QString(),
                                   ImageTypeFilterForDialog(ImageTypeFilter(1)));
}

QString CEMapEditorDialog::CopyPictureToMapFolder(const QString& source, QString* error)
{
    const QFileInfo info(source);
    const QString suffix = info.suffix();
    // For "plan.map.png" the suffix is "png", the name is "plan.map" and the extension is ".png".
    // A file without a suffix keeps its whole name and gets no extension.
    const QString name = suffix.isEmpty() ? info.fileName() : info.fileName().left(info.fileName().size() - suffix.size() - 1);
    const QString extension = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
    QString target = MapFolder() + name + extension;
    // Taken names get _0, _1 and so on, e.g. plan.map_0.png, until one is free.
    for (int n = 0; QFileInfo::exists(target); ++n)
        target = MapFolder() + QStringLiteral("%1_%2%3").arg(name).arg(n).arg(extension);
    // Only a regular file is copied: a FIFO or a device would never end.
    QFile file;
    if (!OpenRegularFile(file, source)) {
        if (error)
            *error = LoadLangString(OwnStrings::kPictureNotReadable).arg(source);
        return QString();
    }
    // A new file only: one that exists is never replaced. Unbuffered, so
    // that a write the disk cannot take fails here with the system's reason.
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = copy.errorString();
        return QString();
    }
    // Copies in 64 KiB chunks.
    constexpr qint64 kChunk = 1 << 16;
    bool copied = true;
    while (copied && !file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        // An empty read before the end means the read failed, and the copy stops.
        copied = !chunk.isEmpty();
        // A short write (the disk filled up) is followed by one for the rest,
        // which then says why it cannot go on.
        for (qint64 done = 0, written = 0; copied && done < chunk.size(); done += written) {
            written = copy.write(chunk.constData() + done, chunk.size() - done);
            copied = written > 0;
        }
    }
    if (copied && copy.flush())
        return target;
    // The writing side's error is reported first, then the reading side's, else the text for EIO.
    if (error) {
        if (copy.error() != QFileDevice::NoError)
            *error = copy.errorString();
        else if (file.error() != QFileDevice::NoError)
            *error = file.errorString();
        else
            *error = QString::fromLocal8Bit(std::strerror(EIO));
    }
    copy.close();
    // The partial copy is removed. An existing file is never reached here, because NewOnly failed
    // first.
    QFile::remove(target);
    return QString();
}

void CEMapEditorDialog::SetFavoriteImage(const QString& path)
{
    CFavoriteTable favorites;
    LONG rows = 0;
    // Looks for the row whose INDEX equals m_favIndex and writes the path into it. An empty path
    // clears the picture. Without a matching row only the canvas changes.
    if (SUCCEEDED(favorites.Open(QStringLiteral("SELECT * FROM FAVORITE_TABLE ORDER BY INDEX ASC"), true)) &&
        SUCCEEDED(favorites.CountSelected(rows)) && rows > 0) {
        for (HRESULT hr = S_OK; hr == S_OK; hr = favorites.MoveNext()) {
            if (favorites.m_Index != m_favIndex)
                continue;
            SetFieldText(favorites.m_FavImg, path);
            favorites.SetData();
            break;
        }
    }
    if (m_canvas) {
        // A new picture always starts fitted.
        m_canvas->SetScaling(true);
        m_canvas->LoadPicture(path);
        m_canvas->update();
    }
}

void CEMapEditorDialog::OnCommand(UINT id)
{
    switch (id) {
    case kPrevious:
    case kNext:
        // Previous moves the shown favourite onto m_forward and shows the last of m_back; Next is
        // the mirror. StepHistory updates m_favIndex. When the source list is empty nothing
        // changes, so the buttons stay as they are.
        if (m_canvas && (id == kPrevious ? m_canvas->StepHistory(m_back, m_forward, m_favIndex)
                                         : m_canvas->StepHistory(m_forward, m_back, m_favIndex)))
            UpdateHistoryButtons();
        return;
    case kLoadImage: {
        const QString path = BrowseImageFile(0);
        // Nothing happens on cancel or when the path is not a file.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return;
        QString error;
        const QString target = CopyPictureToMapFolder(path, &error);
        if (target.isEmpty()) {
            // The favourite keeps the picture it had.
            CPrompt::MessageBox(this, LoadLangString(OwnStrings::kPictureNotCopied).arg(error), LoadLangString(kStrError),
                                MB_OK | MB_ICONERROR);
            return;
        }
        SetFavoriteImage(target);
        return;
    }
    case kDeleteImage:
        SetFavoriteImage(QString());
        return;
    case kScaling:
        if (m_canvas)
            m_canvas->SetScaling(!m_canvas->m_fit);
        return;
    case kClose:
        // Goes through the done() override, which saves the points.
        done(1);
        return;
    default:
        return;
    }
}

QString CEMapEditorDialog::PointText(int i) const
{
    // An index out of range gives an empty text.
    if (!m_canvas || i < 0 || i >= int(m_canvas->m_points.size()))
        return QString();
    const EMapPoint& point = m_canvas->m_points[size_t(i)];
    // The unknown string stays when no row matches.
    QString text = LoadLangString(kStrUnknown);
    if (point.kind == EMAP_LINK) {
        CFavoriteTable favorites;
        // For a link, dvrIndex holds the target favourite's INDEX.
        if (OpenRowByIndex(favorites, point.dvrIndex, true))
            text = FieldText(favorites.m_FavName);
    } else {
        CDvrTable dvrs;
        LONG rows = 0;
        if (SUCCEEDED(dvrs.Open(QString(), true)) && SUCCEEDED(dvrs.CountSelected(rows)) && rows > 0) {
            for (HRESULT hr = S_OK; hr == S_OK; hr = dvrs.MoveNext()) {
                // A DVR is matched by MAC. The sensor number, or the camera whose index equals the
                // channel, is then added.
                if (FieldText(dvrs.m_DvrMac) != point.dvrMac)
                    continue;
                text = FieldText(dvrs.m_DvrName);
                if (point.kind == EMAP_SENSOR) {
                    text += QStringLiteral(" - ") + QStringLiteral("%1 %2").arg(LoadLangString(kStrSensor)).arg(point.channel);
                } else {
                    CCameraTable cameras;
                    LONG count = 0;
                    if (SUCCEEDED(cameras.Open(point.dvrMac, QString(), true)) && SUCCEEDED(cameras.CountSelected(count)) && count > 0)
                        for (HRESULT c = S_OK; c == S_OK; c = cameras.MoveNext())
                            if (cameras.m_Index == point.channel) {
                                text += QStringLiteral(" - ") + FieldText(cameras.m_CameraName);
                                break;
                            }
                }
                break;
            }
        }
    }
    // For example "Lobby - Sensor 3 => Door".
    return text + QStringLiteral(" => ") + point.label;
}

LRESULT CEMapEditorDialog::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (msg) {
    case UM_EMAP_POINT_SELECTED:
        if (m_status)
            m_status->setText(PointText(int(wParam)));
        return 0;
    case UM_EMAP_LINK:
        // A followed link pushes the map it left onto m_back and clears m_forward, so Next is
        // cleared by any new jump.
        m_back.push_back(m_favIndex);
        m_favIndex = int(wParam);
        m_forward.clear();
        UpdateHistoryButtons();
        return 0;
    case UM_EMAP_SCALE_STATE:
        if (QAction* scaling = ToolbarAction(kScaling)) {
            scaling->setEnabled(true);
            // wParam 1 means the picture is fitted to the window.
            scaling->setChecked(wParam == 1);
        }
        return 0;
    default:
        return 0;
    }
}

void CEMapEditorDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && m_canvas)
        m_canvas->DeleteSelected();
    QDialog::keyPressEvent(event);
}

void CEMapEditorDialog::done(int result)
{
    // The shown map's points go into the work copy as the window goes.
    if (m_canvas)
        m_canvas->CloseTable();
    QDialog::done(result);
}
