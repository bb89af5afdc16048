// The record every node of the database trees carries as its item data: the
// setup trees of the client setup and the two navigation trees of the main
// window (DVR tree and favourite tree), with the kind words and node states
// they use.
//
// Ownership: the pane that builds a tree allocates each record with new and
// hands it to its item; the tree control deletes it when the item is deleted
// (CDvrTreeCtrl for the navigation trees). Nobody else frees a record, so a
// pane that moves a node gives the new item a copy.
#pragma once

#include "platform/WinTypes.h"

class CAppDvrSession;

// The kind word. The navigation trees test the DVR, favourite and camera
// values as bits and keep the node's state in the low byte.
enum TreeNodeKind : DWORD {
    NODE_DVR_ROOT = 0xFFFFFFFF,       // the DVR root (setup trees)
    NODE_GROUP = 0x4FFFFFFF,          // a DVR group (setup trees; a navigation group has no record)
    NODE_DVR = 0x10000000,            // a DVR
    NODE_FAVORITE = 0x20000000,       // a favourite (also a map link under a favourite)
    NODE_CAMERA = 0x40000000,         // a camera or a favourite's camera slot
    NODE_FAVORITE_ROOT = 0x7FFFFFFF,  // the favourite root
    NODE_ROTATION_ROOT = 0xF8000000,  // the rotation root
    NODE_ROTATION = 0x88000000,       // a rotation
    NODE_USER_ROOT = 0x1FFFFFFF,      // the user root
    NODE_USER = 0x80000000,           // a user
};

// The state byte of a navigation tree node (low byte of the kind word).
constexpr DWORD kNodeStateMask = 0x000000FF;

// State bits of a DVR node.
enum DvrNodeState : DWORD {
    DVR_STATE_LOGGED_IN = 0x01,
    DVR_STATE_LOG_DOWNLOAD = 0x02,  // a DVR log download runs
    DVR_STATE_FAILED = 0x04,        // the connection failed or was lost
    DVR_STATE_RECORDING = 0x10,     // at least one camera records
};

// State bits of a camera node.
enum CameraNodeState : DWORD {
    CAMERA_STATE_VIDEO = 0x01,
    CAMERA_STATE_MOTION = 0x02,
    CAMERA_STATE_RECORDING = 0x04,
    CAMERA_STATE_INSTALLED = 0x08,
    CAMERA_STATE_NOT_AVAILABLE = 0x10,  // not both installed and permitted for this user
};

struct TreeItemData {
    LONG index = -1;     // DVR_TABLE INDEX (ROTATION_TABLE / USER_TABLE INDEX in setup trees); -1 none
    LONG favIndex = -1;  // FAVORITE_TABLE INDEX; -1 none
    LONG camera = -1;    // camera channel: 0-based in the DVR tree, CAM_ID in the favourite tree; -1 none
    LONG order = 0;      // the camera's position, a pane slot, or a dwell time in seconds
    CAppDvrSession* object = nullptr;  // the DVR's session for DVR and camera nodes of the navigation trees
    DWORD kind = 0;      // TreeNodeKind, with the state byte in the navigation trees

    // As the navigation trees read the kind word (the setup trees' root and
    // group words have these bits set too).
    DWORD State() const { return kind & kNodeStateMask; }
    bool IsDvr() const { return (kind & NODE_DVR) != 0; }
    bool IsFavorite() const { return (kind & NODE_FAVORITE) != 0; }
    bool IsCamera() const { return (kind & NODE_CAMERA) != 0; }
};
