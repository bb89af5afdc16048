// The File Information panel: shown by the playback bar's File Information
// button in place of the video panes while a recording is open. Its upper
// part describes the recording DVR and the recording's time span, its lower
// part lists the cameras (CCameraRecordList), all from the playback
// session's information record.
//
// The view keeps the panel's pointer while it is shown. When the panel
// goes it clears that pointer, lets the button up and shows the panes of
// the view's shown mask again; it deletes itself once closed.
#pragma once

#include "dvrlib/CPlaybackIndex.h"
#include "platform/CMessageTarget.h"

#include <QFont>
#include <QWidget>

class CCameraRecordList;
class MainViewState;
class QLabel;

class CFileInfoPage : public QWidget, public CMessageTarget {
public:
    static constexpr int kTemplate = 8100;

    // A child of the view at the video area; hides the view's panes.
    explicit CFileInfoPage(MainViewState* view);
    ~CFileInfoPage() override;

    // Texts, filled again from the view's playback session.
    void FillFileInfo();

    // The value texts.
    static QString LanguageText(BYTE code);
    static QString MacText(const BYTE* mac);
    static QString RecordTimeText(const PlaybackInfoRecord& info);
    static QString VersionText(const PlaybackInfoRecord& info);

    QLabel* m_title = nullptr;          // 4001
    QLabel* m_groupTitles[2] = {};      // 4003, 4015
    QLabel* m_values[6] = {};           // 4005, 4007, 4009, 4011, 4013, 4017
    CCameraRecordList* m_list = nullptr;  // 4026

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnPageFill();
    // The view's bookkeeping of the panel that goes; once.
    void OnDestroyPage();

    MainViewState* m_view;
    QFont m_titleFont;
    QFont m_font;
    bool m_gone = false;
};
