/*
 * Cuts a strip into equal 32-bit cells and, while a key colour is set, keeps a matching list of
 * ARGB copies with that colour transparent. Create and SetKeyColor rebuild that list and
 * ClearKeyColor empties it, so Draw can index it like the cells.
 */
#include "platform/CImageList.h"

#include <QPainter>

namespace {
constexpr QRgb kColourBits = 0x00FFFFFF;
}  // namespace

bool CImageList::Create(const QImage& strip, int cellWidth)
{
    m_cells.clear();
    m_masked.clear();
    m_cellWidth = m_cellHeight = 0;
    if (strip.isNull() || cellWidth <= 0 || strip.width() < cellWidth)
        return false;
    const QImage picture = strip.convertToFormat(QImage::Format_RGB32);
    m_cellWidth = cellWidth;
    m_cellHeight = picture.height();
    // Only whole cells are kept: a 100-pixel strip with 30-pixel cells gives 3 cells and drops the
    // last 10 pixels.
    const int count = picture.width() / cellWidth;
    for (int i = 0; i < count; ++i)
        m_cells << picture.copy(i * cellWidth, 0, cellWidth, m_cellHeight);
    BuildMasked();
    return true;
}

bool CImageList::CreateFromCount(const QImage& strip, int cellCount)
{
    if (cellCount <= 0) {
        Create(QImage(), 0);
        return false;
    }
    // A 100-pixel strip with cellCount 3 gives 33-pixel cells. A strip narrower than cellCount
    // gives width 0, which Create rejects.
    return Create(strip, strip.width() / cellCount);
}

QImage CImageList::GetCell(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells[index] : QImage();
}

void CImageList::SetKeyColor(QRgb key)
{
    m_key = key;
    BuildMasked();
}

void CImageList::ClearKeyColor()
{
    m_key.reset();
    m_masked.clear();
}

void CImageList::BuildMasked()
{
    m_masked.clear();
    if (!m_key)
        return;
    const QRgb key = *m_key & kColourBits;
    for (const QImage& cell : m_cells) {
        QImage masked = cell.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < masked.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x) {
                // Only RGB is compared, because the alpha is masked out of both sides; a match
                // becomes 0, fully transparent.
                if ((line[x] & kColourBits) == key)
                    line[x] = 0;
            }
        }
        m_masked << masked;
    }
}

void CImageList::Draw(QPainter& painter, int index, QPoint position) const
{
    if (index < 0 || index >= m_cells.size())
        return;
    painter.drawImage(position, m_key ? m_masked[index] : m_cells[index]);
}
