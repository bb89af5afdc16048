// "Image Print": the page texts and the picture choice the Print button asks
// for before printing or previewing. Print and Preview store the title,
// subject and choice in the profile and hand the texts and choices to the
// view; Preview also marks the dialog for the print preview.
//
// Tests run the dialog through SetScript: DoModal then calls the script
// (which presses the dialog's buttons) in place of showing the window.
#pragma once

#include <QDialog>

#include <functional>

class CKUVView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CImagePrintDialog : public QDialog {
public:
    static constexpr int kTemplate = 5593;
    static constexpr int kClientWidth = 478;
    static constexpr int kClientHeight = 272;
    static constexpr int kMemoLines = 5;
    static constexpr int kMemoLineLength = 80;

    explicit CImagePrintDialog(CKUVView* view);

    // IDOK (Print or Preview) or IDCANCEL.
    int DoModal();
    bool IsPreview() const { return m_preview; }

    // Handlers of the radio buttons and the three push buttons.
    void OnSelectedCamera();
    void OnCurrentCameras();
    void OnPreview();
    void OnPrint();
    void OnCancel();

    using Script = std::function<int(CImagePrintDialog&)>;
    static void SetScript(Script script);

    QLineEdit* m_title = nullptr;         // 4002
    QLineEdit* m_subject = nullptr;       // 4004
    QPlainTextEdit* m_memo = nullptr;     // 4006
    QRadioButton* m_selectedRadio = nullptr;  // 4008
    QRadioButton* m_currentRadio = nullptr;   // 4010
    QCheckBox* m_enlargeCheck = nullptr;  // 4011
    QLabel* m_selectedLabel = nullptr;    // 4007
    QLabel* m_currentLabel = nullptr;     // 4009
    QLabel* m_enlargeLabel = nullptr;     // 4012

private:
    void CreateControls();
    void InitDialog();
    void ShowValues();

    CKUVView* m_view;
    // 0 chosen, -1 not.
    int m_selectedCamera = 0;
    int m_currentCameras = -1;
    int m_enlarge = 0;
    bool m_preview = false;
    QString m_titleText;
    QString m_subjectText;
};
