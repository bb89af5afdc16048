// A bitmap strip cut into equal cells, drawn by index, optionally with a key
// colour that is left out (transparent) when drawing.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>

#include <optional>

class QPainter;

class CImageList {
public:
    // Cells of cellWidth pixels across the strip, full strip height; a rest
    // narrower than a cell is left out. False (empty list) for a null strip or
    // a strip narrower than one cell.
    bool Create(const QImage& strip, int cellWidth);
    // The strip cut into cellCount equal cells.
    bool CreateFromCount(const QImage& strip, int cellCount);

    int GetImageCount() const { return static_cast<int>(m_cells.size()); }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    // The cell as a 32-bit picture; null outside the range.
    QImage GetCell(int index) const;

    // Pixels of this colour are not drawn (the alpha byte is ignored).
    void SetKeyColor(QRgb key);
    void ClearKeyColor();
    std::optional<QRgb> KeyColor() const { return m_key; }

    // Draws the cell with its top-left corner at position; nothing outside
    // the range.
    void Draw(QPainter& painter, int index, QPoint position) const;

private:
    void BuildMasked();

    QList<QImage> m_cells;
    QList<QImage> m_masked;  // ARGB copies with the key colour transparent
    std::optional<QRgb> m_key;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
};
