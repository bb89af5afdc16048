/*
 * Clears every pane position and distinct-session slot that names the departing session, compared
 * through its base-class pointer; sessionCount and masks stay as they were.
 */
#include "services/FavoriteLayout.h"

#include "services/CAppDvrSession.h"

void FavoriteLayout::Forget(const CDvrSession* session)
{
    for (CAppDvrSession*& shown : sessions)
        if (static_cast<const CDvrSession*>(shown) == session)
            shown = nullptr;
    for (CAppDvrSession*& distinct : distinctSessions)
        if (static_cast<const CDvrSession*>(distinct) == session)
            distinct = nullptr;
}
