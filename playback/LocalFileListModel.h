// The Local File tab's list of recent files as a virtual list: file name,
// size and folder, made when the view asks for them.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class LocalFileListModel : public QAbstractTableModel {
public:
    LocalFileListModel(const QStringList* paths, QObject* parent);

    void SetItemCount(int count);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QStringList* m_paths;
    int m_count = 0;
};
