/*
 * Lets the user narrow a plan's lesson units by class, teacher, subject and weekly hours, and
 * hands the result back through references. The constructor copies the caller's three filter sets
 * into a working choice, the buttons and panels edit that copy, and accepting runs the filter and
 * writes everything back. The free functions at the end wrap this in ready-made modal calls that
 * differ in starting filters, single or multiple choice and the wish-measure panel. The install
 * function registers one of them with the plan views.
 */
#include "checks/qt_unit_filter_dialog.h"

#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korva {

namespace {

// The literals with umlauts hold them as single bytes such as \xE4, so they pass through this
// conversion; plain ASCII captions can use QStringLiteral directly.
QString unitFilterQ(const std::string& text) { return platform::toQString(text); }

int runModal(TUeFilterForm& window)
{
    // The run callback holds the caller's window by reference, so the request must not be kept
    // beyond this call.
    platform::ModalRequest request;
    request.name = kUnitFilterWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    return platform::dialogs().modal(request);
}

} // namespace

// The four set references are kept as members, so the caller's sets must outlive the dialog. The
// incoming content of units is never read; it is only replaced on accept.
TUeFilterForm::TUeFilterForm(QWidget* owner, tdaten2& plan, TAuswahlMenge& classes, TAuswahlMenge& teachers,
                             TAuswahlMenge& subjects, TAuswahlMenge& units, std::size_t unit, bool single,
                             bool withMeasure)
    : FormWindow(owner), m_plan(plan), m_classes(classes), m_teachers(teachers), m_subjects(subjects), m_units(units),
      m_single(single)
{
    setObjectName(QString::fromLatin1(kUnitFilterWindowName));
    setWindowTitle(withMeasure ? unitFilterQ("Unterrichte ausw\xE4hlen") : unitFilterQ("Auswahl der Unterrichtseinheiten"));
    m_working.classes = classes;
    m_working.teachers = teachers;
    m_working.subjects = subjects;
    // Runs after the three copies, so in single mode the preset works on the final starting sets
    // and is not overwritten by them.
    if (single)
        PresetSingleChoice(plan, unit, m_working);

    auto* layout = new QVBoxLayout(this);
    auto* rows = new QGridLayout;
    // The literal is split after \xE4 because a hex escape takes every hex digit that follows;
    // unsplit, the c of "che" would become part of the escape. The same holds for the other split
    // captions.
    rows->addWidget(new QLabel(unitFilterQ("Schaltfl\xE4" "che oder Textfeld anklicken"), this), 0, 0);
    rows->addWidget(new QLabel(unitFilterQ("ausgew\xE4hlt:"), this), 0, 1);
    // Builds one filter row and stores its widgets in the members passed by reference. The click
    // handlers outlive this lambda, so they capture kind by value. Object names derive from the
    // button's: "KlassenBtn" also gives "KlassenBtnPanel" and "KlassenBtnAlle".
    auto makeRow = [&](int row, const char* name, const char* caption, QPushButton*& button, platform::SetLabel*& panel,
                       QPushButton*& all, int kind) {
        button = new QPushButton(unitFilterQ(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        // A set of hundreds of classes wraps in its panel instead of widening the window.
        panel = new platform::SetLabel(this, 2);
        panel->setObjectName(QString::fromLatin1(name) + QStringLiteral("Panel"));
        all = new QPushButton(QStringLiteral("Alle"), this);
        all->setObjectName(QString::fromLatin1(name) + QStringLiteral("Alle"));
        // Single mode allows one entity per filter, so filling a whole set is not offered.
        all->setEnabled(!single);
        rows->addWidget(button, row, 0);
        rows->addWidget(panel, row, 1);
        rows->addWidget(all, row, 2);
        connect(button, &QPushButton::clicked, this, [this, kind] { chooseFilter(kind); });
        panel->onClicked = [this, kind] { chooseFilter(kind); };
        connect(all, &QPushButton::clicked, this, [this, kind] { fillFilter(kind); });
    };
    // The last argument is the kind that chooseFilter casts to TKLRArt, so subjects are 4 and not
    // the row number 3.
    makeRow(1, "KlassenBtn", "Klassen", KlassenBtn, KlassenPanel, AlleKlassenBtn, 1);
    makeRow(2, "LehrerBtn", "Lehrkr\xE4" "fte", LehrerBtn, LehrerPanel, AlleLehrerBtn, 2);
    makeRow(3, "FachBtn", "F\xE4" "cher", FachBtn, FachPanel, AlleFaecherBtn, 4);
    rows->setColumnStretch(1, 1);

    // Weekly hours narrow the choice further; the full range lets every unit through.
    auto* hours = new QHBoxLayout;
    hours->addWidget(new QLabel(QStringLiteral("Wochenstunden von"), this));
    VonStunden = new QSpinBox(this);
    VonStunden->setObjectName(QStringLiteral("VonStunden"));
    BisStunden = new QSpinBox(this);
    BisStunden->setObjectName(QStringLiteral("BisStunden"));
    for (QSpinBox* box : {VonStunden, BisStunden})
        box->setRange(0, kUnitFilterMaxHours);
    VonStunden->setValue(0);
    BisStunden->setValue(kUnitFilterMaxHours);
    hours->addWidget(VonStunden);
    hours->addWidget(new QLabel(QStringLiteral("bis"), this));
    hours->addWidget(BisStunden);
    hours->addStretch(1);
    rows->addLayout(hours, 4, 0, 1, 3);
    layout->addLayout(rows);

    MeasurePanel = new QGroupBox(this);
    auto* measure = new QVBoxLayout(MeasurePanel);
    CheckBox1 = new QCheckBox(unitFilterQ("Bei der Auswahl der Unterrichte das Wunschma\xDF beachten"), MeasurePanel);
    measure->addWidget(CheckBox1);
    auto* radios = new QHBoxLayout;
    auto* box1 = new QGroupBox(unitFilterQ("Wunschma\xDF"), MeasurePanel);
    auto* box1Layout = new QVBoxLayout(box1);
    RadioGroup1 = new QButtonGroup(this);
    // The ids 0, 1 and 2 follow the order of the captions and reach ReadWishMeasure as the
    // comparison, so reordering the captions changes what an id means. No button starts checked,
    // and checkedId() gives -1 until one is.
    int id = 0;
    for (const char* item : {"gleich            =", "kleiner  als    <", "gr\xF6\xDF" "er  als    >"}) {
        auto* r = new QRadioButton(unitFilterQ(item), box1);
        RadioGroup1->addButton(r, id++);
        box1Layout->addWidget(r);
    }
    auto* box2 = new QGroupBox(MeasurePanel);
    auto* box2Layout = new QVBoxLayout(box2);
    RadioGroup2 = new QButtonGroup(this);
    // Here the id is the displayed number itself, so checkedId() directly yields 0 to 3.
    for (int v = 0; v <= 3; ++v) {
        auto* r = new QRadioButton(QString::number(v), box2);
        RadioGroup2->addButton(r, v);
        box2Layout->addWidget(r);
    }
    radios->addWidget(box1);
    radios->addWidget(box2);
    measure->addLayout(radios);
    // toggled fires only on a change, so the disabled state that matches the unchecked box has to
    // be set once by hand.
    for (QGroupBox* b : {box1, box2})
        b->setEnabled(false);
    connect(CheckBox1, &QCheckBox::toggled, this, [box1, box2](bool on) {
        box1->setEnabled(on);
        box2->setEnabled(on);
    });
    // The panel is built even when it is not wanted, which keeps its member pointers valid; its
    // visibility later tells accept whether to read the measure.
    MeasurePanel->setVisible(withMeasure);
    layout->addWidget(MeasurePanel);

    auto* buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    abbrBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrBtn->setObjectName(QStringLiteral("abbrBtn"));
    buttons->addWidget(OkBtn, 1);
    buttons->addWidget(abbrBtn, 1);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The panels get their texts before the size hint is taken, so the starting height takes the
    // filter descriptions into account.
    showFilters();
    resize(520, sizeHint().height());
}

TAuswahlMenge& TUeFilterForm::setOf(int kind)
{
    // Returns a reference into the working choice, so callers edit it in place. Every kind other
    // than 1 and 2 lands on the subjects.
    return kind == 1 ? m_working.classes : kind == 2 ? m_working.teachers : m_working.subjects;
}

// Both branches leave early when the selection is cancelled, before the working set is touched.
// Changes stay in the working choice; the caller's sets wait for accept.
void TUeFilterForm::chooseFilter(int kind)
{
    TAuswahlMenge& set = setOf(kind);
    if (m_single) {
        std::uint16_t number = 0;
        if (!SelectOneEntity(m_plan, static_cast<TKLRArt>(kind), number))
            return;
        // The old choice is dropped first so that at most one member remains. Number 0 leaves the
        // filter empty: 5 gives {5}, 0 gives {}.
        set = {};
        if (number)
            IncludeSetMember(number, set);
    } else {
        // The selection window edits a copy, so whatever it did to the set before a cancel is
        // discarded.
        TAuswahlMenge chosen = set;
        if (!SelectEntitySet(m_plan, static_cast<TKLRArt>(kind), chosen))
            return;
        set = chosen;
    }
    showFilters();
}

void TUeFilterForm::fillFilter(int kind)
{
    FillSet(setOf(kind));
    showFilters();
}

void TUeFilterForm::setFilterSet(int kind, const TAuswahlMenge& set)
{
    setOf(kind) = set;
    showFilters();
}

void TUeFilterForm::showFilters()
{
    KlassenPanel->setText(unitFilterQ(DescribeSelectionSet(m_plan, EntityKind::Classes, m_working.classes)));
    LehrerPanel->setText(unitFilterQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, m_working.teachers)));
    FachPanel->setText(unitFilterQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, m_working.subjects)));
}

