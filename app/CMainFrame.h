// The main frame: a fixed 1024 x 768 frameless top-level window. The main
// view draws the whole skin inside it. Closing it while a user is logged in
// or locked asks for that user's password unless automatic exit is set.
#pragma once

#include "live/IMainFrameView.h"
#include "platform/CMessageTarget.h"

#include <QWidget>

class CKUVDoc;

class CMainFrame : public QWidget, public CMessageTarget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    explicit CMainFrame(CKUVDoc* document = nullptr);
    ~CMainFrame() override;

    CKUVDoc* GetDocument() const { return m_document; }
    void SetView(IMainFrameView* view) { m_view = view; }
    IMainFrameView* GetView() const { return m_view; }

    // The close rules; true when the frame may close.
    bool OnClose();
    // Closes for a stop request of the session or a terminal: the user is
    // logged out as at an automatic exit, without the password question.
    void CloseForStop();
    // True once the frame has closed (the user logged out).
    bool IsClosed() const { return m_closed; }

signals:
    // The frame has closed: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CKUVDoc* m_document;
    IMainFrameView* m_view = nullptr;
    bool m_stopping = false;
    bool m_closed = false;
};
