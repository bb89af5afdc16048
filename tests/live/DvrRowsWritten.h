// Tests write DVR_TABLE of the main file directly, where the program's only
// writers outside a setup (a login's MAC) keep the view's copy of the rows up
// to date themselves: after such a write the view reads the rows again, as
// after a setup's commit.
#pragma once

#include "services/MainViewState.h"
#include "services/ViewGlobals.h"

inline void DvrRowsWritten()
{
    if (GlobalViewState)
        GlobalViewState->m_dvrRows.Clear();
}
