/*
 * Runs two modal pickers, one choosing a teacher for a duty and one a duty for a teacher, with a
 * list on the left and a week plan on the right. In both, list rows and m_lines share their index,
 * and row 0 or no row means "none", passed on as number 0. Selecting a row only changes the plan
 * view; Commit writes the choice to the plan data, and the window closes with OK only if that
 * succeeds. Splitter and window placement are stored once per window, when it finishes or at the
 * latest when it is destroyed.
 */
#include "rooms/qt_supervision_pickers.h"

#include "planviews/qt_week_plan_grid.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using platform::toQString;

namespace korva {

namespace {

// Both windows store their list width under the same key "Split1"; separate sections keep the two
// values apart.
constexpr const char* kTeacherSection = "Aufsicht_L";
constexpr const char* kDutySection = "L_Aufsicht";

// The common frame: list left, splitter, buttons above the plan on the right.
template <class Window>
void buildFrame(Window& w, const char* cancelCaption, int listWidth)
{
    // Works on any window that has these member names; the two pickers declare them separately,
    // which is why this is a template.
    auto* layout = new QHBoxLayout(&w);
    w.Splitter = new QSplitter(Qt::Horizontal, &w);
    layout->addWidget(w.Splitter);
    // Created before the right-hand part, which makes the list index 0 of the splitter.
    // saveSettings relies on this when it stores sizes().value(0) as the list width.
    w.List = new QListWidget(w.Splitter);
    auto* right = new QWidget(w.Splitter);
    auto* rightLayout = new QVBoxLayout(right);
    auto* buttons = new QHBoxLayout;
    w.OkButton = new QPushButton(QStringLiteral("OK"), right);
    w.CancelButton = new QPushButton(toQString(cancelCaption), right);
    buttons->addWidget(w.OkButton);
    buttons->addWidget(w.CancelButton);
    buttons->addStretch();
    rightLayout->addLayout(buttons);
    w.Plan = new teinfachplan3(right);
    rightLayout->addWidget(w.Plan, 1);
    w.Splitter->setSizes({listWidth, 480});
    // A list width of 150 gives a window 710 wide. This is the size before any placement is
    // restored, so buildFrame must run ahead of RestoreFormPlacement.
    w.resize(listWidth + 560, 420);
}

int readInt(const char* section, const char* key, int def)
{
    return programState().MainIniFile ? programState().MainIniFile->ReadInteger(section, key, def) : def;
}

} // namespace

// --- teacher picker ---

Tauflform::Tauflform(QWidget* owner, std::size_t duty, tdaten2& plan)
    : FormWindow<QDialog>(owner), m_plan(plan), m_duty(duty)
{
    setObjectName(kTeacherPickerName);
    setWindowTitle(toQString(TeacherPickerCaption(plan, duty)));
    buildFrame(*this, "Abbruch", readInt(kTeacherSection, "Split1", 150));
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kTeacherSection);
    // The final 1 is only a starting number; SelectLine gives the plan the teacher of the chosen
    // line through SetKLR.
    Plan->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 2, 1);
    Plan->SetModus(2);
    m_lines = TeacherPickerLines(plan, duty);
    for (const PickerLine& line : m_lines)
        List->addItem(toQString(line.text));
    // Duties are numbered from 1 to AufsichtenZahl. Outside that range the search below is made
    // for teacher 0, the number Commit also uses for "none".
    const std::size_t current = duty >= 1 && duty <= plan.AufsichtenZahl ? plan.Aufsichten[duty].Lehrer : 0;
    const int first = static_cast<int>(PickerLineOf(m_lines, current));
    connect(List, &QListWidget::currentRowChanged, this, [this](int row) { SelectLine(row); });
    connect(List, &QListWidget::itemDoubleClicked, this, [this] {
        if (Commit())
            accept();
    });
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (Commit())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Covers OK and cancel alike, since QDialog emits finished for both.
    connect(this, &QDialog::finished, this, [this] { saveSettings(); });
    List->setCurrentRow(first);
    // The direct call brings the plan in line even if setCurrentRow changes nothing and so sends
    // no signal. If the signal did come, SelectLine runs twice with the same result. m_building is
    // still true here, so neither call moves the focus.
    SelectLine(first);
    m_building = false;
}

Tauflform::~Tauflform()
{
    saveSettings();
}

void Tauflform::SelectLine(int row)
{
    // Row is -1 when the list has no current item. With five lines, rows 1 to 4 show a plan and
    // everything else hides it.
    if (row <= 0 || row >= static_cast<int>(m_lines.size())) {
        Plan->setVisible(false);
        return;
    }
    Plan->setVisible(true);
    Plan->SetKLR(static_cast<int>(m_lines[row].number));
    Plan->SetModus(2);
    Plan->UpdateView(refresh::Everything);
    // Marks the duty's slot after the full update, the same order SetPlanMode of the other picker
    // uses to bring its mark back.
    if (m_duty >= 1 && m_duty <= m_plan.AufsichtenZahl)
        Plan->MarkSupervisionSlot(m_plan.Aufsichten[m_duty].Slot, m_plan.Aufsichten[m_duty].Lage, 1);
    if (!m_building)
        List->setFocus();
}

bool Tauflform::Commit()
{
    const int row = List->currentRow();
    const std::size_t teacher = row > 0 && row < static_cast<int>(m_lines.size()) ? m_lines[row].number : 0;
    // Number 0 goes through the same call as a real teacher. On refusal the warning appears and
    // false keeps the window open, so another line can be tried.
    if (SetDutyTeacher(m_plan, m_duty, teacher))
        return true;
    ShowWarning("Lehrkraft passt nicht.");
    return false;
}

