// A clickable number cell of the Display Setup page: in camera mode a camera
// number of a split cell (0 shows "N/A"), in dwell mode a group's dwell time
// in seconds. A left click lowers the number by one, a right click raises it;
// digits typed while the mouse rests on it set it afresh. The number wraps:
// below 0 it becomes the maximum, above the maximum 0. When the mouse leaves,
// the cell tells its parent the number it shows: UM_SETTING_CHANGED (sent),
// wParam the cell id, lParam the number. UI thread only.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <QWidget>

class CDwellStatic : public QWidget {
public:
    enum Mode { kDwellMode = 0, kCameraMode = 1 };
    static constexpr int kDwellCell = 16;

    explicit CDwellStatic(QWidget* parent = nullptr);

    // The id of a cell: group x 65536 + cell index (kDwellCell for the dwell cell).
    static DWORD CellId(int group, int cell) { return DWORD(group) * 65536u + DWORD(cell); }

    void SetValue(DWORD id, int value, int maximum, Mode mode);

    DWORD Id() const { return m_id; }
    int Value() const { return m_value; }
    int Maximum() const { return m_maximum; }
    Mode CellMode() const { return m_mode; }
    const QString& Text() const { return m_text; }
    bool Pressed() const { return m_tracking; }
    // The number the text shows (after " : " in dwell mode; "N/A" reads 0).
    int ShownNumber() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Wraps the value into 0..maximum and makes the text.
    void UpdateText();

    DWORD m_id = 0;
    int m_value = 0;
    int m_maximum = 0;
    Mode m_mode = kCameraMode;
    bool m_tracking = false;
    QString m_text;
};
