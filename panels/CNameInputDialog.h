// A one-field modal dialog that asks for a name (up to 30 characters): the
// caption and the prompt "Enter name", the edit, OK and Cancel. OK takes the
// edit's text as the name; Cancel leaves the name as it was.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class CNameInputDialog : public QDialog {
public:
    static constexpr int kTemplateId = 4211;
    static constexpr int kMaxLength = 30;

    explicit CNameInputDialog(QWidget* parent = nullptr);

    QString m_name;

    QLineEdit* Edit() const { return m_edit; }
    // Translates the texts, sets the font and shows the name in the edit.
    void OnInitDialog();
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_prompt = nullptr;
    QLineEdit* m_edit = nullptr;
    bool m_initialised = false;
};
