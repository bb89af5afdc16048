/*
 * Holds the view's process-wide state: the global view pointer, a 16-byte option block read as
 * PictureOptions, and three session lists.
 */
#include "live/ViewGlobals.h"

CKUVView* GlobalView = nullptr;

alignas(4) BYTE ImageOptions[16] = {};

const PictureOptions* AppPictureOptions()
{
    return reinterpret_cast<const PictureOptions*>(ImageOptions);
}

TargetSessionList TargetSessionLists[3];
PendingEventPlayback PendingEventPlay;

void ClearTargetSessionLists()
{
    for (TargetSessionList& list : TargetSessionLists)
        list = TargetSessionList{};
}
