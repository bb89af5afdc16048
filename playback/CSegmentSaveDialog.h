// "Segment Save": saves a part of the recording being played back (a DVR
// recording or a local clip) into a clip file or a self-playing file: the
// cameras, a start and an end minute, the folder and the kind of file are
// chosen here; the session's saver writes the file on its own thread, and
// the view forwards its progress and result. A self-playing file is
// finished by WriteSelfExe once the clip is complete.
//
// Tests run the dialog through SetScript: DoModal then calls the script in
// place of showing the window.
#pragma once

#include "playback/ISegmentSaveDialog.h"

#include "dvrlib/CSegmentSaver.h"

#include <QDialog>

#include <functional>
#include <vector>

class CAppDvrSession;
class MainViewState;
class CSkinProgressCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CSegmentSaveDialog : public QDialog, public ISegmentSaveDialog {
public:
    static constexpr int kTemplate = 5230;
    static constexpr int kClientWidth = 588;
    static constexpr int kClientHeight = 322;
    static constexpr int kCameras = 16;
    // Enable words.
    static constexpr DWORD kIdleWord = 0x2A30000;      // times, Save All, Save, Close
    static constexpr DWORD kEstimatedWord = 0x2AF0000; // also the exe option and the folder: Save enabled
    static constexpr DWORD kSaveAllWord = 0x2AC0000;
    static constexpr DWORD kRunningWord = 0x1500000;   // progress, Abort, Cancel
    static constexpr DWORD kStoppedWord = 0x2A30000;   // after Abort or Cancel
    static constexpr DWORD kStartedBits = kProgressBit | kAbortBit | kCancelBit;
    // Read chunk of a whole copy.
    static constexpr DWORD kWholeChunk = 61440;

    explicit CSegmentSaveDialog(MainViewState* view);
    ~CSegmentSaveDialog() override;

    // IDOK once Close ended it.
    int DoModal();

    // ISegmentSaveDialog.
    void SetPercent(int percent) override;
    DWORD ControlMask() const override { return m_mask; }
    DWORD LastIdleWord() const override { return m_lastIdleWord; }
    void EnableControls(DWORD mask) override;
    void ShowSaveState(int state) override;
    QString FileName() const override;
    bool FinishFile() override;
    bool UnfinishedFileKept() const override { return m_unfinishedKept; }

    // The file name text from the DVR name, the default name and the choice.
    void MakeSegmentFileName();

    // Handlers of the controls.
    void OnCamera();
    void OnSaveAll();
    void OnStartMinute();
    void OnEndMinute();
    void OnFolder();
    void OnExeOption();
    void OnSave();
    // An operation-log row of the session's DVR (type from the severity and
    // the source letter of MakeClientLogType).
    void WriteSaveLog(int severity, int source, UINT description, const QString& remark);
    void OnAbort();
    void OnCancel();
    void OnClose();

    // A byte count as the size text shows it: "1,234,567 Bytes", "0 Byte".
    static QString SizeText(ULONGLONG total);
    // The file name: label@base, "[mask start end]" unless the whole
    // recording is saved, ".exe" or ".zb3". The label is made fit for a
    // file name first.
    static QString SegmentFileName(const QString& label, const QString& defaultName, bool saveAll, WORD cameraMask,
                                   int startMinute, int endMinute, bool exe);
    // The minutes typed, brought into the recording: a start before the
    // first second's minute becomes that minute, one after the end minute
    // the end minute; an end before the start minute becomes the start
    // minute, one after the last second's minute that minute.
    static int ClampStartMinute(int minute, WORD firstSecond, int endMinute);
    static int ClampEndMinute(int minute, int startMinute, WORD lastSecond);

    // The state whose text shows, -1 before the first save.
    int State() const { return m_state; }
    const SegmentSaveRequest& Request() const { return m_request; }
    QString FullPath() const { return QString::fromStdString(m_request.path); }

    // Finishes the self-playing file at path: its header and the player.
    // False (and the reason logged) when it cannot be finished; the file is
    // then deleted, or UnfinishedFileKept tells that it could not be.
    bool WriteSelfExe(const QString& path);
    // The clip player that self-playing files carry (default: kuv-player
    // next to this program).
    static void SetPlayerPath(const QString& path);
    static QString PlayerPath();

    using Script = std::function<int(CSegmentSaveDialog&)>;
    static void SetScript(Script script);

    QPushButton* m_cameras[kCameras] = {};  // 4006-4021
    QCheckBox* m_saveAll = nullptr;         // 4001
    QLabel* m_saveAllLabel = nullptr;       // 4002
    QLabel* m_recordTime = nullptr;         // 4004
    QLineEdit* m_startMinute = nullptr;     // 4023
    QLineEdit* m_endMinute = nullptr;       // 4026
    QLabel* m_sizeText = nullptr;           // 4029
    QLineEdit* m_folder = nullptr;          // 4031
    QPushButton* m_folderButton = nullptr;  // 4032
    QLabel* m_fileName = nullptr;           // 4034
    QCheckBox* m_exeOption = nullptr;       // 4035
    QLabel* m_exeLabel = nullptr;           // 4036
    CSkinProgressCtrl* m_progress = nullptr;  // 4038
    QPushButton* m_abort = nullptr;         // 4039
    QPushButton* m_cancel = nullptr;        // 4040
    QPushButton* m_save = nullptr;          // 4041
    QPushButton* m_close = nullptr;         // 4042
    QLabel* m_stateTexts[6] = {};           // 4043-4048

protected:
    void reject() override;

private:
    void CreateControls();
    void InitDialog();
    void Estimate();
    void ShowSize();
    void ShowMinutes();
    DWORD IdleWord() const;
    // The last idle word without the running bits, plus these.
    DWORD StoppedWord(DWORD bits) const;

    MainViewState* m_view;
    CAppDvrSession* m_session;
    SegmentSaveRequest m_defaults;
    SegmentSaveRequest m_request;
    bool m_prepared = false;
    // The self-playing launcher and the player's size; without a player
    // the executable option stays off.
    const std::vector<BYTE>* m_loader = nullptr;
    DWORD m_loaderSize = 0;
    DWORD m_playerSize = 0;
    // The save running or last run makes a self-playing file.
    bool m_savingExe = false;
    // The last self-playing file that could not be finished could not be
    // deleted either.
    bool m_unfinishedKept = false;
    DWORD m_mask = 0;
    DWORD m_lastIdleWord = 0;
    int m_state = -1;  // no state text yet
};
