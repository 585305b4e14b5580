/*
 * Lets the user create, rename, delete and fill the class, teacher and room groups of a plan.
 * setKind picks the kind, rebuildList lists its groups and showGroup loads one into the right-hand
 * side. The editing methods change the plan at once and then reload from it, so only a typed but
 * not yet accepted name lives in the widgets. Group numbers start at 1, and m_group 0 means that
 * none is shown. The constructor leaves the lists empty, so setKind has to follow it.
 */
#include "basedata/qt_groups_window.h"

#include "basedata/groups_dialog_logic.h"

#include "planviews/qt_selection_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korva {

namespace {
constexpr const char* kGroupsSection = "LGruppen";
QString groupsQ(const std::string& text) { return platform::toQString(text); }
} // namespace

Tlgruppenform::Tlgruppenform(QWidget* owner, tdaten2& plan) : FormWindow(owner), m_plan(plan)
{
    setObjectName(QStringLiteral("lgruppenform"));
    setWindowTitle(QStringLiteral("Gruppen anlegen und bearbeiten"));
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* kinds = new QGroupBox(QStringLiteral("Was wird bearbeitet?"), this);
    auto* kindsLayout = new QVBoxLayout(kinds);
    m_kinds = new QButtonGroup(this);
    // The button ids 1 to 3 are the kind numbers themselves: idClicked hands them unchanged to
    // setKind, so the order of the captions matters.
    int id = 1;
    for (const char* caption : {"Klassengruppen", "Lehrergruppen", "Raumgruppen"}) {
        auto* radio = new QRadioButton(QString::fromLatin1(caption), kinds);
        m_kinds->addButton(radio, id++);
        kindsLayout->addWidget(radio);
    }
    left->addWidget(kinds);
    m_listBox = new QGroupBox(this);
    auto* listLayout = new QVBoxLayout(m_listBox);
    m_groups = new QListWidget(m_listBox);
    m_groups->setObjectName(QStringLiteral("LGruppen_LB"));
    listLayout->addWidget(m_groups);
    left->addWidget(m_listBox, 1);
    auto* add = new QPushButton(groupsQ("Gruppe hinzuf\xFCgen"), this);
    auto* remove = new QPushButton(groupsQ("Markierte Gruppe l\xF6schen"), this);
    m_subjectGroup = new QPushButton(groupsQ("Alle Lehrer eines Faches als Gruppe hinzuf."), this);
    for (QPushButton* b : {add, remove, m_subjectGroup})
        left->addWidget(b);
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Bezeichnung"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("NameEdit"));
    m_name->setMaxLength(25);
    nameRow->addWidget(m_name, 1);
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFC escape.
    auto* rename = new QPushButton(groupsQ("Bezeichnung \xFC" "bernehmen"), this);
    nameRow->addWidget(rename);
    right->addLayout(nameRow);
    m_memberBox = new QGroupBox(this);
    auto* memberLayout = new QVBoxLayout(m_memberBox);
    m_members = new QPlainTextEdit(m_memberBox);
    m_members->setObjectName(QStringLiteral("Memo_Elemente"));
    m_members->setReadOnly(true);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the text field itself
    // would miss the double click.
    m_members->viewport()->installEventFilter(this);
    memberLayout->addWidget(m_members);
    right->addWidget(m_memberBox, 1);
    m_ordered = new QCheckBox(groupsQ("Reihenfolge ber\xFC" "cksichtigen"), this);
    right->addWidget(m_ordered);
    m_order = new QListWidget(this);
    m_order->setObjectName(QStringLiteral("ListBox1"));
    m_order->setDragDropMode(QAbstractItemView::InternalMove);
    right->addWidget(m_order, 1);
    columns->addLayout(right, 2);
    layout->addLayout(columns, 1);
    auto* closeButton = new QPushButton(QStringLiteral("Schlie\xDF" "en"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(closeButton, 0, Qt::AlignRight);

    connect(m_kinds, &QButtonGroup::idClicked, this, &Tlgruppenform::setKind);
    // Row -1, no selection, becomes group 0 and clears the right-hand side.
    connect(m_groups, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            showGroup(static_cast<std::size_t>(row + 1));
    });
    connect(add, &QPushButton::clicked, this, &Tlgruppenform::addGroup);
    connect(remove, &QPushButton::clicked, this, &Tlgruppenform::deleteGroup);
    connect(m_subjectGroup, &QPushButton::clicked, this, &Tlgruppenform::addSubjectGroup);
    connect(rename, &QPushButton::clicked, this, &Tlgruppenform::renameGroup);
    // toggled also fires when showGroup sets the box; without the m_filling test, merely
    // displaying a group would write to the plan.
    connect(m_ordered, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling && m_group != 0)
            SetGroupOrdered(m_plan, m_kind, m_group, on);
    });
    // Qt reports the target as the row before which the entry is inserted, counted before the
    // move. Dragging row 0 behind row 2 gives start 0 and row 3, so the new row is 2; dragging row
    // 3 up to row 1 needs no correction.
    connect(m_order->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                if (!m_filling)
                    moveMember(start, row > start ? row - 1 : row);
            });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 440);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kGroupsSection);
}

void Tlgruppenform::setKind(int kind)
{
    // A number outside 1 to 3 falls back to classes. Checking the button does not call setKind
    // again, since idClicked reports only clicks.
    m_kind = kind >= 1 && kind <= 3 ? kind : 1;
    if (QAbstractButton* b = m_kinds->button(m_kind))
        b->setChecked(true);
    m_subjectGroup->setVisible(m_kind == 2);
    m_listBox->setTitle(groupsQ(GroupListCaption(m_kind)));
    rebuildList(1);
}

