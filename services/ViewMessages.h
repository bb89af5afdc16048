// Messages of the main view that other windows post or send to it.
#pragma once

#include "platform/WinTypes.h"

// wParam 1 enables the PTZ function buttons, 0 disables them (the pad is
// disabled in both cases).
constexpr UINT UM_PTZ_CONTROLS = WM_USER + 104;

// ---- Sessions, tree panel and live targets
// To a session: connect (wParam 0 or the connection test's 0x0FFFFFFF,
// lParam 1 for the connect of the login sequence).
constexpr UINT UM_SESSION_CONNECT = WM_USER + 100;
// From a session to its owner: wParam the session id, bit 31 set when
// logged in; lParam 0 or the failure code.
constexpr UINT UM_SESSION_RESULT = WM_USER + 100;
// To the view: a tree node was chosen (wParam the node's TreeItemData,
// lParam the code of OpenLiveTarget).
constexpr UINT UM_VIEW_SELECT_NODE = WM_USER + 103;
// The recorded-file list is ready (wParam DVR index, lParam file count).
constexpr UINT UM_RECORD_LIST_READY = WM_USER + 200;
// To a session: the log download ended (wParam 1 complete, lParam kind);
// the log import ended.
constexpr UINT UM_LOG_DOWNLOAD_DONE = WM_USER + 201;
constexpr UINT UM_LOG_IMPORT_DONE = WM_USER + 202;
// To the view: segment-save and signature progress (wParam kind, lParam value).
constexpr UINT UM_BACKUP_STATUS = WM_USER + 212;
// To the tree panel (sent): an event text of a DVR (wParam session id,
// lParam the text, valid during the call).
constexpr UINT UM_DVR_EVENT = WM_USER + 213;
// To the event receiver (posted): write the waiting event rows (wParam 1:
// first compact the event file, after the daily compaction).
constexpr UINT UM_FLUSH_EVENTS = WM_USER + 213;
// From the event receiver to the view's open page: new event rows were stored.
constexpr UINT UM_EVENTS_STORED = WM_USER + 213;
// To a log page: a DVR log page (wParam page number << 16 | page count,
// lParam the paging state).
constexpr UINT UM_LOG_RECORDS = WM_USER + 235;
// To a session: a log page for its downloader (wParam 200, lParam the
// session's window), or the end notice (both 0).
constexpr UINT UM_LOG_DOWNLOAD_PAGE = WM_USER + 237;
// To the view from the playback session: position in seconds and the end
// of the slider selection (or 0); a newly opened file's channel masks, or
// two zeros at the end of playback.
constexpr UINT UM_PLAYBACK_POSITION = WM_USER + 240;
constexpr UINT UM_PLAYBACK_STOPPED = WM_USER + 241;
// To the view from a monitor window: close me (wParam the window's kind).
constexpr UINT UM_MONITOR_CLOSED = WM_USER + 252;
// To the tree panel: a DVR's connection was lost (wParam session id).
constexpr UINT UM_DVR_CONNECTION_LOST = WM_USER + 254;
// To the view (posted to itself): restore or re-apply the split level (wParam the action).
constexpr UINT UM_RESTORE_SPLIT = WM_USER + 260;
// UM_RESTORE_SPLIT's action that shows the Live View layout kept when the
// view left Live View, with live video playing.
constexpr WPARAM kRestoreLiveLayout = 4;
// To the view from the E-Map page: show these cameras (wParam the pane
// mask, lParam the target: 0 or 32823 the view, 100-102 a rotation monitor).
constexpr UINT UM_SHOW_CAMERAS = WM_USER + 261;
// To a session: ask the DVR again for its information and status.
constexpr UINT UM_SESSION_REFRESH = WM_USER + 263;
// To the tree panel: a DVR's status or information changed (wParam session
// id, lParam DVR index).
constexpr UINT UM_DVR_STATUS_CHANGED = WM_USER + 263;
// To the view: show one camera (wParam the camera bit).
constexpr UINT UM_SHOW_SINGLE_CAMERA = WM_USER + 266;
// To the view: the user mode (lParam 0 close, 1 open and restore, 2 save).
constexpr UINT UM_SAVE_USER_MODE = WM_USER + 267;
// To the view: play the file a session put into the recorded-file path.
constexpr UINT UM_PLAY_RECORDED_FILE = WM_USER + 268;
// To the view: the monitors of the desktop changed (posted by the view's
// watch on the screens).
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
