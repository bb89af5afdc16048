// The Remote File tab's flat list as a virtual list: the rows are the
// dialog's entries, their texts made when the view asks for them.
#pragma once

#include <QAbstractTableModel>

class COpenFileDialog;
class CImageList;

class RemoteFileListModel : public QAbstractTableModel {
public:
    RemoteFileListModel(const COpenFileDialog* dialog, const CImageList* images, QObject* parent);

    // The item count of the list (the size of the dialog's array).
    void SetItemCount(int count);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const COpenFileDialog* m_dialog;
    const CImageList* m_images;
    int m_count = 0;
};
