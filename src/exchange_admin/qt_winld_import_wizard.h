#pragma once
// `Tbayldat`, the wizard "Übernahme aus der Bayerischen Lehrerdatei": seven steps from the
// plan to extend, through the parts kept, the WinLD files and the identifier table, to the
// build; the open plan changes only when a complete build is taken over with "Ende".

#include "exchange_admin/winld_import_wizard_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace korva {

struct tdaten2;

namespace exchange {

class WinLdNameGrid;

inline constexpr const char* kWinLdImportWindowName = "Tbayldat";

class Tbayldat : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // `planFile` is the open plan's file, empty when it has none.
    Tbayldat(tdaten2& plan, const std::string& planFile, QWidget* owner = nullptr);
    ~Tbayldat() override;

    // Opens the wizard modally; true when the open plan was replaced.
    static bool execute(tdaten2& plan, const std::string& planFile, QWidget* owner);

    void WeiterClick();
    void ZurueckClick();
    void AbbruchClick();
    // "Ändern" of the step; in step 4 `which` is 0 teachers, 1 subjects, 2 classes.
    void AendernClick(int which = 0);
    void ShowStep();

    int step() const { return m_step; }
    bool built() const { return m_built; }
    bool planChanged() const { return m_planChanged; }
    const tdaten2& workPlan() const { return *m_work; }
    const TWinLdDaten& data() const { return *m_data; }
    const WinLdFiles& files() const { return m_files; }
    const std::string& planFile() const { return m_planFile; }

    QLabel* schrittlabel = nullptr;
    QPlainTextEdit* statusmemo = nullptr;
    QLabel* erklaerung = nullptr;
    QStackedWidget* pages = nullptr;
    QLineEdit* plandateiedit = nullptr;
    QCheckBox* rcheckbox = nullptr;
    QCheckBox* fcheckbox = nullptr;
    QCheckBox* lcheckbox = nullptr;
    QCheckBox* kcheckbox = nullptr;
    QCheckBox* ucheckbox = nullptr;
    QCheckBox* scheckbox = nullptr;
    QCheckBox* acheckbox = nullptr;
    QLineEdit* exportedit = nullptr;
    QLineEdit* lehreredit = nullptr;
    QLineEdit* faecheredit = nullptr;
    QLineEdit* klassenedit = nullptr;
    QCheckBox* lehrercheck = nullptr;
    QCheckBox* faechercheck = nullptr;
    QCheckBox* klassencheck = nullptr;
    QCheckBox* alleLehrercheck = nullptr;
    QPushButton* lehrerbtn = nullptr;
    QPushButton* faecherbtn = nullptr;
    QPushButton* klassenbtn = nullptr;
    QCheckBox* verwcheck = nullptr;
    QWidget* vergleichzeile = nullptr;
    QLineEdit* vergleichedit = nullptr;
    WinLdNameGrid* verggrid = nullptr;
    QPushButton* hilfebtn = nullptr;
    QPushButton* zurueckbtn = nullptr;
    QPushButton* weiterbtn = nullptr;
    QPushButton* abbruchbtn = nullptr;

protected:
    void done(int result) override;

private:
    void buildLayout();
    void keptClicked(KeptBox box, bool checked);
    void showPlanStatus(bool withTeacherless);
    void showExtraFiles();
    WinLdExtraFiles extraChoices() const;
    void build();
    void saveSettings();

    tdaten2& m_open;
    std::unique_ptr<tdaten2> m_work;
    std::unique_ptr<tdaten2> m_trial;
    std::unique_ptr<TWinLdDaten> m_data;
    KeptElements m_kept;
    WinLdFiles m_files;
    std::string m_planFile;
    int m_step = 0;
    bool m_built = false;
    bool m_planChanged = false;
    bool m_settingsSaved = false;
    QSplitter* m_split = nullptr;
};

} // namespace exchange
} // namespace korva
