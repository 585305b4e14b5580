#pragma once
// The conversion window "Umwandeln einer UNTIS-Datei": format and options, the file, the
// protocol, and the adoption of the converted plan as the open plan.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr const char* kUntisConversionWindowName = "TgpUntisform";
// The window's section of the settings file, for its placement.
inline constexpr const char* kUntisConversionSection = "Untis_Import";

class TgpUntisform : public platform::FormWindow<QDialog> {
    // The help key finds the window's manual page by its class name.
    Q_OBJECT
public:
    TgpUntisform(tdaten2& openPlan, QWidget* owner = nullptr);
    ~TgpUntisform() override;

    bool adopted() const { return m_adopted; }
    // The GPN export of the open plan, whose tab is otherwise not shown.
    void showExportPage();
    void done(int result) override;

    QTabWidget* PageControl1 = nullptr;
    QGroupBox* Aufbox = nullptr;
    QButtonGroup* AufGroup = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* utf8cb = nullptr;
    QCheckBox* pseudoCb = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* FormatGroup = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button5 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

private:
    tdaten2& m_open;
    std::unique_ptr<tdaten2> m_target;
    bool m_adopted = false;
    bool m_pseudo = false;
    bool m_read = false; // a file was read in this window
};

// Shows the window modally, with its export page in front when asked; true when the converted
// plan replaced the open plan.
bool ShowUntisConversion(tdaten2& openPlan, QWidget* owner, bool exportPage = false);

} // namespace korva::exchange
