// The modal wait dialog of the DVR connection test ("Attempting Connection"):
// an animated picture strip running forward and back, a label and the
// details of the DVR being tried. It takes no input and closes only when its
// owner ends it (done(IDOK)); Enter and Esc close nothing.
#pragma once

#include "platform/CImageList.h"
#include "platform/CMessageTarget.h"

#include <QDialog>

class QLabel;

class CConnectProgressDialog : public QDialog, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 4101;
    static constexpr UINT kPictureId = 4000;
    static constexpr UINT kLabelId = 4001;
    static constexpr UINT kDetailId = 4002;
    static constexpr UINT kStripBitmap = 5608;
    static constexpr int kFrameWidth = 230;
    static constexpr int kFrameHeight = 60;
    static constexpr int kFrames = 9;
    static constexpr UINT kAnimationTimer = 0;
    static constexpr UINT kAnimationMs = 50;

    explicit CConnectProgressDialog(QWidget* parent = nullptr);
    ~CConnectProgressDialog() override;

    // Before the dialog runs.
    void SetTexts(const QString& label, const QString& detail);
    int DoModal();

    int FrameIndex() const { return m_frame; }
    bool Forward() const { return m_forward; }
    // One step of the animation (timer 0).
    void Step();
    QString LabelText() const;
    QString DetailText() const;
    // The box that shows the details: every line from its first character,
    // wrapped where it is longer than the box is wide.
    QLabel* DetailControl() const { return m_detailControl; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();

    CImageList m_strip;
    int m_frame = 0;
    bool m_forward = true;
    QString m_label;
    QString m_detail;
    QWidget* m_picture = nullptr;
    QLabel* m_labelControl = nullptr;
    QLabel* m_detailControl = nullptr;
};
