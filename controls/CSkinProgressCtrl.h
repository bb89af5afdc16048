// A flat progress bar with its percentage written in inverse colours: over
// the bar in the background colour, over the background in the bar colour.
#pragma once

#include "platform/CMessageTarget.h"

#include <QString>
#include <QWidget>

class CSkinProgressCtrl : public QWidget, public CMessageTarget {
public:
    CSkinProgressCtrl();
    ~CSkinProgressCtrl() override;

    BOOL Create(const QRect& rect, QWidget* parent, UINT id);

    // Stores the value and its text ("50%") when it differs from the stored
    // one; the text stays empty until the first change from 0.
    void SetPercent(int percent);
    int GetPercent() const { return m_percent; }
    QString GetText() const { return m_text; }
    // Active: blue on white; inactive (also at construction): grey on silver.
    void SetActive(bool active);
    COLORREF GetBarColor() const { return m_bar; }
    COLORREF GetBackColor() const { return m_back; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_bar;
    COLORREF m_back;
    int m_percent = 0;
    QString m_text;
};
