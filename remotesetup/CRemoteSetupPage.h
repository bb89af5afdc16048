// What every remote-setup page shares. A page is made with its default
// constructor and shown by the main view as a child over the video panes
// (RemoteSetupPageRect); it reads and edits the view's configuration block
// and reloads its controls when the view posts UM_CONFIG_BLOCK_CHANGED.
// When it goes (closed, or deleted with its parent) it lets its tab button
// up, sets the view's page index to -1 and clears the view's open-page
// pointer, unless another page has taken its place meanwhile; it deletes
// itself once closed.
//
// A file chooser a page opens has the page as its parent (ChooseOpenFile,
// ChooseSaveFile), so that leaving the DVR cancels it with the page.
//
// A page's own controls come with the page's subclass; until then a page
// shows only its title.
#pragma once

#include "lang/ControlIds.h"
#include "platform/CMessageTarget.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

struct DvrConfigBlock;
struct DvrInfoRecord;

class CRemoteSetupPage : public QWidget, public CMessageTarget {
public:
    // pageIndex 0-7 (the tab order of the view), templateId the page's
    // dialog template.
    CRemoteSetupPage(int pageIndex, int templateId);
    ~CRemoteSetupPage() override;

    int PageIndex() const { return m_pageIndex; }
    int TemplateId() const { return m_templateId; }
    // The view's tab button of the page: 3310 + index, 3319 for the Log Viewer.
    UINT TabButtonId() const;
    static UINT TabButtonId(int pageIndex);
    // How often the controls were loaded from the configuration block.
    int ReloadCount() const { return m_reloadCount; }

protected:
    // The view's configuration block, null without a view.
    static DvrConfigBlock* ConfigBlock();
    // The information record of the view's setup session, null without one.
    static const DvrInfoRecord* SetupDvrInfo();
    // The block's video standard flag (status byte 10): true for NTSC.
    static bool NtscBlock();
    // UM_PAGE_FILL (posted once after creation): the texts are translated
    // and the controls filled from the block.
    virtual void OnPageFill();
    // UM_CONFIG_BLOCK_CHANGED: the controls are loaded from the block again.
    virtual void OnConfigBlockChanged();

    // A page control at its fixed pixel rectangle with the page's font; id 0
    // gives it no control id.
    template <typename Widget>
    static Widget* PlaceControl(Widget* control, int id, const QRect& rect, const QFont& font)
    {
        if (id)
            SetControlId(control, id);
        control->setGeometry(rect);
        control->setFont(font);
        return control;
    }

    QString ChooseOpenFile(const QString& caption, const QString& folder, const QString& filter);
    QString ChooseSaveFile(const QString& caption, const QString& folder, const QString& filter);

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Enter and Escape are swallowed: neither closes anything.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The view's bookkeeping of a page that goes; once.
    void OnDestroyPage();

    const int m_pageIndex;
    const int m_templateId;
    int m_reloadCount = 0;
    bool m_gone = false;
};
