#pragma once
// The developers' window `TAnonym_form`, "Anonymisieren": on a private copy of the plan the
// chosen teachers get random pseudonyms, exchange files and the wish file are converted to them
// step by step with their lines shown, and the table of old and new names can be written after a
// warning (exchange_pseudonyms). "Daten übernehmen"
// replaces the open plan by the copy. It is reached only through the developer menu.

#include "exchange_admin/developer_anonymisation.h"
#include "exchange_admin/exchange_pseudonyms.h"
#include "basedata/teacher_letter_swap.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <random>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QLabel;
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
    // "Anonymisierung durchführen" of the tab "Lehrer anonymisieren" with the choices of that tab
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
    // "Ausgewählte Lehrer exportieren": one line "short name;family name" per ticked teacher.
    bool exportTickedTeachers(const std::filesystem::path& file);
    bool writePupilList(const std::filesystem::path& file);
    bool convertPupilFiles(const std::filesystem::path& pupils, const std::filesystem::path& subjects,
                           const std::filesystem::path& pupilsTo, const std::filesystem::path& subjectsTo);
    bool renumberFile(const std::filesystem::path& from, const std::filesystem::path& to);
    bool convertWishFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // The old and new short names the wish file is converted by: every pseudonym, and every
    // teacher not renamed with its own name.
    std::vector<exchange::WishConversionRow> conversionTable() const;

    // "Filter": the ticked teachers go to the teacher selection; on OK exactly those chosen are ticked.
    void filterTeachers();
    // "Alt aktualisieren": the copy's current short names become the old names of the table;
    // "NEU aktualisieren": row n takes the current short name of teacher n as its new name.
    void refreshOldNames();
    void refreshNewNames();

    // The tab "ASV-Export": each file is loaded, changed and saved in steps of its own, its
    // lines shown as they are now.
    enum class AsvFile { Plan = 0, Pupils = 1, PupilSubjects = 2 }; // STDPlAN, STDSCHU, STDSCHUFACH
    bool loadAsvFile(AsvFile which, const std::filesystem::path& file);
    bool saveAsvFile(AsvFile which, const std::filesystem::path& file);
    // "Lehrer anonymisieren (mit gespeicherten Kürzeln)": in the lesson export the teacher field
    // gets the saved new short name (the next "L" number for one not saved yet) and the school
    // number "GY"; the number of short names replaced.
    std::size_t anonymiseAsvTeachers();
    void renumberAsvFile();
    void anonymiseAsvPupils();
    QListWidget* AsvList(AsvFile which) const { return m_asvLists[static_cast<std::size_t>(which)]; }
    QTabWidget* AsvPages() const { return m_asvPages; }
    QRadioButton* AsvPlanChoice() const { return m_asvPlanChoice; }
    QRadioButton* AsvPupilChoice() const { return m_asvPupilChoice; }
    QLabel* AsvLabel() const { return m_asvLabel; }

    // The tab "Wunschdatei anpassen": the old lines, the converted lines (red where the first
    // field became "?"), and the converted file.
    bool loadWishFile(const std::filesystem::path& file);
    void convertWishLines();
    bool saveWishFile(const std::filesystem::path& file);
    QListWidget* altLB() const { return m_wishOld; }
    QListWidget* neuLB() const { return m_wishNew; }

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
    QWidget* buildExportTab();
    QWidget* buildPupilTab();
    QWidget* buildAsvTab();
    QWidget* buildWishTab();
    QPushButton* pageButton(QWidget* page, QBoxLayout& box, const char* name, const char* caption,
                            std::function<void()> action);
    void showAsvFile(AsvFile which);
    QString chooseFile(bool save, const QString& caption);

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_copy;
    std::vector<exchange::Pseudonym> m_pseudonyms;
    std::mt19937 m_random;
    QListWidget* m_teachers = nullptr;
    QTableWidget* m_conversionGrid = nullptr;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_firstLetters = nullptr;
    QListWidget* m_secondLetters = nullptr;
    QListWidget* m_newNames = nullptr;
    QCheckBox* m_swapFirst = nullptr;
    QCheckBox* m_swapSecond = nullptr;
    QCheckBox* m_newLongNames = nullptr;
    std::array<QRadioButton*, 3> m_sort{};
    std::array<QRadioButton*, 3> m_oldNames{};
    QRadioButton* m_asvPlanChoice = nullptr;
    QRadioButton* m_asvPupilChoice = nullptr;
    QLabel* m_asvLabel = nullptr;
    QTabWidget* m_asvPages = nullptr;
    std::array<QListWidget*, 3> m_asvLists{};
    std::array<std::string, 3> m_asvFiles; // the bytes of each file as changed so far
    QListWidget* m_wishOld = nullptr;
    QListWidget* m_wishNew = nullptr;
    exchange::TextEncoding m_wishEncoding = exchange::TextEncoding::Windows1252;
    std::vector<std::string> m_wishLines;
    std::vector<exchange::ConvertedWishLine> m_wishConverted;
};

void ShowDeveloperAnonymisation(QWidget* owner, tdaten2& plan);

} // namespace korva
