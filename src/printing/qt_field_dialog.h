#pragma once
// The field and condition dialog `Tdfeldein` ("Eingabe eines Infofeldes"): the user picks the
// words of a field from a list, and for a condition types the expressions and the two result
// texts, into which further fields and conditions come through nested dialogs of the same
// kind. The caller receives the text in word form.

#include "printing/field_dialog_logic.h"
#include "platform/qt_form_window.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace korva {

inline constexpr const char* kFieldDialogFormName = "Tdfeldein";

class Tdfeldein : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tdfeldein)
public:
    // `result` belongs to the caller and is written only by OK.
    Tdfeldein(QWidget* owner, const std::string& allowedLetters, std::uint8_t mode, std::string& result);

    QComboBox* ComboBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QWidget* Panel0 = nullptr;
    QLabel* Label0 = nullptr;
    QLineEdit* Edit0 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;

    const FieldDialogLogic& logic() const { return m_logic; }
    // Picks the list's item with this word, as a click on it does; false when it is not offered.
    bool chooseWord(const std::string& word);
    void BitBtn1Click();
    void SpeedButtonClick(int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeListItem(int index);
    void refresh();

    FieldDialogLogic m_logic;
    std::string& m_result;
};

// Shows the dialog modally through the dialog service; true (and the text) on OK.
bool AskFieldText(QWidget* owner, const std::string& allowedLetters, std::uint8_t mode, std::string& result);
// The text replaces the edit's selection (at the cursor when nothing is selected).
void InsertAtCursor(QLineEdit& edit, const std::string& text);

} // namespace korva
