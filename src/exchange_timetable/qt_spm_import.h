#pragma once
// The window "Einlesen von SPM-Daten": the SPM folder and timetable file, the run with its
// memo, the list of clashes it could not resolve, and the taking over of the imported plan.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <filesystem>
#include <memory>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr const char* kSpmWindowName = "Tspmform";

class Tspmform : public platform::FormWindow<QDialog> {
    // The help key finds the window's manual page by its class name.
    Q_OBJECT
public:
    Tspmform(tdaten2& openPlan, QWidget* owner = nullptr);
    ~Tspmform() override;

    QWidget* Datenpanel = nullptr;
    QLineEdit* Ordneredit = nullptr;
    QPushButton* Ordnerbt = nullptr;
    QPushButton* weiterbt = nullptr;
    QPushButton* Abbruchbt1 = nullptr;
    QGroupBox* Aufbox = nullptr;
    QButtonGroup* AufGroup = nullptr;
    QCheckBox* utf8cb = nullptr;
    QPlainTextEdit* Infomemo = nullptr;
    QWidget* Endepanel = nullptr;
    QPushButton* okbt = nullptr;
    QPushButton* Abbruchbt = nullptr;

    void OrdnerbtClick();
    void weiterbtClick();
    void okbtClick();
    void done(int result) override;

    bool adopted() const { return m_adopted; }
    const tdaten2* importPlan() const { return m_import.get(); }

private:
    void checkFolder();
    void showLocation();

    tdaten2& m_open;
    std::unique_ptr<tdaten2> m_import;
    std::filesystem::path m_folder;
    std::string m_file;
    bool m_adopted = false;
    bool m_closed = false;
};

// Shows the window modally; true when the imported plan replaced the open plan.
bool ShowSpmImport(tdaten2& openPlan, QWidget* owner);

} // namespace korva::exchange
