#pragma once
// `TRaumAuto`, the window "Automatische Raumvergabe": rooms given to placed lessons in stages,
// improvement searches, room tests, the manual room window for chosen units, subject rooms
// afterwards, single room problems, consultation rooms and the teacher-room principle. The
// decisions are automatic_rooms_logic, teacher_rooms_logic and the room solver; the window shows
// them and passes the user's choices on.

#include "rooms/automatic_rooms_logic.h"

#include "plandata/entity_kinds.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class QTextEdit;

namespace korva {

struct tdaten2;

inline constexpr const char* kAutomaticRoomWindowName = "TRaumAuto";

class TRaumAuto : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TRaumAuto(QWidget* owner, tdaten2& plan);
    ~TRaumAuto() override;

    // Runs a stage button: one of the stages 1..6 of the distribution.
    void RunStage(int stage);
    void SearchImprovements();
    void RunRoomTests();
    void WriteProblemList();
    void SelectProblemLine(int row);
    void SearchSolutions();
    void ApplySolution();
    void ListSubjectRoomGaps();
    void SetConsultationRoom(std::size_t room);
    void AssignConsultationRooms();
    void RemoveConsultationRooms();
    void ClearTeacherRooms();
    void AssignFixedRooms();
    void AssignRoomGroups();
    RoomStageChoices& choices() { return m_choices; }
    TAuswahlMenge& consultationTeachers() { return m_consultationTeachers; }

    QTabWidget* Pages = nullptr;
    // The pages and the result panel beside them; their widths are kept as "Register" and "Pa12_w".
    QSplitter* PanelSplitter = nullptr;
    QLabel* ResultCaption = nullptr;
    QListWidget* ResultList = nullptr;
    QListWidget* ClassMemo = nullptr;
    QLabel* ClassMemoCaption = nullptr;
    std::vector<QPushButton*> StageButtons; // in button order, then "6. Suche Verbesserungen"
    std::vector<QCheckBox*> OptionBoxes;
    QSpinBox* LocationLimit = nullptr;
    QListWidget* PreferredSubjects = nullptr;
    QListWidget* ExcludedRooms = nullptr;
    QListWidget* SubjectExcludedRooms = nullptr; // the same choice on the subject-room page
    std::vector<QCheckBox*> TestBoxes;
    QPushButton* TestButton = nullptr;
    QPushButton* MultipleRoomsButton = nullptr;
    QPushButton* MultipleTeacherRoomsButton = nullptr;
    QButtonGroup* ManualKind = nullptr;
    QPushButton* OpenManualButton = nullptr;
    QPushButton* ShowDistributionButton = nullptr;
    QPushButton* RoomPlansButton = nullptr;
    QListWidget* SubjectRoomMemo = nullptr;
    QPushButton* SubjectRoomButton = nullptr;
    QListWidget* ProblemList = nullptr;
    QLabel* ProblemInfo = nullptr;
    QButtonGroup* SolutionMethod = nullptr;
    QPushButton* SearchSolutionsButton = nullptr;
    QListWidget* SolutionList = nullptr;
    QPushButton* ApplySolutionButton = nullptr;
    QPushButton* ProblemListButton = nullptr;
    QListWidget* SpecialHourList = nullptr;
    QListWidget* ConsultationTeachers = nullptr;
    QListWidget* ConsultationRoom = nullptr;
    QPushButton* AssignConsultationButton = nullptr;
    QPushButton* RemoveConsultationButton = nullptr;
    QListWidget* PrincipleTeachers = nullptr;
    QPushButton* ClearTeacherRoomsButton = nullptr;
    QPushButton* FixedTeacherRoomsButton = nullptr;
    QPushButton* TeacherRoomGroupsButton = nullptr;
    QListWidget* TeacherRoomProblems = nullptr;
    QPushButton* TeacherRoomPrintButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildStagesPage();
    QCheckBox* addOption(QGroupBox* group, QVBoxLayout* layout, const char* text, std::uint16_t bit, bool visible = true);
    void buildTestsPage();
    void buildManualPage();
    TAuswahlMenge chooseManualUnits(bool& ok);
    void buildSubjectRoomsPage();
    void buildProblemsPage();
    void buildConsultationPage();
    void buildTeacherRoomsPage();
    void buildButtonRow(QVBoxLayout* outer);
    void connectSelectionLists();
    void readOptions();
    void showOptions();
    void showResult(const std::string& caption, const std::vector<std::string>& lines);
    void pageChanged(int index);
    void showClassMemo();
    void showSetList(QListWidget* list, TKLRArt kind, const TAuswahlMenge& set);
    std::uint16_t testFlags() const;
    std::size_t chosenSpecialHour() const;
    void showTeacherRoomProblems(const std::vector<std::string>& problems);
    void loadSettings();
    void saveSettings();

    tdaten2& m_plan;
    RoomStageChoices m_choices;
    std::vector<std::uint16_t> m_optionBits;
    std::vector<std::uint16_t> m_testBits;
    TRaumLoesungArr m_solutions;
    std::vector<TaggedLine> m_problemLines;
    std::size_t m_problemUnit = 0;
    std::size_t m_problemSlot = 0;
    TAuswahlMenge m_subjectRoomUnits{};
    TAuswahlMenge m_consultationTeachers{};
    TAuswahlMenge m_principleTeachers{};
    std::size_t m_consultationRoom = 0;
    bool m_saved = false;
    bool m_shown = false;
};

// Shows the window modally on the open plan; returns when it closes.
void ShowAutomaticRoomWindow(QWidget* owner, tdaten2& plan);

} // namespace korva
