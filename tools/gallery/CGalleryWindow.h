// A window that shows every skinned control in each of its states. It is the
// owner of its controls and lists the last messages they sent it.
#pragma once

#include "controls/CBalloonTip.h"

#include "platform/CMessageTarget.h"

#include <QLabel>
#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class CGalleryWindow : public QWidget, public CMessageTarget {
public:
    CGalleryWindow();
    ~CGalleryWindow() override;

    // Opens the balloon tip over the given control now (for pictures).
    void ShowSampleTip();
    CBalloonTip& Tip() { return m_tip; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Caption(const QString& text, int x, int y, int width = 300);
    template <class T> T* Keep(std::unique_ptr<T> control);

    CBalloonTip m_tip;
    QLabel* m_log = nullptr;
    QStringList m_lines;
    std::vector<std::unique_ptr<QWidget>> m_controls;
    QWidget* m_tipControl = nullptr;
};
