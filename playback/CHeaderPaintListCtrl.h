// The Event Search tab's list: a virtual list (it holds no rows; it asks its
// owner for every cell) that paints a hint into itself while it has no rows,
// "There are no items to show / or Wait until complete processing.",
// centred and word-wrapped in black on white, 10 pixels below the header.
#pragma once

#include "platform/WinTypes.h"

#include <QImage>
#include <QTableView>

#include <functional>

class CHeaderPaintListModel;

class CHeaderPaintListCtrl : public QTableView {
public:
    // Row, column -> the cell's text; row -> whether column 0 shows the icon.
    using TextSource = std::function<QString(int row, int column)>;
    using IconSource = std::function<bool(int row)>;

    explicit CHeaderPaintListCtrl(QWidget* parent = nullptr);
    ~CHeaderPaintListCtrl() override;

    void InsertColumn(int column, const QString& heading, int width);
    void SetSources(TextSource text, IconSource icon);
    // The 16 by 16 picture column 0 shows for rows with an icon.
    void SetIcon(const QImage& icon);
    // The number of rows; every row is asked for again.
    void SetItemCount(int count);
    int ItemCount() const;
    int SelectedRow() const;
    void SelectRow(int row);

    static QString HintText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CHeaderPaintListModel* m_model;
};
