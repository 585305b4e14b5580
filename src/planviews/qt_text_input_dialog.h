#pragma once
// `TEingabeform` and `AskForText`: the modal one-line text input of the timetable planner.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korva {

class TEingabeform : public QDialog {
    Q_OBJECT
public:
    explicit TEingabeform(QWidget* parent = nullptr);

    QLabel* Label1() const { return m_label; }
    QLineEdit* Edit1() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // Set by OK, cleared by cancel.
    bool Confirmed() const { return m_confirmed; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_label;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_confirmed = false;
};

// Asks for one line of text (shown as the modal window "TEingabeform"). True and the field's
// text on OK; false with the text unchanged on cancel, Esc or any other close.
bool AskForText(const std::string& caption, const std::string& prompt, std::string& text);

} // namespace korva
