#pragma once
// The window of the course overviews: the reports pasted or loaded, the class assignment, the
// subject translations and the period map checked, the evaluation shown as a course table, and
// the steps that make units, couplings and placed lessons on a working copy of the plan.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

class CourseOverview;

inline constexpr const char* kCourseWindowName = "TKDKursForm";

class TKDKursForm : public platform::FormWindow<QDialog> {
    // The help key finds the window's manual page by its class name.
    Q_OBJECT
public:
    TKDKursForm(tdaten2& openPlan, int mode, QWidget* owner = nullptr);
    ~TKDKursForm() override;

    QTabWidget* PageControl = nullptr;
    QGroupBox* Kursbox = nullptr;
    QLabel* Hinweise = nullptr;
    QPushButton* weiterbtn = nullptr;
    QGroupBox* Schritt2 = nullptr;
    QPushButton* keineDateibtn = nullptr;
    QWidget* Schritte = nullptr;
    QSpinBox* Klassenzahl = nullptr;
    QPushButton* vergleichsdateibtn = nullptr;
    QPlainTextEdit* Kursliste = nullptr;
    QPlainTextEdit* Blockliste = nullptr;
    QPlainTextEdit* Stundenplan1 = nullptr;
    QPlainTextEdit* Stundenplan2 = nullptr;
    QTableWidget* Klassengrid = nullptr;
    QPlainTextEdit* Faechermemo = nullptr;
    QTableWidget* Stundengrid = nullptr;
    QPushButton* auswertbtn = nullptr;
    QTableWidget* Kursgrid = nullptr;
    QPlainTextEdit* Statistik = nullptr;
    QPushButton* aktualisierenbtn = nullptr;
    QPushButton* tabelleAktualisieren = nullptr;
    QPushButton* tabelleDrucken = nullptr;
    QListWidget* Kontrollen = nullptr;
    QTableWidget* Blockgrid = nullptr;
    QPushButton* neuanlegenbtn = nullptr;
    QButtonGroup* NeuGroup = nullptr;
    QGroupBox* NeuBox = nullptr;
    QLineEdit* NeuEdit = nullptr;
    QPushButton* NeuAnlegenBtn = nullptr;
    QPushButton* einheitenbtn = nullptr;
    QPushButton* bloeckebtn = nullptr;
    QListWidget* Gruppenliste = nullptr;
    QPushButton* koppelnbtn = nullptr;
    QPushButton* ausblendenbtn = nullptr;
    QPushButton* verplanenbtn = nullptr;
    QPushButton* schuelerbtn = nullptr;
    QPushButton* loeschenbtn = nullptr;
    QButtonGroup* LoeschGroup = nullptr;
    QListWidget* Protokoll = nullptr;
    QPushButton* vergleichbtn = nullptr;
    QCheckBox* nurUnterschiede = nullptr;
    QPushButton* druckbtn = nullptr;
    QPushButton* speichernbtn = nullptr;
    QPushButton* protokollLoeschen = nullptr;
    QPushButton* uebernehmenbtn = nullptr;
    QPushButton* abbrechenbtn = nullptr;

    void weiterbtnClick();
    void auswertbtnClick();
    // Section "F\xE4" "cher" of a chosen ini file into the subject comparison.
    void vergleichsdateibtnClick();
    // Double clicks: a class into the class assignment, class, teacher, subject or slots of a course.
    void KlassengridDblClick(int row, int column);
    void KursgridDblClick(int row, int column);
    void tabelleDruckenClick();
    void neuanlegenbtnClick();
    void NeuAnlegenBtnClick();
    void einheitenbtnClick();
    void bloeckebtnClick();
    void koppelnbtnClick();
    void verplanenbtnClick();
    void schuelerbtnClick();
    void loeschenbtnClick();
    void vergleichbtnClick();
    void speichernbtnClick();
    void uebernehmenbtnClick();

    bool adopted() const { return m_adopted; }
    CourseOverview& overview() { return *m_overview; }
    const tdaten2& workingCopy() const { return *m_copy; }

private:
    // True when the file was read into the list.
    bool loadInto(QPlainTextEdit* target, const char* name);
    void showClassRows();
    void readClassRows();
    void showCourses();
    void showProtocol();
    void showHints();
    void showEvaluationSteps();
    void showStatistics();
    void showControls();
    void showBlockTable();

    tdaten2& m_open;
    std::unique_ptr<tdaten2> m_copy;
    std::unique_ptr<CourseOverview> m_overview;
    int m_mode;
    QPushButton* m_courseButton = nullptr;
    bool m_filling = false;
    bool m_adopted = false;
};

// Shows the window modally on a copy of the open plan (mode 0 the eight-year school, 1 the
// nine-year school); true when the copy replaced the open plan.
bool ShowCourseOverviewEvaluation(tdaten2& openPlan, int mode, QWidget* owner);

} // namespace korva::exchange