void TUeFilterForm::accept()
{
    // The hours are read only now, and before the filter call, because FilterLessonUnits takes its
    // limits from the working choice.
    m_working.minHours = VonStunden->value();
    m_working.maxHours = BisStunden->value();
    m_units = FilterLessonUnits(m_plan, m_working);
    m_classes = m_working.classes;
    m_teachers = m_working.teachers;
    m_subjects = m_working.subjects;
    // isVisibleTo asks whether the panel would show if the dialog did, so the answer does not
    // depend on the dialog being on screen. Without the panel the measure keeps its default.
    if (MeasurePanel->isVisibleTo(this))
        m_measure = ReadWishMeasure(CheckBox1->isChecked(), RadioGroup1->checkedId(), RadioGroup2->checkedId());
    // Comes last because it ends the modal loop: the caller's sets and the measure are complete
    // when exec returns.
    FormWindow::accept();
}

bool SelectLessonUnits(tdaten2& plan, TAuswahlMenge& units, TAuswahlMenge& classes, TAuswahlMenge& teachers,
                       TAuswahlMenge& subjects)
{
    // The constructor takes units last while this function takes them first. All four sets have
    // the same type, so a swapped pair would still compile.
    TUeFilterForm window(nullptr, plan, classes, teachers, subjects, units, 0, false, false);
    return runModal(window) == QDialog::Accepted;
}

