#pragma once
// The list of the page "Unterrichtsverteilung": one row per lesson unit that the selection
// admits, one column per visible definition of the unit columns, and the trailing empty unit at
// the end that a new unit is typed into (teacher, class, subject, hours). A unit that becomes
// complete takes the curriculum hours of its class and the double-period defaults. Leaving the
// page deletes the incomplete units and reorders the units by coupling; the saved selection
// and the marks follow the new numbers.

#include "basedata/base_data_sheet_model.h"
#include "basedata/unit_selection.h"

#include <vector>

namespace korva {

class UnitSheet final : public BaseDataSheet {
public:
    UnitSheet(tdaten2& plan, ColumnSettings& columns, SheetServices services);

    TKLRArt entityKind() const override;
    // Lines after some columns and between groups of the sort key (or couplings), the frames of
    // protected settings, marks and exchange marks.
    CellDecoration cellDecoration(int row, int column) const override;
    int rowCount() const override;
    std::size_t entryOfRow(int row) const override;
    int rowOfEntry(std::size_t unit) const override;
    std::string rowLabel(std::size_t unit) const override;

    // Builds the row list of the kind (128 keeps it) and renews the trailing empty unit.
    void rebuild(int kind);
    const std::vector<std::uint16_t>& rows() const { return m_rows; }
    void setRows(std::vector<std::uint16_t> rows, bool groupedByCouplings);
    bool groupedByCouplings() const { return m_grouped; }

    // 1 class, 2 teacher, 3 subject; sorts every row but the trailing empty unit.
    void setSortKey(int key);
    int sortKey() const { return m_sortKey; }

    void renewTrailingEntry() override;
    void enter() override;
    bool leave() override;
    bool insertAt(int row) override;
    bool deleteAt(int row) override;
    bool moveRow(int, int) override { return false; }

    // Deletes one unit (after its question when it is complete and `ask` is set): out of its
    // coupling and its lessons, the last unit takes its number. False when the user said No.
    bool deleteUnit(std::size_t unit, bool ask);
    // "Alle angezeigten Unterrichtseinheiten löschen": after one question every unit of the list
    // goes, the hours are recounted and the list shows the units left. False when the user said No.
    bool deleteAllShownUnits();

    // --- marks ---
    TAuswahlMenge& marks() { return m_marks; }
    // What the last coupling of marked units made: its name and its units, for the status line.
    const std::string& couplingMade() const { return m_couplingMade; }
    TAuswahlMenge& teacherMarks() { return m_teacherMarks; }
    void toggleMark(std::size_t unit);
    void clearMarks();
    std::size_t markedCount() const;
    // The box in the tool bar: "<n> markierte Einheit(en)" and one line per marked unit.
    std::string markedCaption() const;
    std::vector<std::string> markedLines() const;
    // "Markierte Einheiten koppeln": the marked units become one coupling; the marks are
    // cleared when it was made.
    bool coupleMarkedUnits(std::size_t currentUnit);
    // "Einheit aus Kopplung lösen": the unit leaves its coupling, its lessons in the teacher's
    // plan go to another unit of the same teacher there. False for an uncoupled unit.
    bool decoupleUnit(std::size_t unit);
    // "Kopplung auflösen": after the question, every unit of the coupling stands alone.
    bool splitCoupling(std::size_t unit);

    // "Unterrichtseinheiten aktuelle Klasse / Lehrkraft / aktuelles Fach / der aktuellen
    // Kopplung" (key 'k', 'l', 'f', 'x'): the program's filter sets chosen from the unit and the
    // list rebuilt. Nothing for an incomplete unit.
    bool filterByUnit(std::size_t unit, char key);
    // "Alle Unterrichtseinheiten".
    void showAllUnits();
    // "Unterrichtseinheiten filtern ...": the list follows the filter sets as the unit filter
    // dialog left them.
    void showFilteredUnits();
    // "Betreuter Unterricht" and "Besondere Auswahlkriterien" (kinds 1..9 of BuildUnitRowList):
    // the filter sets are emptied, so that the list keeps to the criterion until a filter is
    // chosen again. False for another kind.
    bool showSpecialSelection(int kind);
    // "Alle Kopplungen": every coupling, ring by ring; the filter sets stay as they are.
    void showAllCouplings();

