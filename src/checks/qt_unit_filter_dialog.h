#pragma once
// The lesson-unit filter dialog `TUeFilterForm`, "Auswahl der Unterrichtseinheiten": the user
// narrows the units by classes, teachers and subjects (and weekly hours); OK writes the chosen
// units and the three filters back to the caller, Cancel leaves them as they were. The
// decisions are checks/unit_filter_logic.

#include "checks/unit_filter_logic.h"

#include "plandata/auswahlmenge.h"

#include "platform/qt_form_window.h"
#include "platform/qt_set_label.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace korva {

struct tdaten2;

inline constexpr const char* kUnitFilterWindowName = "TUeFilterForm";

class TUeFilterForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // The four sets belong to the caller and change only on OK. In single mode the filters
    // start with the unit's class, teacher and subject (none for unit 0), and each button
    // chooses exactly one.
    TUeFilterForm(QWidget* owner, tdaten2& plan, TAuswahlMenge& classes, TAuswahlMenge& teachers,
                  TAuswahlMenge& subjects, TAuswahlMenge& units, std::size_t unit, bool single, bool withMeasure);

    const UnitFilterChoice& workingSets() const { return m_working; }
    // After OK: the wish measure as the panel left it.
    WishMeasure measure() const { return m_measure; }

    // Kind 1 classes, 2 teachers, 4 subjects: the selection window on the working set.
    void chooseFilter(int kind);
    // The "Alle" buttons.
    void fillFilter(int kind);
    // Sets a working filter as the selection window would.
    void setFilterSet(int kind, const TAuswahlMenge& set);

    QPushButton* KlassenBtn = nullptr;
    QPushButton* LehrerBtn = nullptr;
    QPushButton* FachBtn = nullptr;
    // The panels beside the buttons show the filters and open them like the buttons.
    platform::SetLabel* KlassenPanel = nullptr;
    platform::SetLabel* LehrerPanel = nullptr;
    platform::SetLabel* FachPanel = nullptr;
    QPushButton* AlleKlassenBtn = nullptr;
    QPushButton* AlleLehrerBtn = nullptr;
    QPushButton* AlleFaecherBtn = nullptr;
    QSpinBox* VonStunden = nullptr;
    QSpinBox* BisStunden = nullptr;
    QGroupBox* MeasurePanel = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QButtonGroup* RadioGroup1 = nullptr;
    QButtonGroup* RadioGroup2 = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* abbrBtn = nullptr;

    void accept() override;

private:
    TAuswahlMenge& setOf(int kind);
    void showFilters();

    tdaten2& m_plan;
    TAuswahlMenge& m_classes;
    TAuswahlMenge& m_teachers;
    TAuswahlMenge& m_subjects;
    TAuswahlMenge& m_units;
    UnitFilterChoice m_working;
    WishMeasure m_measure;
    bool m_single = false;
};

// Multiple choice without the wish measure; true after OK.
bool SelectLessonUnits(tdaten2& plan, TAuswahlMenge& units, TAuswahlMenge& classes, TAuswahlMenge& teachers,
                       TAuswahlMenge& subjects);
// With the wish-measure panel; after Cancel the measure is false, 0, 0.
bool SelectLessonUnitsWithWishMeasure(tdaten2& plan, TAuswahlMenge& units, TAuswahlMenge& classes,
                                      TAuswahlMenge& teachers, TAuswahlMenge& subjects, bool& useMeasure,
                                      int& comparison, int& value);
// One unit: the lowest of the result; false and unit 0 after Cancel or for an empty result.
bool PickLessonUnit(tdaten2& plan, std::size_t& unit);
// Units only, with filters that start empty and are forgotten afterwards.
bool SelectLessonUnits(tdaten2& plan, TAuswahlMenge& units);
// Units only, starting with no class or teacher and every subject chosen.
bool SelectLessonUnitsOfEverySubject(tdaten2& plan, TAuswahlMenge& units);

// Gives the plan views the unit filter (their "Einheiten über Filter auswählen"). Called once at
// program start.
void InstallUnitFilterDialog();

} // namespace korva
