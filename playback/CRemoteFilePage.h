// The Remote File tab: the DVR's recorded files as a tree of recording days
// (children made when a day is first expanded) or as a flat virtual list.
// The fill selects the newest file of the last day that is not being
// recorded now. Enter and Escape go to the dialog.
#pragma once

#include "platform/CImageList.h"
#include "platform/CMessageTarget.h"

#include "controls/CTreeCtrl.h"

#include <QString>
#include <QWidget>

class COpenFileDialog;
class QPushButton;
class QTableView;
class RemoteFileListModel;
struct NotifyHeader;

class CRemoteFilePage : public QWidget, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 101;
    static constexpr UINT kTreeId = 1039;
    static constexpr UINT kListId = 1043;
    static constexpr int kDayImage = 9;

    CRemoteFilePage(COpenFileDialog* owner, QWidget* parent);
    ~CRemoteFilePage() override;

    // Rebuilds the tree from the dialog's entries and selects as described
    // above; shows the tree.
    void FillRemoteFileTree();
    // The name of the selected file (tree: a file item; list: the first
    // selected row); empty when none.
    QString GetSelectedRemoteFile() const;
    // The "Tree View" and "List View" buttons.
    void ShowTreeView(bool tree);
    bool IsTreeShown() const;

    CTreeCtrl& Tree() { return m_tree; }
    QTableView* List() const { return m_list; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTreeNotify(NotifyHeader& header);
    void FillDay(HTREEITEM day);

    COpenFileDialog* m_owner;
    CImageList m_images;
    CTreeCtrl m_tree;
    QTableView* m_list = nullptr;
    RemoteFileListModel* m_model = nullptr;
    QPushButton* m_treeButton = nullptr;
    QPushButton* m_listButton = nullptr;
    QPushButton* m_refreshButton = nullptr;
};
