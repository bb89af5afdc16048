// The "User-Favorite Assignment" page: favourites are dragged from the
// favourite tree onto a user; the user's USERFAV_<INDEX> table in the work
// copy lists the favourites of the user's favourite tree after login.
#pragma once

#include "setup/CUserAssignPage.h"

class CUserFavoritePage : public CUserAssignPage {
public:
    static constexpr UINT kTemplateId = 4305;

    explicit CUserFavoritePage(QWidget* setupDialog);
    ~CUserFavoritePage() override;

    // True when a row was added.
    static bool AssignFavorite(int userIndex, int favoriteIndex);
    // Deletes the user's row of the favourite; -1 deletes every row.
    static void UnassignFavorite(int userIndex, int favoriteIndex);
    void DeleteAssignment(HTREEITEM node) override;

protected:
    bool IsDraggable(DWORD kind) const override;
    void Drop(HTREEITEM sourceNode, HTREEITEM target) override;
    bool HasMenu(DWORD kind) const override;
};
