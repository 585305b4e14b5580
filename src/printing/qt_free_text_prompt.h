#pragma once
// The free-text prompt `Teingtext` ("Frei eingebbarer Text"): a layout that holds a free text
// (a heading, say) lets the user edit it before the output starts. Only OK takes the text.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace korva {

inline constexpr const char* kFreeTextFormName = "Teingtext";

class Teingtext : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Teingtext)
public:
    // The text (Windows-1252) belongs to the caller and is changed only by OK.
    Teingtext(QWidget* owner, std::string& text);

    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void BitBtn1Click();

private:
    std::string& m_text;
};

// Asks through the dialog service; true (and the new text) on OK.
bool AskFreeText(QWidget* owner, std::string& text);

} // namespace korva
