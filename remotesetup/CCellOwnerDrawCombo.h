// A cell choice editor with an item limit: items above the limit are drawn
// disabled, and choosing one of them chooses the limit item instead (the
// record grid uses it to offer only the speeds a camera's budget allows).
// Otherwise as CCellCombo.
#pragma once

#include "remotesetup/CCellCombo.h"

class CCellOwnerDrawCombo : public CCellCombo {
public:
    explicit CCellOwnerDrawCombo(QWidget* parent = nullptr);

    // The highest item index that may be chosen (100 at first).
    void SetLimit(int index) { m_limit = index; }
    int GetLimit() const { return m_limit; }

    // Draws item (-1: the closed face) into rect: disabled items greyed,
    // the selected one in the selection colours, text 2 pixels in (1 in the
    // face) after an opaque fill, a focus frame round the selected item.
    void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected);

protected:
    void OnSelChange() override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_limit = 100;
};
