#pragma once
// The developers' window `TAnonym_form`, "Anonymisieren": on a private copy of the plan the
// chosen teachers get random pseudonyms, exchange files are converted to them, and the table of
// old and new names can be written after a warning (exchange_pseudonyms). "Daten übernehmen"
// replaces the open plan by the copy. It is reached only through the developer menu.

#include "exchange_admin/developer_anonymisation.h"
#include "exchange_admin/exchange_pseudonyms.h"
#include "basedata/teacher_letter_swap.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace korva {

struct tdaten2;

class TAnonym_form : public QDialog {
    Q_OBJECT
public:
    TAnonym_form(QWidget* owner, tdaten2& plan);
    ~TAnonym_form() override;

    bool hasWorkingCopy() const { return m_copy != nullptr; }
    const tdaten2* workingCopy() const { return m_copy.get(); }
    QListWidget* LehrerCLB() const { return m_teachers; }
    const std::vector<exchange::Pseudonym>& pseudonyms() const { return m_pseudonyms; }
    // "LK Umwandlungstabelle": row number, "Alt", "Neu" of every row of `conversionTable()`,
    // filled again after every change of the copy.
    QTableWidget* LKGrid() const { return m_conversionGrid; }
    // Whether converting an exchange file also writes the school type over its school number.
    QCheckBox* SchoolFieldBox() const { return m_schoolField; }

    void tickAll(bool on);
    // "Zufällige Kürzel vergeben" for the ticked teachers.
    void assignPseudonyms();
    // Converts one exchange file into another; false with a message when it cannot be read or
    // written.
    bool convertFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // "Daten übernehmen".
    void adopt();

    // The single operations of "Diverse Anonymisierungen" on the working copy.
    enum class Operation {
        NumberTeachers,
        ClearHourValues,
        ClearClassLeaders,
        PupilNames,
        ShuffleTeachers,
        ClearQualifications,
        ShuffleSubjects,
        NumberSubjects,
        NumberRooms,
        ShuffleRooms,
        ClearTeacherRemarks,
        ClearClassRemarks,
        ShortNamesAsFamilyNames,
        ClearLongNames,
        SortByFamilyName,
        SortByShortName,
    };
    void run(Operation operation);
    // "Anonymisierung durchf�hren" of the tab "Lehrer anonymisieren" with the choices of that tab
    // and of "Buchstabenzuordnung".
    void anonymiseTeachers();
    TeacherAnonymisation teacherAnonymisationChoice() const;
    // "Lehrerliste laden" of the group "Neue Lehrernamen": the lines into `NeueNamen`, all ticked.
    bool loadNewNames(const std::filesystem::path& file);
    QTabWidget* Tabs() const { return m_tabs; }
    QListWidget* FirstLetters() const { return m_firstLetters; }
    QListWidget* SecondLetters() const { return m_secondLetters; }
    QListWidget* NeueNamen() const { return m_newNames; }
    QCheckBox* SwapFirstBox() const { return m_swapFirst; }
    QCheckBox* SwapSecondBox() const { return m_swapSecond; }
    QCheckBox* NewLongNamesBox() const { return m_newLongNames; }
    // "Alphabetisch sortieren" (none, by long name, by new short name) and "Alte Langnamen".
    const std::array<QRadioButton*, 3>& SortChoice() const { return m_sort; }
    const std::array<QRadioButton*, 3>& OldNamesChoice() const { return m_oldNames; }
    // The file operations; each false with a message when a file cannot be read or written.
    bool applyNameList(const std::filesystem::path& file);
    // "Lehrername übertragen" from a list of lines "short name;long name".
    bool transferNames(const std::filesystem::path& file);
    // "Ausgew�hlte Lehrer exportieren": one line "short name;family name" per ticked teacher.
    bool exportTickedTeachers(const std::filesystem::path& file);
    bool writePupilList(const std::filesystem::path& file);
    bool convertPupilFiles(const std::filesystem::path& pupils, const std::filesystem::path& subjects,
                           const std::filesystem::path& pupilsTo, const std::filesystem::path& subjectsTo);
    bool renumberFile(const std::filesystem::path& from, const std::filesystem::path& to);
    bool convertWishFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // The old and new short names the wish file is converted by: every pseudonym, and every
    // teacher not renamed with its own name.
    std::vector<exchange::WishConversionRow> conversionTable() const;

private:
    void fillTeachers();
    void fillConversionGrid();
    TAuswahlMenge tickedTeachers() const;
    // Records new names; a teacher renamed again keeps its first old name, so that exchange
    // files convert in one step.
    void recordPseudonyms(std::vector<exchange::Pseudonym> names);
    void addFileButtons(QVBoxLayout& column);
    QWidget* buildTeacherTab();
    QWidget* buildLetterTab();
    QString chooseFile(bool save, const QString& caption);

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_copy;
    std::vector<exchange::Pseudonym> m_pseudonyms;
    std::mt19937 m_random;
    QListWidget* m_teachers = nullptr;
    QTableWidget* m_conversionGrid = nullptr;
    QCheckBox* m_schoolField = nullptr;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_firstLetters = nullptr;
    QListWidget* m_secondLetters = nullptr;
    QListWidget* m_newNames = nullptr;
    QCheckBox* m_swapFirst = nullptr;
    QCheckBox* m_swapSecond = nullptr;
    QCheckBox* m_newLongNames = nullptr;
    std::array<QRadioButton*, 3> m_sort{};
    std::array<QRadioButton*, 3> m_oldNames{};
};

void ShowDeveloperAnonymisation(QWidget* owner, tdaten2& plan);

} // namespace korva
