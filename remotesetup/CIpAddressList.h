// The alarm-server list of the System Setup page: five rows of IPv4
// addresses (alarm server 1 at system-part offset 28, servers 2-5 at 628,
// 632, 636, 640), kept packed at the top. A click opens the address editor
// over a row (the first address always goes to row 0); a committed address
// replaces the row's or fills the first empty row, an address already in the
// list changes nothing, and a cleared address removes the row and moves the
// later ones up. With the system part locked no editor opens.
#pragma once

#include "remotesetup/IpAddressSlots.h"

#include "platform/CMessageTarget.h"

#include <QWidget>

class CCellIpEditor;
struct DvrConfigBlock;

class CIpAddressList : public QWidget, public CMessageTarget {
public:
    static constexpr int kRows = 5;
    static constexpr int kRowHeight = 16;

    explicit CIpAddressList(QWidget* parent = nullptr);
    ~CIpAddressList() override;

    // Places the list and makes its hidden address editor.
    void Setup(const QRect& rect, const QFont& font);
    // The block edited (null: nothing to show) and whether it may be edited.
    void SetBlock(DvrConfigBlock* block) { m_block = block; }
    void SetLocked(bool locked) { m_locked = locked; }
    // Packs the addresses to the top (in the block) and shows them.
    void Refill();
    void DestroyEditor();

    DWORD Address(int row) const;
    int CurrentRow() const { return m_currentRow; }
    int SelectedRow() const { return m_selectedRow; }
    CCellIpEditor* Editor() const { return m_editor; }
    // As a left click at a point of the list; returns the editor when it opened.
    CCellIpEditor* ClickAt(QPoint point);
    // The rectangle of octet k (0 the first, drawn leftmost).
    QRect OctetRect(int row, int octet) const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    IpAddressFields Fields() const;
    void OnAddressCommitted(DWORD address);

    DvrConfigBlock* m_block = nullptr;
    bool m_locked = false;
    CCellIpEditor* m_editor = nullptr;
    int m_currentRow = -1;
    int m_selectedRow = -1;
};
