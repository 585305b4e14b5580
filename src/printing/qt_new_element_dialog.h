#pragma once
// The new-element dialog `Tdfneu` ("Neues Druckformatelement"): offers the kinds that may
// stand under the mother and inserts the chosen one with its companions on OK.

#include "printing/print_layout.h"
#include "platform/qt_form_window.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace korva {

inline constexpr const char* kNewElementFormName = "Tdfneu";

class Tdfneu : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tdfneu)
public:
    Tdfneu(QWidget* owner, int position, int mother, tdruckformat2& layout);

    QComboBox* ComboBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Chooses the kind by its name, as the list does; false when it is not offered.
    bool chooseKind(const std::string& name);
    void BitBtn1Click();

private:
    int m_position;
    int m_mother;
    tdruckformat2& m_layout;
};

// Through the dialog service; true when an element was inserted.
bool AskNewElement(QWidget* owner, int position, int mother, tdruckformat2& layout);

} // namespace korva
