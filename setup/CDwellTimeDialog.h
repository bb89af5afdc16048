// "Set dwell time": asks how many seconds a view point of a rotation is
// shown, 1 to 31,536,000 (one year). Digits only; a value above the limit
// is written back as the limit.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class CDwellTimeDialog : public QDialog {
public:
    static constexpr UINT kTemplateId = 4303;
    static constexpr int kMaxSeconds = 31536000;

    CDwellTimeDialog(QWidget* parent, int initialSeconds);

    // IDOK with Value() set, or IDCANCEL.
    int DoModal();
    int Value() const { return m_value; }
    QLineEdit* Edit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }

    // The value of the box's text; above the limit it is the limit, and
    // 0 when the text is empty or no number.
    static int Clamped(const QString& text);

    void OnOk();

private:
    void OnEditChanged();

    int m_value;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};
