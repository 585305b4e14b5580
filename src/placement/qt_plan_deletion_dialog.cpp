/*
 * Lets the planner put together a deletion of timetable plans and carries it out. The constructor
 * derives a starting choice from the plan kind, builds the widgets and copies the choice into
 * them; from then on m_choice is the state that counts. Check boxes are read back into it by
 * cblesen, while the sets of plans, slots, subjects and special hours are edited through the
 * chooseSet hook and then shown as text in the memos. The delete button is locked until the
 * settings have been confirmed once, and its handler reads the boxes again before it hands
 * m_choice to RunPlanDeletion.
 */
#include "placement/qt_plan_deletion_dialog.h"

#include "placement/qt_window_hooks.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korva {

namespace {

// The captions are written as CP1252 bytes, \xE4 for ä or \xDF for ß. They must be converted here,
// because QString's own constructor reads a char pointer as UTF-8 and would spoil the umlauts.
QString deletionQ(const std::string& cp1252) { return platform::toQString(cp1252); }

QPushButton* deletionButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(deletionQ(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox* deletionCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QCheckBox(deletionQ(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Read-only, so the text changes only when the dialog writes it from m_choice. The height cap
// keeps the memos from pushing the groups apart.
QPlainTextEdit* deletionMemo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setMaximumHeight(70);
    return m;
}

// An installed describeSet hook takes precedence; without one the text comes from
// DescribeSelectionSet.
std::string deletionDescribe(const tdaten2& plan, TKLRArt kind, const TAuswahlMenge& set)
{
    if (placementWindowHooks().describeSet)
        return placementWindowHooks().describeSet(plan, kind, set);
    return DescribeSelectionSet(plan, kind, set);
}

constexpr const char* kDeletionHelpPage = "k_loeschen.html#plaene";

} // namespace

TLoeschform::TLoeschform(QWidget* owner, std::uint16_t options, const TAuswahlMenge& plans, std::uint8_t kind,
                         tdaten2& plan)
    : FormWindow<QDialog>(owner), m_plan(plan)
{
    setObjectName(QStringLiteral("Loeschform"));
    setWindowTitle(deletionQ("Pl\xE4ne l\xF6schen"));
    setModal(true);
    // Planart->button(m_choice.kind - 1) below is null outside ids 0 to 2, so the choice needs a
    // kind from 1 to 3. With kind 0, for example, the class defaults are loaded and the caller's
    // option bits replace theirs.
    if (kind >= 1 && kind <= 3) {
        m_choice = PlanDeletionChoice::Defaults(kind);
    } else {
        m_choice = PlanDeletionChoice::Defaults(1);
        m_choice.options = options;
        m_choice.SetOption(kDeleteLocks, options & kDeleteLocks);
    }
    // Set after both branches, so the caller's plans and the question before a deletion win over
    // whatever the defaults hold.
    m_choice.plans = plans;
    m_choice.ask = true;

    auto* layout = new QGridLayout(this);
    PlanartGroup = new QGroupBox(deletionQ("Planart"), this);
    PlanartGroup->setObjectName(QStringLiteral("Planart"));
    auto* pk = new QVBoxLayout(PlanartGroup);
    Planart = new QButtonGroup(this);
    // The literal for "Fächer" is split because a hex escape swallows all hex digits that follow:
    // "\xE4cher" would take the c into the escape.
    const char* kinds[] = {"Klassenpl\xE4ne", "Lehrerpl\xE4ne (F\xE4" "cher)", "Raumpl\xE4ne"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(deletionQ(kinds[i]), PlanartGroup);
        Planart->addButton(r, i);
        pk->addWidget(r);
    }
    Planart->button(m_choice.kind - 1)->setChecked(true);

    auto* choiceGroup = new QGroupBox(deletionQ("Auswahl"), this);
    auto* cg = new QVBoxLayout(choiceGroup);
    AuswahlMemo = deletionMemo(choiceGroup, "AuswahlMemo");
    AuswahlBtn = deletionButton(choiceGroup, "AuswahlBtn", "Auswahl bearbeiten");
    cg->addWidget(AuswahlMemo);
    cg->addWidget(AuswahlBtn);

    auto* timeGroup = new QGroupBox(deletionQ("Zeitfilter"), this);
    auto* tg = new QVBoxLayout(timeGroup);
    ZeitfilterMemo = deletionMemo(timeGroup, "ZeitfilterMemo");
    ZeitfilterBtn = deletionButton(timeGroup, "ZeitfilterBtn", "Zeitfilter bearbeiten");
    VormittagBtn = deletionButton(timeGroup, "VormittagBtn", "Nur Vormittagsstunden");
    NachmittagBtn = deletionButton(timeGroup, "NachmittagBtn", "Nur Nachmittagsstunden");
    tg->addWidget(ZeitfilterMemo);
    for (QPushButton* b : {ZeitfilterBtn, VormittagBtn, NachmittagBtn})
        tg->addWidget(b);

    auto* subjectGroup = new QGroupBox(deletionQ("F\xE4" "cher"), this);
    auto* sg = new QVBoxLayout(subjectGroup);
    FaecherMemo = deletionMemo(subjectGroup, "FaecherMemo");
    FaecherBtn = deletionButton(subjectGroup, "FaecherBtn", "Bearbeiten");
    sg->addWidget(FaecherMemo);
    sg->addWidget(FaecherBtn);

    SonderGroup = new QGroupBox(deletionQ("Sonderstunden"), this);
    SonderGroup->setObjectName(QStringLiteral("SonderGroup"));
    auto* so = new QVBoxLayout(SonderGroup);
    SonderMemo = deletionMemo(SonderGroup, "SonderMemo");
    SonderBtn = deletionButton(SonderGroup, "SonderBtn", "Bearbeiten");
    so->addWidget(SonderMemo);
    so->addWidget(SonderBtn);

    auto* optionGroup = new QGroupBox(deletionQ("Optionen"), this);
    auto* og = new QVBoxLayout(optionGroup);
    EinheitenCB = deletionCheck(optionGroup, "EinheitenCB", "Verplante Einheiten l\xF6schen");
    SperrungenCB = deletionCheck(optionGroup, "SperrungenCB", "Auch Sperrungen l\xF6schen");
    SonderCB = deletionCheck(optionGroup, "SonderCB", "Auch Sonderstunden l\xF6schen");
    FixiertCB = deletionCheck(optionGroup, "FixiertCB", "Auch fixierte Stunden l\xF6schen");
    NachfragenCB = deletionCheck(optionGroup, "NachfragenCB", "Bei jeder L\xF6schung nachfragen");
    AufsichtenCB = deletionCheck(optionGroup, "AufsichtenCB", "Lehrkr\xE4" "fte aus Aufsichten l\xF6schen");
    for (QCheckBox* b : {EinheitenCB, SperrungenCB, SonderCB, FixiertCB, NachfragenCB, AufsichtenCB})
        og->addWidget(b);

    auto* buttons = new QHBoxLayout;
    BestaetigenBtn = deletionButton(this, "BestaetigenBtn", "Einstellungen best\xE4tigen");
    LoeschBtn = deletionButton(this, "LoeschBtn", "Pl\xE4ne l\xF6schen");
    LoeschBtn->setEnabled(false);
    HilfeBtn = deletionButton(this, "HilfeBtn", "Hilfe");
    HilfeBtn->setEnabled(static_cast<bool>(placementWindowHooks().showManual));
    SchliessenBtn = deletionButton(this, "SchliessenBtn", "Schlie\xDF" "en");
    for (QPushButton* b : {BestaetigenBtn, LoeschBtn, HilfeBtn, SchliessenBtn})
        buttons->addWidget(b);

    layout->addWidget(PlanartGroup, 0, 0);
    layout->addWidget(choiceGroup, 0, 1);
    layout->addWidget(timeGroup, 1, 0);
    layout->addWidget(subjectGroup, 1, 1);
    layout->addWidget(optionGroup, 2, 0);
    layout->addWidget(SonderGroup, 2, 1);
    layout->addLayout(buttons, 3, 0, 1, 2);

    // These four buttons open the chooser and are dead without the hook. The morning and afternoon
    // buttons stay usable, since they work on m_choice alone.
    const bool choosing = static_cast<bool>(placementWindowHooks().chooseSet);
    for (QPushButton* b : {AuswahlBtn, ZeitfilterBtn, FaecherBtn, SonderBtn})
        b->setEnabled(choosing);
    // In a QPlainTextEdit the viewport receives the mouse events, so a filter on the memo itself
    // would miss the double clicks.
    for (QPlainTextEdit* m : {AuswahlMemo, ZeitfilterMemo, SonderMemo})
        m->viewport()->installEventFilter(this);

    connect(Planart, &QButtonGroup::idClicked, this, [this](int id) { PlanKindChanged(id); });
    // clicked is not emitted by setChecked. showOptions can therefore set one box after the other
    // without cblesen reading a half-updated state back into m_choice.
    for (QCheckBox* b : {SperrungenCB, NachfragenCB, SonderCB, FixiertCB, EinheitenCB})
        connect(b, &QCheckBox::clicked, this, [this] { cblesen(); });
    connect(AufsichtenCB, &QCheckBox::clicked, this, [this](bool on) { m_choice.removeSupervisions = on; });
    connect(AuswahlBtn, &QPushButton::clicked, this, [this] { EditPlans(); });
    connect(ZeitfilterBtn, &QPushButton::clicked, this, [this] { EditTimeFilter(); });
    connect(VormittagBtn, &QPushButton::clicked, this, [this] {
        m_choice.MorningOnly(m_plan);
        refreshMemos();
    });
    connect(NachmittagBtn, &QPushButton::clicked, this, [this] {
        m_choice.AfternoonOnly(m_plan);
        refreshMemos();
    });
    connect(FaecherBtn, &QPushButton::clicked, this, [this] { EditSubjects(); });
    connect(SonderBtn, &QPushButton::clicked, this, [this] { EditSpecialHours(); });
    // Nothing locks the button again after this; changes made after the confirmation are picked up
    // by the second read in LoeschBtnClick.
    connect(BestaetigenBtn, &QPushButton::clicked, this, [this] {
        cblesen();
        LoeschBtn->setEnabled(true);
    });
    connect(LoeschBtn, &QPushButton::clicked, this, [this] { LoeschBtnClick(); });
    connect(SchliessenBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(HilfeBtn, &QPushButton::clicked, this, [] {
        if (placementWindowHooks().showManual)
            placementWindowHooks().showManual(kDeletionHelpPage);
    });

    showOptions();
    refreshMemos();
}

// The reverse of cblesen. It touches nearly all option widgets, so it may run only once they have
// been created.
void TLoeschform::showOptions()
{
    EinheitenCB->setChecked(m_choice.options & kDeleteLessons);
    SperrungenCB->setChecked(m_choice.options & kDeleteLocks);
    SonderCB->setChecked(m_choice.options & kDeleteSpecialHours);
    FixiertCB->setChecked(m_choice.options & kDeleteFixed);
    NachfragenCB->setChecked(m_choice.ask);
    AufsichtenCB->setEnabled(m_choice.kind == 2);
    AufsichtenCB->setChecked(m_choice.removeSupervisions);
    SonderGroup->setVisible(m_choice.options & kDeleteSpecialHours);
}

void TLoeschform::cblesen()
{
    // Starting from 0 makes an unticked box drop its bit. It also drops option bits that have no
    // box here.
    m_choice.options = 0;
    m_choice.SetOption(kDeleteLessons, EinheitenCB->isChecked());
    m_choice.SetOption(kDeleteLocks, SperrungenCB->isChecked());
    m_choice.SetOption(kDeleteSpecialHours, SonderCB->isChecked());
    m_choice.SetOption(kDeleteFixed, FixiertCB->isChecked());
    m_choice.ask = NachfragenCB->isChecked();
    // Supervision duties concern teacher plans (kind 2); for classes and rooms a tick is ignored.
    m_choice.removeSupervisions = m_choice.kind == 2 && AufsichtenCB->isChecked();
    SonderGroup->setVisible(SonderCB->isChecked());
    SonderMemo->setPlainText(deletionQ(DescribeChosenSpecialHours(m_plan, m_choice.specialHours)));
}

// Button ids run from 0 to 2 and kinds from 1 to 3, so a click on the second button, id 1, gives
// kind 2, the teachers.
void TLoeschform::PlanKindChanged(int item)
{
    // The chosen numbers belong to the old kind: class 3 is not teacher 3.
    m_choice.SwitchKind(static_cast<std::uint8_t>(item + 1));
    AufsichtenCB->setEnabled(m_choice.kind == 2);
    // Switching to teachers ticks the box anew. The handler of clicked does not run for this, but
    // cblesen reads the tick before a deletion.
    AufsichtenCB->setChecked(m_choice.kind == 2);
    refreshMemos();
}

void TLoeschform::refreshMemos()
{
    AuswahlMemo->setPlainText(deletionQ(deletionDescribe(m_plan, m_choice.kind, m_choice.plans)));
    FaecherMemo->setPlainText(deletionQ(deletionDescribe(m_plan, EntityKind::Subjects, m_choice.subjects)));
    ZeitfilterMemo->setPlainText(deletionQ(deletionDescribe(m_plan, EntityKind::Slots, m_choice.timeFilter)));
    SonderMemo->setPlainText(deletionQ(DescribeChosenSpecialHours(m_plan, m_choice.specialHours)));
}

void TLoeschform::LoeschBtnClick()
{
    cblesen();
    // The count may also be -1 for a cancel; the refresh below goes out in either case, and the
    // dialog stays open for a further run.
    m_lastCount = RunPlanDeletion(m_plan, m_choice);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TLoeschform::EditPlans()
{
    // The hook is tested although the button is disabled without it, because a double click on the
    // memo also leads here. The chooser changes the set in place and returns true when there is
    // something new to show.
    if (placementWindowHooks().chooseSet && placementWindowHooks().chooseSet(this, m_plan, m_choice.kind, m_choice.plans))
        refreshMemos();
}

void TLoeschform::EditTimeFilter()
{
    if (placementWindowHooks().chooseSet && placementWindowHooks().chooseSet(this, m_plan, EntityKind::Slots, m_choice.timeFilter))
        refreshMemos();
}

void TLoeschform::EditSubjects()
{
    if (placementWindowHooks().chooseSet && placementWindowHooks().chooseSet(this, m_plan, EntityKind::Subjects, m_choice.subjects))
        refreshMemos();
}

void TLoeschform::EditSpecialHours()
{
    if (!placementWindowHooks().chooseSet)
        return;
    // The selection numbers special hours from 1 for special hour 0; member 1 (the locks) stays.
    TAuswahlMenge set = m_choice.specialHours;
    if (placementWindowHooks().chooseSet(this, m_plan, EntityKind::SpecialHours, set)) {
        // The chooser works on a copy, so a cancel leaves the old set alone. The lock member has
        // to be read before the copy replaces the set: with {1, 4} before and {5} chosen, the
        // result is {1, 5}.
        const bool locks = IsSetMember(1, m_choice.specialHours);
        m_choice.specialHours = set;
        AssignSetMember(1, m_choice.specialHours, locks);
        refreshMemos();
    }
}

bool TLoeschform::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the double click, so the memo does not also select the word under
    // the mouse. Everything else goes on to the base class.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == AuswahlMemo->viewport()) {
            EditPlans();
            return true;
        }
        if (watched == ZeitfilterMemo->viewport()) {
            EditTimeFilter();
            return true;
        }
        if (watched == SonderMemo->viewport()) {
            EditSpecialHours();
            return true;
        }
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

void TLoeschform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && placementWindowHooks().showManual) {
        placementWindowHooks().showManual(kDeletionHelpPage);
        return;
    }
    FormWindow<QDialog>::keyPressEvent(event);
}

void ShowDeletePlansDialog(QWidget* owner, tdaten2& plan, std::uint8_t kind)
{
    // The options argument 0 has no effect for kinds 1 to 3, whose defaults are used; the empty
    // set means that no plan is preselected. The form lives on this stack frame and the lambda
    // refers to it, so the service must be finished with the lambda when modal returns.
    TLoeschform form(owner, 0, TAuswahlMenge{}, kind, plan);
    platform::dialogs().modal({kDeletePlansDialogName, &form, [&form] { return form.exec(); }});
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

} // namespace korva
