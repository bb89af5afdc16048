/*
 * Builds the Local File tab from a path edit, a "..." browse button and a table of recent files
 * whose LocalFileListModel reads m_recent. The recent list is loaded once in the constructor;
 * GetLocalFilePath records a non-empty path and resizes the model. Key events of the three
 * controls pass through eventFilter to the dialog, and resizeEvent places the controls by hand.
 */
#include "playback/CLocalFilePage.h"

#include "playback/COpenFileDialog.h"
#include "playback/PageControls.h"
#include "playback/LocalFileListModel.h"
#include "playback/OpenFileMessages.h"
#include "playback/RecentLocalFiles.h"

#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"

#include <QHeaderView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

constexpr UINT kStrAllFiles = 61367;

}  // namespace

CLocalFilePage::CLocalFilePage(COpenFileDialog* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setFont(owner->DialogFont());
    m_browse = new QPushButton(QStringLiteral("..."), this);
    NameControl(m_browse, 1064);
    m_browse->setAutoDefault(false);
    m_browse->resize(30, 24);
    m_path = new QLineEdit(this);
    NameControl(m_path, 1063);
    m_path->resize(100, 24);
    m_list = new QTableView(this);
    NameControl(m_list, 1065);
    // The model reads m_recent by pointer and learns of changes only through SetItemCount.
    m_model = new LocalFileListModel(&m_recent, m_list);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setShowGrid(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(18);
    m_list->setColumnWidth(0, 190);
    m_list->setColumnWidth(1, 70);
    m_list->setColumnWidth(2, 240);
    QObject::connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    QObject::connect(m_list, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // A click on a row outside the recent list leaves the path unchanged.
        if (index.row() >= 0 && index.row() < m_recent.size())
            m_path->setText(m_recent[index.row()]);
    });
    // Posted, so the dialog's OnOK runs after the click has been handled, through its OnMessage.
    QObject::connect(m_list, &QTableView::doubleClicked, this,
                     [this](const QModelIndex&) { ::PostMessage(m_owner->GetSafeHwnd(), UM_OPENFILE_ACCEPT, 0, 0); });
    for (QWidget* control : {static_cast<QWidget*>(m_path), static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_browse)})
        control->installEventFilter(this);

    // The count is set after loading, so the table shows the loaded files.
    m_recent = recent_local_files::Load();
    m_model->SetItemCount(int(m_recent.size()));
    TranslateDialog(int(kTemplateId), this);
}

QStringList CLocalFilePage::ClipFilePatterns()
{
    return {QStringLiteral("*.zb3"), QStringLiteral("*@*.exe")};
}

QString CLocalFilePage::FileFilter()
{
    // The result reads "ZB3/EXE (.zb3;.exe) (*.zb3 *@*.exe);;" and then the all-files text with
    // (*).
    return QStringLiteral("ZB3/EXE (.zb3;.exe) (%1);;%2 (*)").arg(ClipFilePatterns().join(QLatin1Char(' ')),
                                                                  LoadLangString(kStrAllFiles));
}

void CLocalFilePage::OnBrowse()
{
    const QString chosen = CPrompt::ChooseOpenFile(this, QString(), m_path->text(), FileFilter());
    // A cancelled chooser returns an empty name, and the typed path stays.
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

QString CLocalFilePage::GetLocalFilePath()
{
    const QString path = m_path->text();
    if (!path.isEmpty()) {
        recent_local_files::Record(m_recent, path);
        m_model->SetItemCount(int(m_recent.size()));
    }
    return path;
}

void CLocalFilePage::SetPath(const QString& path)
{
    m_path->setText(path);
}

QString CLocalFilePage::Path() const
{
    return m_path->text();
}

bool CLocalFilePage::eventFilter(QObject* watched, QEvent* event)
{
    // Keys the dialog takes are consumed; the rest go on to the control.
    if (PassKeyToDialog(event, m_owner))
        return true;
    return QWidget::eventFilter(watched, event);
}

void CLocalFilePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int buttonWidth = m_browse->width();
    const int editHeight = m_path->height();
    // For a width of 600 the button sits at x 565, the edit spans 5 to 556 and the list starts at
    // y 33 (5 + 24 + 4); std::max keeps every size at least 1.
    m_browse->move(w - 5 - buttonWidth, 5);
    m_path->setGeometry(5, 5, std::max(w - 5 - buttonWidth - 4 - 5, 1), editHeight);
    m_list->setGeometry(5, 5 + editHeight + 4, std::max(w - 10, 1), std::max(h - (5 + editHeight + 4) - 5, 1));
}
