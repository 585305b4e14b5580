#pragma once
// The line dialog `Tpenedit` ("Linienart"): colour, width and style of one border line. It
// works on copies and writes them into the border only on OK.

#include "printing/print_layout.h"
#include "platform/qt_form_window.h"

#include <QDialog>

class QPushButton;

namespace korva {

class TColorComboBox;
class TSpinrEdit;
class TLTypComboBox;

inline constexpr const char* kLineDialogFormName = "Tpenedit";

class Tpenedit : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tpenedit)
public:
    Tpenedit(QWidget* owner, Rahmenlinie& border);

    TSpinrEdit* SpinrEdit1 = nullptr; // width in cm
    TLTypComboBox* LTypComboBox1 = nullptr;
    TColorComboBox* ColorComboBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    const Rahmenlinie& working() const { return m_working; }
    void BitBtn1Click();

private:
    Rahmenlinie& m_border;
    Rahmenlinie m_working;
};

// Through the dialog service; true when OK wrote the border.
bool EditBorderLine(QWidget* owner, Rahmenlinie& border);

} // namespace korva
