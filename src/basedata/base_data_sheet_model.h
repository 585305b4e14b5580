#pragma once
// The sheets of the base-data editor without a display: one row per class, teacher, subject,
// room or special hour, one column per visible column definition. A sheet gives the text of
// every cell, says which cells may be edited or cleared, and commits an edited cell through
// the rule of its column when the cursor leaves it (German message and beep on a refused
// value). The window lays the texts into a grid and reports the user's moves.
//
// Every commit changes the open plan at once; the editor has no working copy.

#include "basedata/base_data_columns.h"

#include "plandata/entity_kinds.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korva {

struct tdaten2;

// What a sheet needs of the windows: the selection window for a name that no entry has.
struct SheetServices {
    // Lets the user choose one entry of the kind; false on cancel.
    std::function<bool(TKLRArt kind, std::uint16_t& number)> selectOne;
};

// Lines and frames a sheet draws over a cell besides its text.
struct CellDecoration {
    bool lineRight = false;      // a black line at the right edge
    bool lineBelow = false;      // a black line at the bottom edge
    bool protectedFrame = false; // settings protected against defaults
    bool markedFrame = false;    // fuchsia: the entry is marked
    bool exchangeFrame = false;  // red double frame: marked for an exchange
};

class BaseDataSheet {
public:
    BaseDataSheet(tdaten2& plan, SheetKind sheet, ColumnSettings& columns, SheetServices services);
    virtual ~BaseDataSheet();
    BaseDataSheet(const BaseDataSheet&) = delete;
    BaseDataSheet& operator=(const BaseDataSheet&) = delete;

    SheetKind sheet() const { return m_sheet; }
    tdaten2& plan() { return m_plan; }
    const tdaten2& plan() const { return m_plan; }

    // The header row and one row per entry.
    virtual int rowCount() const;
    int columnCount() const;
    const ColumnDefinition& definitionOfColumn(int column) const;
    char keyOfColumn(int column) const;
    std::string hintOfColumn(int column) const;
    // Row 0 holds the captions, column 0 the row numbers.
    std::string cellText(int row, int column) const;
    // The grid column that shows the key, -1 when it is hidden.
    int columnOfKey(char key) const;

    // The entry a row shows (special hours: row - 1).
    virtual std::size_t entryOfRow(int row) const { return static_cast<std::size_t>(row); }
    virtual int rowOfEntry(std::size_t entry) const { return static_cast<int>(entry); }
    // The text of column 0 of a row (the number of its entry).
    virtual std::string rowLabel(std::size_t entry) const { return std::to_string(entry); }
    bool rowHasShortName(int row) const;
    // The colour painted into cells of the key "c" (0 none).
    std::uint32_t rowColour(int row) const;
    // Row and column of the sheet (row 0 the captions); by default only the marked entry's
    // fuchsia frame.
    virtual CellDecoration cellDecoration(int row, int) const
    {
        CellDecoration d;
        d.markedFrame = m_markedEntry != 0 && row > 0 && entryOfRow(row) == m_markedEntry;
        return d;
    }
    // The entry the user marked on this sheet (a class whose units are copied; 0: none).
    std::size_t markedEntry() const { return m_markedEntry; }
    void setMarkedEntry(std::size_t entry) { m_markedEntry = entry; }

    // --- the editing protocol ---
    // The user changed the text of a cell; it becomes the pending cell.
    void setEditText(int row, int column, std::string text);
    bool hasPendingCell() const { return m_pendingRow > 0 && m_pendingColumn > 0; }
    int pendingRow() const { return m_pendingRow; }
    int pendingColumn() const { return m_pendingColumn; }
    // The cursor moves to (row, column): the pending cell is committed first. False when the
    // commit refuses the move (the cell keeps the focus). After the call, `fullRefillNeeded`
    // says whether entries moved; otherwise only the committed row changed.
    bool selectCell(int column, int row);
    bool takeFullRefill();
    int lastCommittedRow() const { return m_lastCommitRow; }
    // Forgets the pending cell (Escape discards the typed text).
    void discardPendingCell();

    bool canEdit(int row, int column) const;
    bool canClear(int row, int column) const;

    // The trailing empty entry that the user types a new entry into.
    virtual void renewTrailingEntry();
    // Entering the page: the trailing entry, and a pending row beyond the table forgotten.
    virtual void enter();
    // Leaving the page: commits the pending cell and, when that is allowed, deletes the entries
    // that stayed without a short name.
    virtual bool leave();

    // --- commands ---
    // Insert "Einfügen": an empty entry at the row; false when the table is full.
    virtual bool insertAt(int row);
    // Delete "Löschen" with its question or refusal; true when the entry went.
    virtual bool deleteAt(int row);
    // Moves the entry of one row to another (dragging a row); false when nothing moved.
    virtual bool moveRow(int from, int to);
    // The kind of the entries for the selection window and the plan window (0: none).
    virtual TKLRArt entityKind() const = 0;

    // "|" separates names in the plan files, so a short name may not contain it; the message
    // for a typed character, empty when it is allowed in the column.
    std::string refusedCharacterMessage(int column, char c) const;

    // Where a message of a commit goes wrong: the last refused commit's German message, empty
    // when it only beeped.
    const std::string& lastMessage() const { return m_lastMessage; }

protected:
    virtual std::size_t entryCount() const = 0;
    virtual bool hasShortName(std::size_t n) const = 0;
    virtual std::string entryText(std::size_t n, char key) const = 0;
    virtual std::uint32_t entryColour(std::size_t) const { return 0; }
    // Commits the text to the entry's field; false refuses the move.
    virtual bool commit(std::size_t n, char key, const std::string& text) = 0;
    virtual bool keyEditable(std::size_t n, char key) const = 0;
    virtual bool keyClearable(std::size_t n, char key) const = 0;
    virtual void deleteEmptyEntries();

    // The short-name rule of classes, teachers, subjects and rooms.
    bool commitShortName(std::size_t n, const std::string& text, const std::string& duplicateQuestion,
                         bool warnOnEmpty);
    virtual void shortNameStored(std::size_t, const std::string& /*oldName*/) {}

    // Refuses with a beep and, when given, a warning.
    bool refuse(const std::string& message = {});
    // A text read as a decimal integer.
    static std::optional<int> number(const std::string& text);
    // Asks the user to choose an entry when the name is unknown; the chosen number, 0 for an
    // empty text, nothing on cancel.
    std::optional<std::uint16_t> lookUp(TKLRArt kind, const std::string& text);

    void requestFullRefill() { m_fullRefill = true; }

    tdaten2& m_plan;
    SheetKind m_sheet;
    ColumnSettings& m_columns;
    SheetServices m_services;

private:
    int m_pendingRow = 0;
    int m_pendingColumn = 0;
    std::string m_pendingText;
    int m_lastCommitRow = -1;
    bool m_fullRefill = false;
    std::string m_lastMessage;
    std::size_t m_markedEntry = 0;
};

// The sheet of one page; nullptr for pages without such a sheet.
std::unique_ptr<BaseDataSheet> MakeBaseDataSheet(tdaten2& plan, SheetKind sheet, ColumnSettings& columns,
                                                 SheetServices services = {});

// The sort command "Alphabetisch Sortieren" of the classes, teachers and subjects: the entries
// without short name go first, then the table is sorted.
void SortSheetTable(tdaten2& plan, SheetKind sheet);

// The double-click on a flag cell of the special hours: a flag of a user special hour toggles,
// "Hohlstunde" cycles none, "H", "U" where it may be set. False where nothing changes.
bool ToggleSpecialHourFlag(BaseDataSheet& sheet, int row, int column);

} // namespace korva
