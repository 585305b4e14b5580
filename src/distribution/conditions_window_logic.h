#pragma once
// What the conditions window `TVBeding_form` ("Bedingungen zwischen Einheiten") shows and
// decides: the shown group with its name, kind and weight, the lines of its unit list, the
// overview of every group, and the commands, each working on the plan at once.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

class ConditionsWindowLogic {
public:
    // Mode 1 shows an existing group (0 none); mode 3 first makes a new group of the units.
    ConditionsWindowLogic(tdaten2& plan, int mode);

    enum class LineColour { Window, NoGroup, OtherGroup };
    struct UnitLine {
        std::string text;
        std::size_t unit = 0; // the lead unit of its coupling
        LineColour colour = LineColour::Window;
    };
    struct Shown {
        std::string caption;     // "Einheitengruppe g"
        std::string name;
        bool nameEnabled = false;
        int kind = 0;            // 0: no kind button chosen
        int weight = 0;          // 0..3
        bool groupPanel = false; // the group panel and "Aktuelle Gruppe löschen"
        bool choiceVisible = false; // the group choice with its label and "Unnötige Gruppen löschen"
    };

    tdaten2& plan() { return m_plan; }
    int mode() const { return m_mode; }
    std::size_t current() const { return m_current; }
    std::size_t newGroup() const { return m_newGroup; }

    // Makes the group of the units for mode 3 (kind "Gleichzeitig", weight 3); false when the
    // table refused it.
    bool createForUnits(const TAuswahlMenge& units);

    // Shows group g (0, a number beyond the count or a missing record: none).
    void show(std::size_t g);
    const Shown& shown() const { return m_shown; }
    const std::vector<UnitLine>& lines() const { return m_lines; }
    // The names of all groups in number order, for the group choice.
    std::vector<std::string> groupNames() const;
    // One row per group: name, short kind text, the texts of its six entries.
    std::vector<std::vector<std::string>> overviewRows() const;

    // The first 7 characters become the name of the shown group.
    void setName(const std::string& text);
    void setKind(int kind);
    void setWeight(int weight);
    static std::string weightLabel(int weight);

    bool addGroup();               // "Neue Gruppe anlegen"
    void deleteCurrent();          // "Aktuelle Gruppe löschen"
    // "Einheiten hinzufügen" with the units the user chose; asks for units of other groups and
    // afterwards offers the groups that became unneeded.
    void addUnits(const TAuswahlMenge& units);
    void removeLine(std::size_t row); // "Einheit entfernen", row 0-based
    // Drag in the unit list: the line at `from` goes to `to` (0-based); the first six lines
    // become the entry list.
    void moveLine(std::size_t from, std::size_t to);
    // "Verplanung überprüfen": the text to show, empty without a group.
    std::string checkText() const;

    struct DeletionLine {
        std::size_t group = 0;
        std::string text; // number, three blanks, name
    };
    std::vector<DeletionLine> unneededGroups() const; // "Unnötige Bedingsungsgruppen"
    std::vector<DeletionLine> allGroups() const;      // "Gruppen auswählen"
    void deleteGroups(const TAuswahlMenge& groups);   // "Ausgewählte Gruppen löschen"
    // "Alle Gruppen löschen", after the user agreed; false when he declined.
    bool deleteAll();

    // Closing: in mode 3 a new group of fewer than two entries is offered for deletion; false
    // keeps the window open.
    bool mayClose();

private:
    void addLine(std::size_t unit);
    std::size_t lastGroup() const;

    tdaten2& m_plan;
    int m_mode;
    std::size_t m_newGroup = 0;
    std::size_t m_current = 0;
    Shown m_shown;
    std::vector<UnitLine> m_lines;
    TAuswahlMenge m_listed;
};

} // namespace korva
