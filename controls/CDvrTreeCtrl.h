// The tree of the two navigation panes (DVR tree and favourite tree): DVR,
// favourite and camera nodes on a dark blue background with images chosen by
// the node's kind and state, two state icons (motion, recording) before each
// camera's name, and the node the main view shows drawn in orange.
//
// Every item carries a TreeItemData record or none (a group). The control
// owns the records: SetNodeImage hands a record to an item, and the record is
// freed when its item is deleted (also when the control is destroyed). Panes
// never free records; a pane that moves a node gives the new item a copy.
//
// The image list holds the normal images in its first half and the variants
// drawn for a selected item in its second half (DVR tree: 30 images of 20 x 20
// from bitmap 3403; favourite tree: 24 from bitmap 3404).
//
// A left click selects the item under the pointer; a double click sends
// NM_DBLCLK to the pane and never expands or collapses.
#pragma once

#include "controls/CTreeCtrl.h"
#include "controls/TreeItemData.h"

#include "platform/CImageList.h"

#include <functional>
#include <memory>

class CDvrTreeCtrl : public CTreeCtrl {
public:
    // Colours (COLORREF, red in the low byte).
    static constexpr COLORREF kTextColor = 0xE6E6E6;        // the pane gives it to the tree
    static constexpr COLORREF kBackColor = 0x623811;        // background, image mask, fill behind texts
    static constexpr COLORREF kHighlightFill = 0x320000;    // behind a selected item's text
    static constexpr COLORREF kSelectedText = 0xFFFF7D;
    static constexpr COLORREF kNormalText = 0xFFD2B4;
    static constexpr COLORREF kShownNodeText = 0x42A8FF;    // the node the main view shows

    // Image indexes of the first half of the list.
    enum NodeImage : int {
        IMAGE_DVR_OFFLINE = 0,
        IMAGE_DVR_LOG_DOWNLOAD = 1,
        IMAGE_DVR_ONLINE = 2,
        IMAGE_DVR_FAILED = 3,
        IMAGE_CAMERA_VIDEO = 4,
        IMAGE_CAMERA_NO_VIDEO = 5,
        IMAGE_MOTION = 6,
        IMAGE_NO_MOTION = 7,
        IMAGE_RECORDING = 8,
        IMAGE_NOT_RECORDING = 9,
        IMAGE_GROUP = 12,
        IMAGE_DVR_RECORDING = 13,
        IMAGE_DVR_RECORDING_LOG_DOWNLOAD = 14,
        IMAGE_FAVORITE = 0,
        IMAGE_FAVORITE_WITH_MAP = 2,
    };

    // The panel's selected node: the node the main view currently shows.
    using ShownNodeSource = std::function<const TreeItemData*()>;

    CDvrTreeCtrl();
    ~CDvrTreeCtrl() override;

    // Set by the pane after creation: how the control reads the tree panel's
    // selected node.
    void SetOwner(ShownNodeSource source) { m_shownNode = std::move(source); }

    // Keeps the list (the previous one is deleted), sets the selected-variant
    // offset to half its image count and gives it to the tree.
    void SetImageList(std::unique_ptr<CImageList> list, int kind);
    CImageList* GetImageList() const { return m_imageList.get(); }
    int GetSelectedOffset() const { return m_selectedOffset; }

    COLORREF GetTreeTextColor() const { return m_textColour; }
    COLORREF GetTreeBackColor() const { return m_backColour; }

    // Hands record (or null for a group) to the item as its item data and
    // sets the item's image and selected image from the record's kind and
    // state. A different record the item held before is freed. For a record
    // of another kind only the item data changes.
    void SetNodeImage(HTREEITEM item, TreeItemData* record);
    TreeItemData* GetNodeRecord(HTREEITEM item) const;
    // The image (first half) for a record, -1 for a kind that keeps its image.
    static int NodeImageOf(const TreeItemData* record);

protected:
    // The custom-draw notification of the tree.
    virtual LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw);

    bool OnNotifyReflect(NotifyHeader& header, LRESULT& result) override;
    void OnLButtonDblClk(QPoint point) override;

private:
    void DrawItemText(NMTVCUSTOMDRAW* draw);

    ShownNodeSource m_shownNode;
    std::unique_ptr<CImageList> m_imageList;
    int m_selectedOffset = 0;
    COLORREF m_textColour = kTextColor;
    COLORREF m_backColour = kBackColor;
};
