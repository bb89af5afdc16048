// The base of every setup page: a child window of the setup dialog, 620 by
// 560 pixels, created the first time its tree item is chosen and kept until
// the setup dialog closes or resets. A page brings itself up to date when it
// receives UM_TREE_REFRESH (its item was chosen again) and swallows Enter and
// Esc, so neither key closes the page or the setup dialog.
//
// A page without content of its own yet is this class itself: an empty page
// of its dialog template.
#pragma once

#include "platform/CMessageTarget.h"

#include <QWidget>

class QPushButton;

class CSetupPage : public QWidget, public CMessageTarget {
public:
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 560;

    // Creates the page as a child of the setup dialog, sized and translated
    // under its dialog template id; it stays hidden until the dialog shows it.
    CSetupPage(QWidget* setupDialog, UINT templateId);
    ~CSetupPage() override;

    UINT TemplateId() const { return m_templateId; }

protected:
    // Gives a control its id, the dialog font and its rectangle on the page.
    static void PlaceControl(QWidget* control, UINT id, const QRect& rect);
    // A push button of the page that Enter never presses.
    QPushButton* AddButton(const QString& text, UINT id, const QRect& rect);
    // UM_TREE_REFRESH: translates the page's texts again.
    virtual void OnTreeRefresh();
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    UINT m_templateId;
};