bool SelectLessonUnitsWithWishMeasure(tdaten2& plan, TAuswahlMenge& units, TAuswahlMenge& classes,
                                      TAuswahlMenge& teachers, TAuswahlMenge& subjects, bool& useMeasure,
                                      int& comparison, int& value)
{
    TUeFilterForm window(nullptr, plan, classes, teachers, subjects, units, 0, false, true);
    const bool ok = runModal(window) == QDialog::Accepted;
    // The three outputs are written after Cancel too, so values the caller had in them do not
    // survive.
    const WishMeasure m = ok ? window.measure() : WishMeasure{};
    useMeasure = m.use;
    comparison = m.comparison;
    value = m.value;
    return ok;
}

// The unit goes in as the preset for the filters and comes out as the result. Cancel overwrites it
// with 0, so a caller that wants to keep its old unit must save it first.
bool PickLessonUnit(tdaten2& plan, std::size_t& unit)
{
    TAuswahlMenge classes{}, teachers{}, subjects{}, units{};
    TUeFilterForm window(nullptr, plan, classes, teachers, subjects, units, unit, true, false);
    const bool ok = runModal(window) == QDialog::Accepted;
    unit = ok ? LowestUnitOf(plan, units) : 0;
    return unit != 0;
}

bool SelectLessonUnits(tdaten2& plan, TAuswahlMenge& units)
{
    TAuswahlMenge classes{}, teachers{}, subjects{};
    return SelectLessonUnits(plan, units, classes, teachers, subjects);
}

bool SelectLessonUnitsOfEverySubject(tdaten2& plan, TAuswahlMenge& units)
{
    TAuswahlMenge classes{}, teachers{}, subjects{};
    // Subject numbers start at 1: with FaecherZahl 3 the set becomes {1, 2, 3}, and with 0 it
    // stays empty.
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
        IncludeSetMember(f, subjects);
    return SelectLessonUnits(plan, units, classes, teachers, subjects);
}

void InstallUnitFilterDialog()
{
    // The lambda captures nothing, so it can stay registered after this function returns. Its five
    // arguments select the overload that also hands the filters back.
    viewServices().chooseUnits = [](tdaten2& plan, TAuswahlMenge& units, TAuswahlMenge& classes,
                                    TAuswahlMenge& teachers, TAuswahlMenge& subjects) {
        return SelectLessonUnits(plan, units, classes, teachers, subjects);
    };
}

} // namespace korva
