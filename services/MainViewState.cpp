/*
 * Linear searches of the view's session list, by DVR index or by session id, returning the first
 * match or null.
 */
#include "services/MainViewState.h"

#include "services/SessionEntry.h"

SessionEntry* MainViewState::FindSession(int dvrIndex)
{
    for (SessionEntry* entry : m_sessions)
        if (entry->dvrIndex == dvrIndex)
            return entry;
    return nullptr;
}

SessionEntry* MainViewState::FindSessionById(int id)
{
    for (SessionEntry* entry : m_sessions)
        if (entry->id == id)
            return entry;
    return nullptr;
}