void Tauflform::saveSettings()
{
    if (m_saved || !programState().MainIniFile)
        return;
    // Set on the first save, so that the destructor does not write again after finished has
    // already done so.
    m_saved = true;
    SaveFormPlacement(*programState().MainIniFile, *this, kTeacherSection);
    programState().MainIniFile->WriteInteger(kTeacherSection, "Split1", Splitter->sizes().value(0, 150));
}

// --- duty picker ---

Tlaufform::Tlaufform(QWidget* owner, std::size_t position, std::size_t teacher, tdaten2& plan)
    : FormWindow<QDialog>(owner), m_plan(plan), m_position(position), m_teacher(teacher)
{
    setObjectName(kDutyPickerName);
    setWindowTitle(toQString(DutyPickerCaption(plan, teacher)));
    buildFrame(*this, "Abbrechen", readInt(kDutySection, "Split1", 180));
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kDutySection);
    // The stored value passes through PickerPlanMode, as in SetPlanMode, so an ini entry is
    // treated like a menu choice.
    m_planMode = PickerPlanMode(readInt(kDutySection, "Planmodus", 2));
    Plan->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 2, static_cast<int>(teacher));
    Plan->SetModus(m_planMode);
    Plan->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Plan, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Klasse Fach"), this, [this] { SetPlanMode(1); });
        menu.addAction(QStringLiteral("Fach Raum"), this, [this] { SetPlanMode(2); });
        // The position arrives in the coordinates of Plan and the menu needs screen coordinates.
        // exec blocks until the menu closes, so the local menu lives long enough.
        menu.exec(Plan->mapToGlobal(at));
    });
    m_lines = DutyPickerLines(plan, teacher);
    for (const PickerLine& line : m_lines)
        List->addItem(toQString(line.text));
    const int first = static_cast<int>(PickerLineOf(m_lines, TeacherDutyAtPosition(plan, teacher, position)));
    connect(List, &QListWidget::currentRowChanged, this, [this](int row) { SelectLine(row); });
    connect(List, &QListWidget::itemDoubleClicked, this, [this] {
        if (Commit())
            accept();
    });
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (Commit())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] { saveSettings(); });
    // The teacher stays the same in this window, so one full update is enough here; later
    // selections only move the mark. It comes before SelectLine, which sets the first mark.
    Plan->UpdateView(refresh::Everything);
    List->setCurrentRow(first);
    SelectLine(first);
    m_building = false;
}

Tlaufform::~Tlaufform()
{
    saveSettings();
}

void Tlaufform::mark(std::size_t duty, int kind)
{
    // Duty 0 does nothing, so callers can pass "no duty" without a check of their own.
    if (duty >= 1 && duty <= m_plan.AufsichtenZahl)
        Plan->MarkSupervisionSlot(m_plan.Aufsichten[duty].Slot, m_plan.Aufsichten[duty].Lage, kind);
}

void Tlaufform::SelectLine(int row)
{
    // The old mark has to go first. If the same duty is chosen again, as can happen in the
    // constructor, the reverse order would end with its mark removed. Going from duty 7 to duty 4
    // calls mark(7, 0) and then mark(4, 1).
    mark(m_marked, 0);
    m_marked = row > 0 && row < static_cast<int>(m_lines.size()) ? m_lines[row].number : 0;
    mark(m_marked, 1);
    if (!m_building)
        List->setFocus();
}

void Tlaufform::SetPlanMode(int mode)
{
    m_planMode = PickerPlanMode(mode);
    Plan->SetModus(m_planMode);
    Plan->UpdateView(refresh::Everything);
    // The selection has not changed, so the mark is set again on the updated plan. m_planMode is
    // written to the ini file by saveSettings.
    mark(m_marked, 1);
}

bool Tlaufform::Commit()
{
    const int row = List->currentRow();
    const std::size_t duty = row > 0 && row < static_cast<int>(m_lines.size()) ? m_lines[row].number : 0;
    // Teacher comes before position here, while the constructor takes position first. Both are
    // std::size_t, so the compiler does not notice a swap.
    if (SetTeacherDutyAtPosition(m_plan, m_teacher, m_position, duty))
        return true;
    ShowWarning("Aufsicht passt nicht");
    return false;
}

void Tlaufform::saveSettings()
{
    if (m_saved || !programState().MainIniFile)
        return;
    m_saved = true;
    SaveFormPlacement(*programState().MainIniFile, *this, kDutySection);
    programState().MainIniFile->WriteInteger(kDutySection, "Split1", Splitter->sizes().value(0, 180));
    programState().MainIniFile->WriteInteger(kDutySection, "Planmodus", m_planMode);
}

bool ShowTeacherPicker(QWidget* owner, tdaten2& plan, std::size_t duty)
{
    Tauflform window(owner, duty, plan);
    // accept() is called only after a successful Commit, so when OK closes the window the plan
    // data already holds the new teacher.
    return platform::dialogs().modal({kTeacherPickerName, &window, [&window] { return window.exec(); }}) ==
           QDialog::Accepted;
}

bool ShowDutyPicker(QWidget* owner, tdaten2& plan, std::size_t teacher, std::size_t position)
{
    // The order of teacher and position changes between this function's parameters and the
    // constructor's; keep them matched by name when editing.
    Tlaufform window(owner, position, teacher, plan);
    return platform::dialogs().modal({kDutyPickerName, &window, [&window] { return window.exec(); }}) ==
           QDialog::Accepted;
}

} // namespace korva
