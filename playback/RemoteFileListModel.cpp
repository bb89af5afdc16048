/*
 * Exposes the dialog's entry array as a three-column table of date and times, disk, and size. The
 * texts come from FileTexts and from the dialog's DiskName and DiskImage, computed at each view
 * request; the dialog and the image list are borrowed. SetItemCount must follow any change to the
 * dialog's array, because the row count is not read from it.
 */
#include "playback/RemoteFileListModel.h"

#include "playback/COpenFileDialog.h"
#include "playback/FileTexts.h"

#include "lang/LanguageFile.h"
#include "platform/CImageList.h"

#include <QPixmap>

namespace {

constexpr UINT kStrDateTime = 61227;
constexpr UINT kStrHdd = 61372;
constexpr UINT kStrSize = 61228;

}  // namespace

RemoteFileListModel::RemoteFileListModel(const COpenFileDialog* dialog, const CImageList* images, QObject* parent)
    : QAbstractTableModel(parent), m_dialog(dialog), m_images(images)
{
}

void RemoteFileListModel::SetItemCount(int count)
{
    beginResetModel();
    m_count = count;
    endResetModel();
}

int RemoteFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int RemoteFileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant RemoteFileListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // Rows past the dialog's current array stay empty even when the count set earlier is larger.
    if (!index.isValid() || row < 0 || row >= m_count || row >= int(m_dialog->m_entries.size()))
        return {};
    const FileEntry& entry = m_dialog->m_entries[std::size_t(row)];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return FormatRemoteFileDateTime(entry);
        case 1: return m_dialog->DiskName(entry.diskNumber);
        case 2: return FormatFileSize(entry.size);
        default: return {};
        }
    }
    // The disk picture appears only in column 0, and only when an image list was given.
    if (role == Qt::DecorationRole && index.column() == 0 && m_images)
        return QPixmap::fromImage(m_images->GetCell(m_dialog->DiskImage(entry.diskNumber)));
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RemoteFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return LoadLangString(kStrDateTime);
    case 1: return LoadLangString(kStrHdd);
    case 2: return LoadLangString(kStrSize);
    default: return {};
    }
}
