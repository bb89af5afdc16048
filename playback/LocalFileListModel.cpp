/*
 * Presents the recent local file paths as a three-column table model of name, size and folder. The
 * path list is borrowed, not owned, and the row count is set separately through SetItemCount, so
 * each lookup is checked against both. Sizes are read from disk each time the view asks for the
 * size column.
 */
#include "playback/LocalFileListModel.h"

#include "playback/FileTexts.h"

#include "lang/LanguageFile.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

constexpr UINT kStrFileName = 61243;
constexpr UINT kStrSize = 61244;
constexpr UINT kStrFolder = 61245;

// The file's length by opening it and seeking to its end; 0 when it cannot
// be opened or is not a regular file.
DWORD FileLength(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return 0;
    const qint64 size = file.size();
    // Lengths past the DWORD range are clamped to its largest value instead of wrapping.
    return size > qint64(std::numeric_limits<DWORD>::max()) ? std::numeric_limits<DWORD>::max() : DWORD(size);
}

}  // namespace

LocalFileListModel::LocalFileListModel(const QStringList* paths, QObject* parent)
    : QAbstractTableModel(parent), m_paths(paths)
{
}

void LocalFileListModel::SetItemCount(int count)
{
    beginResetModel();
    // The reset makes attached views drop their cached rows and ask again.
    m_count = count;
    endResetModel();
}

int LocalFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int LocalFileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant LocalFileListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // The row must lie inside both m_count and the borrowed list, which can be shorter than the
    // count last set.
    if (!index.isValid() || row < 0 || row >= m_count || row >= m_paths->size())
        return {};
    const QString& path = (*m_paths)[row];
    if (role == Qt::DisplayRole) {
        const QFileInfo info(path);
        switch (index.column()) {
        case 0: return info.fileName();
        // The file is opened on every request, so the shown size follows the file's current
        // length.
        case 1: return FormatFileSize(FileLength(path));
        // The folder part of the path, as QFileInfo splits it.
        case 2: return info.path();
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LocalFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return LoadLangString(kStrFileName);
    case 1: return LoadLangString(kStrSize);
    case 2: return LoadLangString(kStrFolder);
    default: return {};
    }
}
