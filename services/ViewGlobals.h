// Program-wide values of the live view: the one main view, as the layers
// under it reach it (its state and interfaces, services/MainViewState.h), the
// image options the panes render with, and the sessions each function mode
// targets.
#pragma once

#include "platform/WinTypes.h"

class MainViewState;
struct PictureOptions;

// Set by the view's constructor, cleared when it goes (the view's pointer to
// itself as the view is declared with it, in live/CKUVView.h).
extern MainViewState* GlobalViewState;

// The 16-byte image options (the rendering options of every pane): the
// user-interface thread's copy, cleared by the view's constructor and filled
// when the options are loaded. Change them through SetImageOptions only.
alignas(4) extern BYTE ImageOptions[16];
// Puts a block in force: ImageOptions takes it, and the block the render
// calls read (AppPictureOptions) is replaced by a new one as a whole, so a
// decoding thread that draws meanwhile sees either the old or the new block,
// never a mix. UI thread.
void SetImageOptions(const BYTE block[16]);
// The image options in force as the library's render calls take them (the
// two share one 16-byte layout). A block handed out stays valid for the
// process's life. Any thread.
const PictureOptions* AppPictureOptions();

// For each of the function modes 0-2 (Live View, Playback, Control): how
// many sessions the mode targets and their ids; every word -1 when cleared.
struct TargetSessionList {
    int count = -1;
    int ids[25] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
extern TargetSessionList TargetSessionLists[3];

// What the Event Information list's Play leaves for the view: the second
// within the hour to seek to and the bit of the event's camera, used when
// the DVR names the recorded file.
struct PendingEventPlayback {
    int seconds = 0;
    DWORD cameraMask = 0;
};
extern PendingEventPlayback PendingEventPlay;
void ClearTargetSessionLists();
