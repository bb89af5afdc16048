// The 15 user accounts of the DVR on the System Setup page: name, password
// (masked), local and network rights as icons, time limit, search cameras
// and view cameras. A click on a cell opens its editor over the cell and the
// committed value goes into the configuration block at once. Naming a free
// row makes a new user (all hours, every camera of the model; the password
// stays empty until one is given); emptying a name frees the row. Row 0, the
// DVR's first account, takes only a new password. With the system part
// locked no editor opens.
#pragma once

#include "remotesetup/CSetupGrid.h"

#include "platform/CImageList.h"

class CCellEdit;
class CIconMaskCombo;
class CRangeEdit;
struct DvrSystemConfig;

class CUserAuthorityGrid : public CSetupGrid {
public:
    static constexpr int kUsers = 15;
    enum Column { kIdColumn, kNameColumn, kPasswordColumn, kLocalColumn, kNetworkColumn, kTimeColumn,
                  kSearchColumn, kViewColumn, kColumnCount };

    explicit CUserAuthorityGrid(QWidget* parent = nullptr);

    // Editors, icon lists, columns and the 15 rows ("00"-"14").
    void Setup();
    // Captions and icon names of the current label form, then every row.
    void Relabel() { Retranslate(); }

    // The icons of a row's rights: local icons 0-7 = rights bits 0-7,
    // network icons 0-6 = rights bits 16-18, 20-23.
    DWORD LocalIcons(int row) const;
    DWORD NetworkIcons(int row) const;
    // Icons drawn in a rights cell of that width: those whose right end
    // stays 22 pixels inside.
    static int VisibleIcons(int cellWidth, int iconCount);

protected:
    std::span<const SetupGridColumn> Columns() const override;
    int CountItemRows() const override { return kUsers; }
    bool HasAllRow() const override { return false; }
    QString CellText(int row, int column) const override;
    void CreateEditors() override;
    void FillEditorChoices() override;
    bool PrepareEdit(int row, int column, QWidget* editor) override;
    bool CommitCell(int row, int column, WPARAM value, LPARAM extra) override;
    Qt::Alignment CellAlignment(int column) const override;

private:
    DvrSystemConfig* System() const;
    bool Locked() const;
    void DrawUserCell(QPainter& painter, const QRect& rect, int row, int column);
    void DrawIcons(QPainter& painter, const QRect& rect, const CImageList& icons, int count, DWORD mask);

    CCellEdit* m_nameEdit = nullptr;
    CCellEdit* m_passwordEdit = nullptr;
    CIconMaskCombo* m_localCombo = nullptr;
    CIconMaskCombo* m_networkCombo = nullptr;
    CRangeEdit* m_timeEdit = nullptr;
    CRangeEdit* m_searchEdit = nullptr;
    CRangeEdit* m_viewEdit = nullptr;
    CImageList m_localIcons;    // 8 off icons, then their 8 on icons
    CImageList m_networkIcons;  // 7 off icons, then their 7 on icons
    int m_cameraCount = 0;
    WORD m_cameraMask = 0;
};
