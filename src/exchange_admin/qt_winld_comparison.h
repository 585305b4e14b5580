#pragma once
// `TLD_Verg`, the window "Vergleich mit den Unterrichtsdaten der WinLD": builds a WinLD export
// into a plan of its own and lists what it and the open plan lack of each other, changed
// teachers and changed hours; the lists can be collected in a protocol. The open plan is only
// read.

#include "exchange_admin/winld_comparison_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace korva {

struct tdaten2;

namespace exchange {

class WinLdNameGrid;

inline constexpr const char* kWinLdComparisonWindowName = "TLD_Verg";

class TLD_Verg : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TLD_Verg(tdaten2& plan, QWidget* owner = nullptr);
    ~TLD_Verg() override;

    static void execute(tdaten2& plan, QWidget* owner);

    void weiterbtClick();
    void zurueckbtClick();
    void Button1Click(); // "Ändern" of the export file
    void Button2Click(); // "Ändern" of the identifier file
    void vergcbClick();
    void showList(WinLdComparisonList list);
    void protobtClick();
    void Anzeigen1Click();
    void Drucken1Click();
    void Lschen1Click();
    void Speichern1Click();
    void ShowStep();

    int step() const { return m_step; }
    const std::vector<std::string>& protocol() const { return m_protocol; }
    const tdaten2& winLdPlan() const { return *m_winld; }
    std::vector<std::string> resultLines() const;

    QLabel* schrittlabel = nullptr;
    QPlainTextEdit* hinweise = nullptr;
    QStackedWidget* pages = nullptr;
    QLineEdit* exportedit = nullptr;
    QPlainTextEdit* exportstate = nullptr;
    QCheckBox* vergcb = nullptr;
    QWidget* vergleichteil = nullptr;
    QLineEdit* vergleichedit = nullptr;
    QPlainTextEdit* vergleichstate = nullptr;
    WinLdNameGrid* verggrid = nullptr;
    QPlainTextEdit* ergebnis = nullptr;
    QPushButton* zurueckbt = nullptr;
    QPushButton* weiterbt = nullptr;
    QPushButton* protobt = nullptr;
    QMenu* Anzeige1 = nullptr;
    QMenu* Protokoll1 = nullptr;

protected:
    void done(int result) override;

private:
    void buildLayout();
    void showFileStates();
    void readExportFile();
    void runComparison();
    void resetWinLdPlan();
    void setResult(const std::vector<std::string>& lines);
    void saveSettings();

    tdaten2& m_open;
    std::unique_ptr<tdaten2> m_winld;
    std::unique_ptr<TWinLdDaten> m_data;
    std::unique_ptr<WinLdComparison> m_comparison;
    std::string m_exportFile;
    std::string m_namesFile;
    bool m_exportRead = false;
    int m_step = 1;
    std::vector<std::string> m_protocol;
    QSplitter* m_split = nullptr;
    bool m_settingsSaved = false;
};

} // namespace exchange
} // namespace korva