    // A double click on a switch of the unit: D teacher and d class not fully counted, P pseudo
    // unit, g separate multiple periods and p no break in a block (both only with at least two
    // hours a day), o no room needed. The unit's coupling follows as each switch demands. False
    // for another key or an incomplete unit.
    bool toggleByDoubleClick(std::size_t unit, char key);

    // "Lehrer in der Kopplung ersetzen": the teacher of the unit gives every unit of the coupling
    // he or she teaches to `teacher`, without a question. False when nothing was replaced.
    bool replaceTeacherInCoupling(std::size_t unit, std::size_t teacher);

    // --- matrix ---
    // "Zusätzliche Lehrkraft": a further unit of the class and subject for `teacher`, with the
    // hours, double periods, time setting and class counting of the block's unit (the first of
    // class and subject taught by `blockTeacher`); with `couple` the two are coupled. The new
    // unit's number, 0 when the table is full or the teacher is refused (then nothing stays).
    std::size_t addAdditionalTeacher(std::size_t klasse, std::size_t subject, std::size_t blockTeacher,
                                     std::size_t teacher, bool couple);
    // A text typed into the block of class and subject: sub-cell 0 the teacher (an unknown short
    // name is chosen in the selection window; none takes the unit away after its question), 1 the
    // hours, 2 the coupling name. A block without a unit gets one first, with the curriculum hours
    // and the subject's and class's defaults. False when the commit refuses (the cell keeps the
    // focus); an empty unit left at the end goes again.
    bool commitMatrixCell(std::size_t klasse, std::size_t subject, int subCell, const std::string& text);

    // --- header filters ---
    // A right-click on the header of key k (classes), l (teachers), f (subjects) or x (coupling
    // name) lets the user choose; false for another key.
    bool beginHeaderFilter(char key);
    // The choice for that header: the list is saved and the header remembered, then classes,
    // teachers or subjects replace their set (the other two full); couplings show their rings
    // (none: an empty list). An empty choice of classes, teachers or subjects changes nothing.
    bool applyHeaderFilter(char key, const TAuswahlMenge& chosen);
    // The same choice from the page's set buttons: nothing is saved and no header remembered.
    bool applyChosenFilter(char key, const TAuswahlMenge& chosen);
    // A left click on the header: the saved list comes back when this header filtered it and
    // `reset` is on; otherwise the units of the current unit's class (teacher, subject,
    // coupling). The class, teacher and subject headers act only when remembered or when the
    // current column (`currentKey`) has their key.
    bool headerClicked(char key, char currentKey, std::size_t currentUnit, bool reset);
    char rememberedHeader() const { return m_header; }

    // --- saved selection ---
    void saveSelection() { m_saved.save(m_plan, m_rows); }
    bool canRestoreSelection() const { return !m_saved.empty(); }
    void restoreSelection();
    const SavedUnitSelection& savedSelection() const { return m_saved; }

protected:
    std::size_t entryCount() const override { return m_rows.size(); }
    bool hasShortName(std::size_t unit) const override;
    std::string entryText(std::size_t unit, char key) const override;
    bool commit(std::size_t unit, char key, const std::string& text) override;
    bool keyEditable(std::size_t unit, char key) const override;
    bool keyClearable(std::size_t unit, char key) const override;
    void deleteEmptyEntries() override;

private:
    bool commitEntity(std::size_t unit, char key, const std::string& text);
    bool replaceTeacherFromSheet(std::size_t unit, std::size_t teacher);
    void completed(std::size_t unit);
    bool appendEmptyUnit();
    // After a command: a trailing empty unit when the list is empty or ends in a complete unit,
    // without treating that unit as just typed.
    void appendTrailingUnitIfNeeded();

    std::vector<std::uint16_t> m_rows;
    int m_sortKey = 1;
    bool m_grouped = false;
    TAuswahlMenge m_marks{};
    std::string m_couplingMade;
    TAuswahlMenge m_teacherMarks{};
    SavedUnitSelection m_saved;
    char m_header = 0; // the header whose filter saved the list, 0 none
};

// A new unit record at the end of the units from the default unit; false when 2047 exist.
bool AppendEmptyLessonUnit(tdaten2& plan);

} // namespace korva