// Fills the list again from the plan and selects group `chosen`, counted from 1. Clearing and
// selecting emit currentRowChanged, so m_filling holds the handler back and showGroup runs once at
// the end.
void Tlgruppenform::rebuildList(std::size_t chosen)
{
    m_filling = true;
    m_groups->clear();
    for (const std::string& name : GroupNames(m_plan, m_kind))
        m_groups->addItem(groupsQ(name));
    m_groups->setVisible(m_groups->count() > 0);
    // With two groups left, a request for group 3 becomes 0, which gives row -1 and an empty
    // right-hand side. The same happens to setKind's request for group 1 when the kind has no
    // groups.
    if (chosen > GroupCount(m_plan, m_kind))
        chosen = 0;
    m_groups->setCurrentRow(static_cast<int>(chosen) - 1);
    m_filling = false;
    showGroup(chosen);
}

void Tlgruppenform::showGroup(std::size_t n)
{
    m_filling = true;
    m_order->clear();
    const TKLRGruppe* g = GroupOfKind(m_plan, m_kind, n);
    // The lookup decides: a number without a group leaves m_group at 0, which makes rename, delete
    // and the order box do nothing.
    m_group = g ? n : 0;
    const std::string caption = GroupMembersCaption(m_kind) + " (Mit Doppelklick bearbeiten)";
    if (g) {
        const auto entityKind = static_cast<TKLRArt>(m_kind);
        m_members->setPlainText(groupsQ(DescribeSelectionSet(m_plan, entityKind, g->Menge)));
        m_name->setText(groupsQ(g->Name.str()));
        m_memberBox->setTitle(groupsQ(g->Name.str() + ": " + caption));
        m_ordered->setChecked((g->Flags & kGroupOrdered) != 0);
        // Entry 0 of Mitglieder is skipped, so list row 0 shows member 1; moveMember adds the same
        // 1 when it goes back.
        for (std::size_t i = 1; i < g->Mitglieder.size(); ++i)
            m_order->addItem(groupsQ(GetEntityName(m_plan, g->Mitglieder[i], entityKind)));
    } else {
        m_members->clear();
        m_name->clear();
        m_memberBox->setTitle(groupsQ(caption));
        m_ordered->setChecked(false);
    }
    m_filling = false;
}

void Tlgruppenform::addGroup()
{
    TAuswahlMenge members{};
    if (!SelectEntitySet(m_plan, static_cast<TKLRArt>(m_kind), members))
        return;
    // A result of 0 means no group was added and the display stays; otherwise the last group is
    // selected.
    if (AddGroupWithMembers(m_plan, m_kind, members) != 0)
        rebuildList(GroupCount(m_plan, m_kind));
}

void Tlgruppenform::renameGroup()
{
    if (m_group == 0)
        return;
    // When the name is not accepted nothing is reloaded, so the typed text stays in the field for
    // correction.
    if (RenameGroup(m_plan, m_kind, m_group, platform::fromQString(m_name->text())))
        rebuildList(m_group);
}

void Tlgruppenform::deleteGroup()
{
    if (m_group == 0)
        return;
    DeleteGroup(m_plan, m_kind, m_group);
    rebuildList(1);
}

void Tlgruppenform::editMembers()
{
    TKLRGruppe* g = GroupOfKind(m_plan, m_kind, m_group);
    if (!g)
        return;
    // The selection works on a copy of the set, so cancelling leaves the group as it was.
    TAuswahlMenge members = g->Menge;
    if (!SelectEntitySet(m_plan, static_cast<TKLRArt>(m_kind), members))
        return;
    ChangeGroupMembers(m_plan, m_kind, m_group, members);
    rebuildList(m_group);
}

void Tlgruppenform::addSubjectGroup()
{
    std::uint16_t subject = 0;
    // Subject groups exist for teachers only, so the kind is tested here as well as by hiding the
    // button. Subject 0 counts as no choice.
    if (m_kind != 2 || !SelectOneEntity(m_plan, EntityKind::Subjects, subject) || subject == 0)
        return;
    if (const std::size_t n = AddSubjectTeacherGroup(m_plan, subject); n != 0)
        rebuildList(n);
}

void Tlgruppenform::moveMember(int from, int to)
{
    if (from < 0 || to < 0)
        return;
    // Rows count from 0 and members from 1: a move from row 0 to row 2 becomes member 1 to 3.
    // Reloading then shows the order the plan holds.
    MoveGroupMember(m_plan, m_kind, m_group, static_cast<std::size_t>(from) + 1, static_cast<std::size_t>(to) + 1);
    showGroup(m_group);
}

bool Tlgruppenform::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the double click from the text field, which would otherwise select a
    // word.
    if (watched == m_members->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        editMembers();
        return true;
    }
    return FormWindow::eventFilter(watched, event);
}

void Tlgruppenform::done(int result)
{
    // The flag lets the placement be saved once even if done is called again, and before the base
    // class closes the window.
    if (!m_closed) {
        m_closed = true;
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kGroupsSection);
    }
    FormWindow::done(result);
}

void ShowGroupsDialog(QWidget* owner, tdaten2& plan, int kind)
{
    // The window lives on the stack, so the modal call has to finish before this function returns.
    // Its result is ignored because the edits are already in the plan.
    Tlgruppenform window(owner, plan);
    window.setKind(kind);
    platform::ModalRequest request;
    request.name = "Tlgruppenform";
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
}

} // namespace korva
