// The "Option" page of the setup dialog (every user; a User may change only
// the date, time and snapshot rows): nineteen program options in one
// property list. Apply acts at once and outside the work copy: it writes the
// options into OPTION_TABLE of the work copy and of the main file, puts them
// into GlobalOptions and the language file, marks the automatic-login user in
// USER_TABLE of both files, switches the texts of the open windows when the
// language changed and binds the main view's joystick to the one chosen.
// The IMAGE column belongs to the Image Options page and is left alone.
// UI thread only.
#pragma once

#include "setup/CSetupPage.h"

#include "controls/CPropertyListCtrl.h"
#include "db/DbRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QPushButton;

class COptionPage : public CSetupPage {
public:
    static constexpr UINT kTemplateId = 5597;
    static constexpr UINT kListId = 4001;
    static constexpr UINT kApplyId = 4002;
    static constexpr UINT kDefaultId = 4003;

    enum Row : int {
        ROW_LANGUAGE = 0,
        ROW_AUTO_LOGIN,
        ROW_AUTO_EXIT,
        ROW_ABNORMAL_EXIT,
        ROW_DATE_FORMAT,
        ROW_TIME_FORMAT,
        ROW_SNAPSHOT,
        ROW_NAME_DVR,
        ROW_NAME_MAC,
        ROW_NAME_DATE,
        ROW_NAME_TIME,
        ROW_FILE_TYPE,
        ROW_FILE_NAME,
        ROW_OVERWRITE,
        ROW_SAVE_DIRECTORY,
        ROW_DIRECTX9,
        ROW_UPDATE_CHECK,
        ROW_SAVE_AAC,
        ROW_JOYSTICK,
        kRowCount
    };
    // Row flags of the Save Directory row: an edit box of at most 255
    // characters with a "..." button that chooses a folder.
    static constexpr DWORD kFolderFlags = 0x249 | (255u << 16);

    explicit COptionPage(QWidget* setupDialog);
    ~COptionPage() override;

    // The moment the date and time rows show, and the one of the file-name
    // preview.
    static QDateTime SampleMoment();
    static QDateTime FileNameMoment();
    // The file name a CAPTURE byte gives for the sample DVR "DVR", MAC
    // "ABCDEF" and the file-name moment.
    static QString FileNamePreview(BYTE capture);
    // The folder the Save Directory row shows for an empty CAPTURE_DIR.
    static QString DefaultSnapshotFolder();
    // The folder of the language files.
    static QString LanguageFolder();

    // The choices of a row, in order (empty for rows without a drop-down).
    QStringList Choices(int row);
    // The list's editor stored a new text in a row's value cell.
    void OnItemChanged(int row);
    void OnApply();
    void OnDefault();

    CPropertyListCtrl& List() { return m_list; }
    const OptionRecord& Applied() const { return m_applied; }
    const OptionRecord& Edited() const { return m_edited; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* DefaultButton() const { return m_default; }
    bool IsManager() const;

protected:
    void OnTreeRefresh() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void FillItems();
    void ShowRow(int row);
    QString ValueText(int row) const;
    DWORD RowFlags(int row) const;
    QString AutoLoginUserText() const;
    // Row 14: an existing folder becomes CAPTURE_DIR (with a closing
    // separator); anything else is refused with a message.
    void CheckFolder();
    // False when a changed mark could not be written.
    bool WriteAutoLoginMarks(bool workCopy);

    OptionRecord m_applied{};
    OptionRecord m_edited{};
    CPropertyListCtrl m_list;
    QPushButton* m_apply = nullptr;
    QPushButton* m_default = nullptr;
    QStringList m_joysticks;
    QString m_chosenJoystick;
};
