#pragma once
// The page setup dialog `Tseite` ("Seite einrichten"): the four margins of a layout in
// centimetres beside a drawing of the paper with its margin lines. The paper size comes from
// the printer ("Drucker einrichten") and is only shown. OK writes the margins into the
// caller's element; cancelling leaves it as it was.

#include "printing/page_setup_logic.h"
#include "printing/printing_services.h"
#include "platform/qt_form_window.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korva {

class TSpinrEdit;

inline constexpr const char* kPageSetupFormName = "Tseite";

class Tseite : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tseite)
public:
    // The element belongs to the caller; it is written only by OK.
    Tseite(QWidget* owner, tvformatelement2& element, const PageMetricsRecord& metrics = printingServices().PageMetrics);

    TSpinrEdit* SpinrEdit1 = nullptr; // left
    TSpinrEdit* SpinrEdit2 = nullptr; // top
    TSpinrEdit* SpinrEdit3 = nullptr; // right
    TSpinrEdit* SpinrEdit4 = nullptr; // bottom
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Image1 = nullptr;

    const PageSetupLogic& logic() const { return m_logic; }
    void BitBtn1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();

    tvformatelement2& m_element;
    PageSetupLogic m_logic;
};

// Shows the dialog modally through the dialog service; true when OK changed the element.
bool EditPageSetup(QWidget* owner, tvformatelement2& element);

} // namespace korva
