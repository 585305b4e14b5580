/*
 * Gives the base-data editor's tables one common row-and-column protocol and turns typed text into
 * changes of the plan. A typed cell is first only remembered by setEditText; the next selectCell
 * hands it to the table's own commit, which parses it, writes the record and may refuse to let the
 * cursor go. Each column is known by a key character, and the derived classes map that key to a
 * field for display, editing rights and storing. enter puts an empty entry at the end of the table
 * for new input, and leave commits the last cell and removes the entries without a short name
 * again. Operations that shift rows also ask for a full refill, which the caller collects with
 * takeFullRefill.
 */
#include "basedata/base_data_sheet_model.h"
#include "basedata/unit_sheet_model.h"

#include "basedata/alert_beep.h"
#include "basedata/base_data_operations.h"
#include "basedata/qualifications.h"
#include "basedata/renumbering.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/time_setting_texts.h"

#include <algorithm>
#include <charconv>

namespace korva {

namespace {

std::string upper(const std::string& text)
{
    return UpperCaseGerman(text);
}

bool contains(const std::string& text, char c)
{
    return text.find(c) != std::string::npos;
}

// Shows 0 as a blank cell. The weight, free-day, time-grid and Merkmal columns read a blank text
// back as 0, so such a cell can be shown and committed again without changing its value.
std::string numberOrEmpty(int value)
{
    return value == 0 ? std::string() : std::to_string(value);
}

// "     " and other all-blank texts count as empty.
std::string shortNameOf(const std::string& text, std::size_t length)
{
    // The cut comes before the blank test, so only the part that would be stored decides: five
    // blanks followed by "X" with length 5 is cut to five blanks and counts as empty. Leading
    // blanks in front of a visible character stay in the name.
    std::string name = text.substr(0, length);
    if (name.find_first_not_of(' ') == std::string::npos)
        name.clear();
    return name;
}

template <class T>
T clampTo(int value)
{
    return static_cast<T>(value);
}

} // namespace

// --- the shared protocol ---

BaseDataSheet::BaseDataSheet(tdaten2& plan, SheetKind sheet, ColumnSettings& columns, SheetServices services)
    : m_plan(plan), m_sheet(sheet), m_columns(columns), m_services(std::move(services))
{
}

BaseDataSheet::~BaseDataSheet() = default;

// Row 0 holds the captions, so entries start at row 1: three entries give four rows, 0 to 3. The
// range checks below rely on rowCount being one past the last entry row.
int BaseDataSheet::rowCount() const
{
    return static_cast<int>(entryCount()) + 1;
}

int BaseDataSheet::columnCount() const
{
    return m_columns.visibleCount(m_sheet);
}

// The clamp keeps an unknown column from reading outside the table; it gets the first or last
// definition instead. The table needs at least one definition, since the upper bound would
// otherwise lie below the lower one.
const ColumnDefinition& BaseDataSheet::definitionOfColumn(int column) const
{
    const auto table = ColumnTable(m_sheet);
    const int d = m_columns.definitionOfColumn(m_sheet, column);
    return table[static_cast<std::size_t>(std::clamp(d, 0, static_cast<int>(table.size()) - 1))];
}

// Column 0 is the row label and has no field, so it answers with a blank, a key for which the
// tables below have no case.
char BaseDataSheet::keyOfColumn(int column) const
{
    return column <= 0 ? ' ' : definitionOfColumn(column).key;
}

std::string BaseDataSheet::hintOfColumn(int column) const
{
    return definitionOfColumn(column).hint;
}

// Searches the visible columns only and returns the first with this key. The result is -1 when the
// column is hidden or the table has no such key, so callers have to test it before using it as an
// index.
int BaseDataSheet::columnOfKey(char key) const
{
    for (int c = 1; c < columnCount(); ++c)
        if (keyOfColumn(c) == key)
            return c;
    return -1;
}

// Reads the stored record and not the pending text, so a cell that is being typed in still gives
// its old value here until it is committed. Row 0 is answered before the range check because it
// has a caption but no entry.
std::string BaseDataSheet::cellText(int row, int column) const
{
    if (row == 0)
        return definitionOfColumn(column).caption;
    if (row < 0 || row >= rowCount())
        return {};
    if (column == 0)
        return rowLabel(entryOfRow(row));
    return entryText(entryOfRow(row), keyOfColumn(column));
}

bool BaseDataSheet::rowHasShortName(int row) const
{
    return row > 0 && row < rowCount() && hasShortName(entryOfRow(row));
}

std::uint32_t BaseDataSheet::rowColour(int row) const
{
    return row > 0 && row < rowCount() ? entryColour(entryOfRow(row)) : 0;
}

// Nothing reaches the record yet. There is one pending cell for the whole sheet, so a call for
// another cell replaces the earlier text without storing it; selectCell has to run between two
// edited cells.
void BaseDataSheet::setEditText(int row, int column, std::string text)
{
    m_pendingRow = row;
    m_pendingColumn = column;
    m_pendingText = std::move(text);
}

// Row 0 is the caption row and can never belong to an entry, which makes it usable as the resting
// value.
void BaseDataSheet::discardPendingCell()
{
    m_pendingRow = 0;
    m_pendingColumn = 0;
    m_pendingText.clear();
}

// Commits the pending cell before the cursor moves; where it moves to plays no part. False means
// the cursor has to stay, and the refused text then remains pending so that the user can correct
// it.
bool BaseDataSheet::selectCell(int /*column*/, int /*row*/)
{
    m_lastMessage.clear();
    m_lastCommitRow = -1;
    if (!hasPendingCell())
        return true;
    // The table may have become shorter since the text was typed. The row then no longer stands
    // for an entry, and the text is dropped instead of being written to whatever follows.
    if (m_pendingRow >= rowCount()) {
        discardPendingCell();
        return true;
    }
    // Row and key are copied because commit may call discardPendingCell, which resets the members.
    // The text goes in by reference and is emptied by the same call, so an implementation of
    // commit must not read its text after discarding.
    const int row = m_pendingRow;
    const char key = keyOfColumn(m_pendingColumn);
    const bool allowed = commit(entryOfRow(row), key, m_pendingText);
    // Set for a refused commit too, so the caller can redraw the row in both cases; -1 means that
    // this call committed nothing.
    m_lastCommitRow = row;
    if (!allowed)
        return false;
    // The committed text is in the record now; committing it again on every later move would
    // repeat its questions, so the cell is no longer pending.
    discardPendingCell();
    // Naming the formerly empty last entry makes renewTrailingEntry append a new one. The row
    // count is taken after commit, so the comparison notices just that growth; commit requests its
    // own refill when it moves rows.
    const int rows = rowCount();
    renewTrailingEntry();
    if (rowCount() != rows)
        m_fullRefill = true;
    return true;
}

// The request is handed out once: reading it resets it, so a caller that ignores a true result
// loses the refill.
bool BaseDataSheet::takeFullRefill()
{
    const bool full = m_fullRefill;
    m_fullRefill = false;
    return full;
}

// Captions and row labels are refused here for all tables; beyond that the table decides from the
// entry and the key.
bool BaseDataSheet::canEdit(int row, int column) const
{
    if (row <= 0 || row >= rowCount() || column <= 0)
        return false;
    return keyEditable(entryOfRow(row), keyOfColumn(column));
}

bool BaseDataSheet::canClear(int row, int column) const
{
    if (row <= 0 || row >= rowCount() || column <= 0)
        return false;
    return keyClearable(entryOfRow(row), keyOfColumn(column));
}

// Keeps an empty entry at the end as the place to type a new one. With 12 entries and the 12th
// named, number 13 is inserted; with the 12th still unnamed nothing happens, so repeated calls do
// not pile up blanks. The test for 0 comes first because hasShortName expects an existing number.
// A full table gets no further entry.
void BaseDataSheet::renewTrailingEntry()
{
    const std::size_t count = entryCount();
    if (count >= EntityCapacity(entityKind()))
        return;
    if (count == 0 || hasShortName(count))
        InsertEntity(m_plan, entityKind(), count + 1);
}

// Has to run before editing starts, because leave removes the empty last entry. The row count is
// compared only after that entry is back, so text pending for it is kept.
void BaseDataSheet::enter()
{
    renewTrailingEntry();
    if (m_pendingRow >= rowCount())
        discardPendingCell();
    m_fullRefill = true;
}

// The pending cell is committed first, since deleting entries would change what its row stands
// for. When the commit is refused nothing is deleted and the table stays as it is.
bool BaseDataSheet::leave()
{
    if (!selectCell(0, 0))
        return false;
    deleteEmptyEntries();
    m_fullRefill = true;
    return true;
}

void BaseDataSheet::deleteEmptyEntries()
{
    DeleteEntitiesWithoutShortName(m_plan, entityKind());
}

// Puts an empty entry at this row and moves the present one down. The upper limit is the last
// existing entry; appending is the task of renewTrailingEntry.
bool BaseDataSheet::insertAt(int row)
{
    if (row < 1 || static_cast<std::size_t>(row) > entryCount())
        return false;
    if (!InsertEntity(m_plan, entityKind(), entryOfRow(row)))
        return false;
    // The new entry's first column, the short name, becomes the pending cell with an empty text,
    // and replaces a cell pending before. Committing it untouched is accepted, because
    // commitShortName allows an empty name for an entry that has none yet.
    setEditText(row, 1, {});
    m_fullRefill = true;
    return true;
}

// Deletes one entry after two hurdles: it must not occur in a lesson unit, and the user has to
// confirm. False means that nothing was deleted. Kinds other than the four named here are turned
// away, which is why the special hours bring their own version.
bool BaseDataSheet::deleteAt(int row)
{
    if (row < 1 || row >= rowCount())
        return false;
    const std::size_t n = entryOfRow(row);
    const TKLRArt kind = entityKind();
    struct Texts {
        const char* question;
        const char* refusal;
    };
    Texts texts{};
    switch (kind) {
    case EntityKind::Classes:
        texts = {"Klasse ", "Solange die Klasse in der Unterrichtsverteilung vorkommt,\r\nkann sie nicht gel\xF6scht werden !"};
        break;
    case EntityKind::Teachers:
        texts = {"Lehrkraft ",
                 "Solange die Lehrkraft in der Unterrichtsverteilung vorkommt,\r\nkann sie nicht gel\xF6scht werden !"};
        break;
    case EntityKind::Subjects:
        texts = {"Fach ", "Solange das Fach in der Unterrichtsverteilung vorkommt,\r\nkann es nicht gel\xF6scht werden !"};
        break;
    // Rooms have no refusal text, and that alone switches the check for lesson units off: a room
    // can be deleted while units still name it.
    case EntityKind::Rooms: texts = {"Raum ", nullptr}; break;
    default: return false;
    }
    if (texts.refusal) {
        // The entry's number goes into the argument for its kind and the others stay 0. The search
        // starts at unit 1, and a result other than 0 is a unit that still uses the entry.
        const std::size_t used = kind == EntityKind::Classes    ? FindNextLessonUnit(m_plan, 0, n, 0, 1)
                                 : kind == EntityKind::Teachers ? FindNextLessonUnit(m_plan, n, 0, 0, 1)
                                                                : FindNextLessonUnit(m_plan, 0, 0, n, 1);
        if (used != 0) {
            ShowWarning(texts.refusal);
            return false;
        }
    }
    if (!ConfirmYesNo(texts.question + EntityShortName(m_plan, kind, n) + " wirklich l\xF6schen ?"))
        return false;
    DeleteEntity(m_plan, kind, n);
    if (m_pendingRow == row)
        discardPendingCell();
    // The deleted entry may have been the empty last one, or the table may have been full before;
    // in both cases room for a new entry has to be provided again.
    renewTrailingEntry();
    m_fullRefill = true;
    return true;
}

// Gives one entry another's number. Both rows must be existing entries and differ, so neither the
// caption row nor a place behind the last entry is a valid target.
bool BaseDataSheet::moveRow(int from, int to)
{
    if (from < 1 || to < 1 || from >= rowCount() || to >= rowCount() || from == to)
        return false;
    if (!MoveEntity(m_plan, entityKind(), entryOfRow(from), entryOfRow(to)))
        return false;
    // The rows have been renumbered, so the remembered row could now stand for a different entry,
    // and its text would be written there.
    discardPendingCell();
    renewTrailingEntry();
    m_fullRefill = true;
    return true;
}

// An empty result means the character is accepted. Only '|' in the first column is refused here.
std::string BaseDataSheet::refusedCharacterMessage(int column, char c) const
{
    if (column == 1 && c == '|')
        return std::string(1, c) + " ist in  K\xFCrzeln nicht erlaubt";
    return {};
}

// Always returns false, so a commit can refuse and leave in one statement, with the cell staying
// pending. With an empty message there is only the beep and no dialog.
bool BaseDataSheet::refuse(const std::string& message)
{
    Beep();
    m_lastMessage = message;
    if (!message.empty())
        ShowWarning(message);
    return false;
}

// Accepts a whole number with blanks around it and nothing else: " +12 " gives 12, while "12a", "+
// 5", an empty text and a number too large for int give no value. The plus sign is removed by hand
// because from_chars takes a minus but no plus. Callers decide whether no value is refused,
// ignored or read as 0.
std::optional<int> BaseDataSheet::number(const std::string& text)
{
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Has three outcomes that callers must keep apart: 0 for a blank text, which clears the reference;
// the number of the named or chosen entry; and no value when the name is unknown and nothing was
// chosen, in which case the field should stay. Testing the optional itself, not its content, lets
// the 0 through.
std::optional<std::uint16_t> BaseDataSheet::lookUp(TKLRArt kind, const std::string& text)
{
    if (text.find_first_not_of(' ') == std::string::npos)
        return std::uint16_t{0};
    if (const std::uint16_t n = FindEntityByShortName(m_plan, kind, text))
        return n;
    std::uint16_t chosen = 0;
    // The selection is optional and is offered only for a name that was not found. Leaving it
    // without an entry counts as no answer, not as clearing.
    if (m_services.selectOne && m_services.selectOne(kind, chosen) && chosen != 0)
        return chosen;
    return std::nullopt;
}

// Common path for the short names of classes, teachers, subjects and rooms. A name that exists
// elsewhere leads to the question about moving that entry, a usable one is stored, and emptying an
// existing name is refused. Only the last case returns false and holds the cursor.
bool BaseDataSheet::commitShortName(std::size_t n, const std::string& text, const std::string& duplicateQuestion,
                                    bool warnOnEmpty)
{
    const TKLRArt kind = entityKind();
    const std::string name = shortNameOf(text, 5);
    if (!name.empty()) {
        if (const std::size_t other = FindEntityByShortName(m_plan, kind, name, n); other != 0) {
            // The user may have the existing entry moved to this row's number instead.
            if (ConfirmYesNo(duplicateQuestion))
                MoveEntity(m_plan, kind, other, n);
            // The typed text is given up whatever the answer was, so two entries never get the
            // same name this way. Returning true lets the user leave the cell, and the refill
            // shows the old name or the moved entry.
            discardPendingCell();
            m_fullRefill = true;
            return true;
        }
    }
    // An empty name is accepted only while the entry has none, as with a row just inserted. Once
    // an entry is called "Ma", an empty text falls through to the refusal below.
    if (!hasShortName(n) || !name.empty()) {
        // A copy is needed, since the name is overwritten before shortNameStored compares other
        // texts with the old one.
        const std::string old = EntityShortName(m_plan, kind, n);
        auto rename = [&](auto& record) {
            // The plan name follows as long as it was empty or equal to the old short name.
            // Renaming "5a" to "5b" takes a plan name "5a" along, while a plan name "Klasse 5a"
            // stays as the user wrote it.
            if (record.Planname.empty() || record.Planname.view() == old)
                record.Planname = name;
            record.Kuerzel = name;
        };
        switch (kind) {
        case EntityKind::Classes: rename(*m_plan.schoolClass(n)); break;
        case EntityKind::Teachers: rename(*m_plan.teacher(n)); break;
        case EntityKind::Subjects: rename(*m_plan.subject(n)); break;
        case EntityKind::Rooms: rename(*m_plan.room(n)); break;
        default: break;
        }
        // Runs after the record holds the new name, because the class table derives the grade from
        // it. The hooks in this group of tables also discard the pending cell, so text must not be
        // used from here on.
        shortNameStored(n, old);
        return true;
    }
    // With warnOnEmpty false, as for classes, the message is empty and the user hears only the
    // beep.
    return refuse(warnOnEmpty ? "K\xFCrzel darf nicht leer sein!" : "");
}

// --- classes ---

namespace {


// The class table. Keys are case-sensitive: 'k' is the short name and 'K' the plan name. The
// columns 'p', 'a', 'h' and 'R' share the one field Klassenflags, so each of them may clear and
// set only its own bits.
class ClassSheet final : public BaseDataSheet {
public:
    using BaseDataSheet::BaseDataSheet;
    TKLRArt entityKind() const override { return EntityKind::Classes; }

    void enter() override
    {
        // A second leader that names no teacher any more is dropped.
        for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
            if (tkla2* c = m_plan.schoolClass(k); c && c->Klassenleiter2 > m_plan.LehrerZahl)
                c->Klassenleiter2 = 0;
        BaseDataSheet::enter();
    }

protected:
    std::size_t entryCount() const override { return m_plan.KlassenZahl; }
    bool hasShortName(std::size_t n) const override { return m_plan.schoolClass(n) && !m_plan.schoolClass(n)->Kuerzel.empty(); }
    std::uint32_t entryColour(std::size_t n) const override { return m_plan.schoolClass(n) ? m_plan.schoolClass(n)->Farbe : 0; }

    std::string entryText(std::size_t n, char key) const override
    {
        const tkla2* c = m_plan.schoolClass(n);
        if (!c)
            return {};
        const auto name = [&](TKLRArt kind, std::size_t i) { return EntityShortName(m_plan, kind, i); };
        switch (key) {
        case 'k': return c->Kuerzel;
        case 'K': return c->Planname;
        case 'N': return c->Langname;
        case 'A': return c->ASVName;
        case 'J': return std::to_string(c->Jahrgangsstufe);
        case 'p': return c->Klassenflags & ClassFlag::Pseudo ? "P" : "";
        case 'a':
            // Several of these flags can be set together, but one letter is shown, in this order
            // of rank: the text "KW" stores both flags and appears as "K".
            if (c->Klassenflags & ClassFlag::CourseLevel)
                return "K";
            if (c->Klassenflags & ClassFlag::Elective)
                return "W";
            if (c->Klassenflags & ClassFlag::Intensive)
                return "I";
            if (c->Klassenflags & ClassFlag::PlusCourse)
                return "+";
            return {};
        case 's': return name(EntityKind::Classes, c->Stammklasse);
        case 'h':
            // GapsAllDay covers the morning and the afternoon bit, so it has to be compared as a
            // whole and before the single bits. A plain test for non-zero would show "L" for a
            // class with only the morning bit.
            if ((c->Klassenflags & ClassFlag::GapsAllDay) == ClassFlag::GapsAllDay)
                return "L";
            if (c->Klassenflags & ClassFlag::GapsMorning)
                return "V";
            if (c->Klassenflags & ClassFlag::GapsAfternoon)
                return "N";
            return {};
        case 'r': return name(EntityKind::Rooms, c->Klassenraum);
        case 'R': return c->Klassenflags & ClassFlag::TeacherRooms ? "L" : "";
        case 'l': return name(EntityKind::Teachers, c->Klassenleiter);
        case 'L': return name(EntityKind::Teachers, c->Klassenleiter2);
        case 'S': return std::to_string(c->Schuelerzahl);
        // Girls first, boys in brackets: 16 and 12 appear as "16(12)". The commit for this column
        // takes the number of girls alone.
        case 'w': return std::to_string(c->SchuelerzahlWeiblich) + "(" + std::to_string(c->SchuelerzahlMaennlich) + ")";
        case 'd': return std::to_string(c->Zieldeputat);
        // Planned over weekly hours, in brackets for a pseudo class. The column is a result of the
        // plan and therefore not editable.
        case 'v': {
            const std::string hours = std::to_string(c->VerplanteStunden) + "/" + std::to_string(c->Wochenstunden);
            return c->Klassenflags & ClassFlag::Pseudo ? "(" + hours + ")" : hours;
        }
        case 'z': return numberOrEmpty(c->Zeitraster);
        case 't': return m_plan.schoolType(c->Schultyp) ? m_plan.schoolType(c->Schultyp)->Name.str() : std::string();
        case 'u': return FormatSchoolSymbols(m_plan, EntityKind::Classes, n);
        // Equal limits collapse to one number, "1" instead of "1-1"; the commit reads a single
        // number as both limits again.
        case 'm':
            if (c->MittagspauseMin == c->MittagspauseMax)
                return std::to_string(c->MittagspauseMin);
            return std::to_string(c->MittagspauseMin) + "-" + std::to_string(c->MittagspauseMax);
        case 'n': return std::to_string(c->MaxNachmittage);
        case 'C': return std::to_string(c->SchuelerzahlRK);
        case 'e': return std::to_string(c->SchuelerzahlEv);
        case 'o': return std::to_string(c->SchuelerzahlSonst);
        case 'f': return std::to_string(c->Fahrschueler);
        case 'B': return c->Bemerkung;
        case 'I': return c->Zusatzinfo;
        default: return {};
        }
    }

    // A row without a short name accepts input in that column only, so an entry cannot collect
    // data and then be deleted as nameless by leave.
    bool keyEditable(std::size_t n, char key) const override
    {
        if (key == 'k')
            return true;
        return hasShortName(n) && key != 'c' && key != 't' && key != 'v';
    }
    // The keys are listed one by one and are case-sensitive. The short name 'k' is left out, in
    // line with the rule that an existing name cannot be emptied.
    bool keyClearable(std::size_t, char key) const override
    {
        return std::string_view("JKLNRSadhlmnprsuw").find(key) != std::string_view::npos;
    }

    // Carries a new class name on to what depends on it: the grade, the pupils' class texts and
    // the ASV name, the last only if it was the same as the old short name.
    void shortNameStored(std::size_t n, const std::string& oldName) override
    {
        tkla2& c = *m_plan.schoolClass(n);
        // Must be read before the next line replaces it, because pupils take the new grade only if
        // theirs was this one.
        const int oldGrade = c.Jahrgangsstufe;
        c.Jahrgangsstufe = GetGradeFromClassName(m_plan, n);
        RenamePupilClassText(m_plan, n, oldName, oldGrade);
        if (c.ASVName == oldName)
            c.ASVName = c.Kuerzel.str();
        discardPendingCell();
    }

    // Uncoupled units of a class that is not of course level carry the class's pupil count.
    void passPupilsToUnits(std::size_t k)
    {
        if (IsCourseLevelClass(m_plan, k))
            return;
        const std::uint16_t total = m_plan.schoolClass(k)->Schuelerzahl;
        // The unit's count is an 8-bit field, so a total of 300 would be stored as 255 rather than
        // wrapping round to 44. Coupled units are passed over and keep their own count.
        for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u)
            if (TEinheit* e = m_plan.unit(u); e && e->Klasse == k && e->Kopplung == 0)
                e->Schuelerzahl = static_cast<std::uint8_t>(std::min<std::uint16_t>(total, 255));
    }

    // Stores one cell of a class. Only the short name can hold the cursor back; with the other
    // columns an unusable text leaves the field alone or takes a default, and the result is still
    // true.
    bool commit(std::size_t n, char key, const std::string& text) override
    {
        tkla2* c = m_plan.schoolClass(n);
        if (!c)
            return true;
        const std::optional<int> value = number(text);
        switch (key) {
        case 'k':
            return commitShortName(n, text,
                                   "Die Klasse " + shortNameOf(text, 5) + " existiert bereits\r\nSoll sie eingeordnet werden?",
                                   false);
        case 'K': c->Planname = text; break;
        case 'N': c->Langname = text; break;
        case 'J':
            if (!value || *value < 0 || *value > 255) {
                RefuseNumber(0, 255);
            } else if (*value != c->Jahrgangsstufe) {
                const int old = c->Jahrgangsstufe;
                c->Jahrgangsstufe = static_cast<std::uint16_t>(*value);
                // The name has not changed here, so the current one serves as the old name and
                // only the grade moves: pupils of the class whose grade was the old one get the
                // new one, those with a different grade keep theirs.
                RenamePupilClassText(m_plan, n, c->Kuerzel.str(), old);
            }
            break;
        case 'p': {
            const bool was = c->Klassenflags & ClassFlag::Pseudo;
            if (text == "P" || text == "p") {
                c->Klassenflags |= ClassFlag::Pseudo;
            } else {
                // The flag has to be cleared before the parallel lessons are taken out, as that
                // step works on a class that is no longer pseudo. It runs only on an actual
                // change, so committing a blank again removes nothing.
                c->Klassenflags &= static_cast<std::uint16_t>(~ClassFlag::Pseudo);
                if (was) {
                    const std::vector<std::string> lines = RemoveParallelLessonsOfClass(m_plan, n);
                    if (!lines.empty()) {
                        std::string message = "Die folgenden Einheiten mussten aus dem Plan gel\xF6scht werden.\r\n";
                        for (const std::string& line : lines)
                            message += line;
                        ShowWarning(message);
                    }
                }
            }
            break;
        }
        case 'a': {
            // These four bits belong to this column. They are cleared together and set again from
            // the letters found, in any order and combination, so "K+" sets two flags and a blank
            // text none; the other class flags survive. "O" counts like "K".
            constexpr std::uint16_t kLetterFlags =
                ClassFlag::CourseLevel | ClassFlag::Elective | ClassFlag::Intensive | ClassFlag::PlusCourse;
            std::uint16_t flags = c->Klassenflags & static_cast<std::uint16_t>(~kLetterFlags);
            if (text.find_first_of("KkOo") != std::string::npos)
                flags |= ClassFlag::CourseLevel;
            if (text.find_first_of("wW") != std::string::npos)
                flags |= ClassFlag::Elective;
            if (text.find_first_of("iI") != std::string::npos)
                flags |= ClassFlag::Intensive;
            if (contains(text, '+'))
                flags |= ClassFlag::PlusCourse;
            c->Klassenflags = flags;
            break;
        }
        case 's': {
            std::uint16_t parent = 0;
            if (text.find_first_not_of(' ') != std::string::npos) {
                const std::optional<std::uint16_t> found = lookUp(EntityKind::Classes, text);
                if (!found)
                    break;
                parent = *found;
            }
            // A parent class must come before its parts in the table: class 7 may name class 3,
            // but not itself or class 9. The value 0 for no parent passes both tests.
            if (parent == n) {
                ShowWarning("Klasse und Stammklasse k\xF6nnen nicht identisch sein!");
                break;
            }
            if (parent > n) {
                ShowWarning(" Ordnen Sie die Klassen in der Liste so,\r dass die Stammklasse vor den Teilklassen kommt!");
                break;
            }
            // The lists of partial classes depend on this field, so they are rebuilt right after a
            // change and left alone when the same parent was entered again.
            if (parent != c->Stammklasse) {
                c->Stammklasse = parent;
                RebuildPartialClassLists(m_plan);
            }
            break;
        }
        case 'h':
            // Both gap bits are cleared first, so any other text means no gaps. "L" has to stand
            // alone, while V and N are found anywhere in the text, and V wins if both occur.
            c->Klassenflags &= static_cast<std::uint16_t>(~ClassFlag::GapsAllDay);
            if (text == "L" || text == "l")
                c->Klassenflags |= ClassFlag::GapsMorning | ClassFlag::GapsAfternoon;
            else if (contains(upper(text), 'V'))
                c->Klassenflags |= ClassFlag::GapsMorning;
            else if (contains(upper(text), 'N'))
                c->Klassenflags |= ClassFlag::GapsAfternoon;
            break;
        case 'r':
            // The optional holds 0 for a blank text, so the condition is true and the room is
            // cleared; only an unknown name without a choice leaves it. The two class leader
            // columns work the same way.
            if (const auto room = lookUp(EntityKind::Rooms, text))
                c->Klassenraum = *room;
            break;
        case 'l':
            if (const auto teacher = lookUp(EntityKind::Teachers, text))
                c->Klassenleiter = *teacher;
            break;
        case 'L':
            if (const auto teacher = lookUp(EntityKind::Teachers, text))
                c->Klassenleiter2 = *teacher;
            break;
        case 'R':
            if (text == "L" || text == "l")
                c->Klassenflags |= ClassFlag::TeacherRooms;
            else
                c->Klassenflags &= static_cast<std::uint16_t>(~ClassFlag::TeacherRooms);
            break;
        case 'S':
            if (!value || *value < 0 || *value > 255) {
                RefuseNumber(0, 255);
            } else if (*value != c->Schuelerzahl) {
                c->Schuelerzahl = static_cast<std::uint16_t>(*value);
                // The order matters: the girls are limited to the new total before the boys become
                // the remainder, otherwise the unsigned subtraction could fall below zero. From 30
                // pupils with 16 girls, a new total of 28 gives 16 and 12, and a total of 12 gives
                // 12 and 0.
                c->SchuelerzahlWeiblich = std::min(c->SchuelerzahlWeiblich, c->Schuelerzahl);
                c->SchuelerzahlMaennlich = static_cast<std::uint16_t>(c->Schuelerzahl - c->SchuelerzahlWeiblich);
                passPupilsToUnits(n);
            }
            break;
        case 'w':
            if (!value || *value < 0 || *value > 255) {
                RefuseNumber(0, 255);
            } else if (*value != c->SchuelerzahlWeiblich) {
                bool totalChanged = false;
                // Within the total only the split changes: with 28 pupils, 16 of them girls,
                // entering 20 leaves 8 boys. Entering 30 exceeds the total; on Yes it grows to 30
                // + 12 = 42, on No the 16 girls stay.
                if (*value <= c->Schuelerzahl) {
                    c->SchuelerzahlWeiblich = static_cast<std::uint16_t>(*value);
                } else if (ConfirmYesNo("Anzahl der M\xE4" "dchen > Gesamtsch\xFClerzahl der Klasse\r"
                                        "Gesamtsch\xFClerzahl anpassen?")) {
                    c->SchuelerzahlWeiblich = static_cast<std::uint16_t>(*value);
                    // The total stops at 255, the limit that column 'S' has too. With 250 girls
                    // and 12 boys it becomes 255, and the line after the branches reduces the boys
                    // to 5.
                    c->Schuelerzahl = static_cast<std::uint16_t>(std::min(*value + c->SchuelerzahlMaennlich, 255));
                    totalChanged = true;
                }
                // Restores the rule that girls and boys add up to the total, whichever branch ran.
                // The units are informed only if the total changed, since they do not carry the
                // split.
                c->SchuelerzahlMaennlich = static_cast<std::uint16_t>(c->Schuelerzahl - c->SchuelerzahlWeiblich);
                if (totalChanged)
                    passPupilsToUnits(n);
            }
            break;
        case 'd': {
            // A blank or unreadable text counts as 0 here, whereas the pupil and grade columns
            // refuse it.
            const int d = value.value_or(0);
            if (d < 0 || d > 255)
                RefuseNumber(0, 255);
            else
                c->Zieldeputat = static_cast<std::uint16_t>(d);
            break;
        }
        case 'C':
        case 'e':
        case 'o':
        case 'f':
            if (value) {
                // These counts are limited to the range of the field without a message, so -3
                // becomes 0; a text that is no number changes nothing.
                const auto v = static_cast<std::uint16_t>(std::clamp(*value, 0, 65535));
                (key == 'C' ? c->SchuelerzahlRK : key == 'e' ? c->SchuelerzahlEv : key == 'o' ? c->SchuelerzahlSonst : c->Fahrschueler) = v;
            }
            break;
        case 'm': {
            // Splits at the first dash: "1-2" gives 1 and 2, "2" and "2-" give 2 and 2, "-3" gives
            // 1 and 3, and a blank text gives 1 and 1. The upper limit falls back on the lower
            // one, and the lower one on 1.
            const std::size_t dash = text.find('-');
            const int mn = number(text.substr(0, dash)).value_or(1);
            const int mx = dash == std::string::npos ? mn : number(text.substr(dash + 1)).value_or(mn);
            c->MittagspauseMin = static_cast<std::uint8_t>(std::clamp(mn, 0, 255));
            c->MittagspauseMax = static_cast<std::uint8_t>(std::clamp(mx, 0, 255));
            break;
        }
        case 'n':
            // There cannot be more afternoons than days in the plan, so larger numbers are cut to
            // TageZahl without a message.
            c->MaxNachmittage = static_cast<std::uint8_t>(std::clamp(value.value_or(0), 0, static_cast<int>(m_plan.TageZahl)));
            break;
        case 'u': ParseSchoolSymbols(m_plan, text, EntityKind::Classes, n); break;
        case 'z': {
            // Grids run from 0 to 5; anything else, including a blank text, is stored as 0, which
            // is shown as an empty cell.
            const int grid = value.value_or(0);
            c->Zeitraster = static_cast<std::uint16_t>(grid >= 0 && grid <= 5 ? grid : 0);
            break;
        }
        case 'B': c->Bemerkung = text; break;
        case 'I': c->Zusatzinfo = text; break;
        case 'A': c->ASVName = text; break;
        default: break;
        }
        return true;
    }
};

// --- teachers ---

class TeacherSheet final : public BaseDataSheet {
public:
    using BaseDataSheet::BaseDataSheet;
    TKLRArt entityKind() const override { return EntityKind::Teachers; }

protected:
    std::size_t entryCount() const override { return m_plan.LehrerZahl; }
    bool hasShortName(std::size_t n) const override { return m_plan.teacher(n) && !m_plan.teacher(n)->Kuerzel.empty(); }
    std::uint32_t entryColour(std::size_t n) const override { return m_plan.teacher(n) ? m_plan.teacher(n)->Farbe : 0; }

    // Collected from the class records, where the leaders are stored, so the column cannot be
    // edited here. Classes led in first place come first and those in second place follow in
    // brackets, as in "5a 6b (7c)".
    std::string leadership(std::size_t n) const
    {
        std::string text;
        for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
            if (const tkla2* c = m_plan.schoolClass(k); c && c->Klassenleiter == n)
                text += (text.empty() ? "" : " ") + c->Kuerzel.str();
        for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
            if (const tkla2* c = m_plan.schoolClass(k); c && c->Klassenleiter2 == n)
                text += (text.empty() ? "(" : " (") + c->Kuerzel.str() + ")";
        return text;
    }

    std::string entryText(std::size_t n, char key) const override
    {
        const TLehrer* t = m_plan.teacher(n);
        if (!t)
            return {};
        switch (key) {
        case 'k': return t->Kuerzel;
        case 'K': return t->Planname;
        case 'N': return t->Name;
        case 'V': return t->Vorname;
        case 'A': return t->Anrede == 1 ? "Frau" : t->Anrede == 2 ? "Herr" : "";
        case 'r': return EntityShortName(m_plan, EntityKind::Rooms, t->Lehrerraum);
        case 'R': return numberOrEmpty(t->Raumgruppe);
        case 'l': return numberOrEmpty(t->Lueckengewicht);
        case 'L': return leadership(n);
        case 'S': return numberOrEmpty(t->Spaetgewicht);
        case 'D': return numberOrEmpty(t->Doppellueckengewicht);
        case 'F': return numberOrEmpty(t->Fruehgewicht);
        case 'v': return std::to_string(t->VerplanteStunden) + "/" + std::to_string(t->Wochenstunden);
        case 'z': return std::to_string(t->SollStunden);
        case 't': return numberOrEmpty(t->FreieTage);
        case 'T': {
            std::string days;
            // Day d is bit d - 1, so 0x05 means days 1 and 3 and appears as their short names
            // joined without a gap. The second limit keeps the index inside the day table.
            for (std::size_t d = 1; d <= m_plan.TageZahl && d <= kMaxTage; ++d)
                if (t->FesteFreieTage & (1u << (d - 1)))
                    days += m_plan.Tage[d].Kuerzel.str();
            return days;
        }
        case 'u': return FormatSchoolSymbols(m_plan, EntityKind::Teachers, n);
        case 'm': return t->Flags & 0x01 ? "N" : "";
        case 'n': return std::to_string(t->MaxNachmittage);
        case 'f': return FormatTeacherQualifiedSubjects(m_plan, n);
        case 'x': return FormatTeacherGroupFlags(t->Funktion);
        case 'b': return numberOrEmpty(t->Blockgewicht);
        case 'g': return numberOrEmpty(t->Verteilungsgewicht);
        case 'h': return std::to_string(t->MaxHohlstunden);
        case 'a': return std::to_string(t->MaxAufsichten);
        case 'p': return std::to_string(t->MaxVerfuegungsstunden);
        case 's': return t->MaxStundenProTag >= 1 && t->MaxStundenProTag <= 99 ? std::to_string(t->MaxStundenProTag) : "";
        case 'B': return t->Bemerkung;
        case 'I': return t->Zusatzinfo;
        default: return {};
        }
    }

    // The closed columns show values kept or computed elsewhere, such as the class leadership and
    // the planned hours. As in the other tables, an entry needs a short name before its remaining
    // columns open.
    bool keyEditable(std::size_t n, char key) const override
    {
        if (key == 'k')
            return true;
        return hasShortName(n) && key != 'L' && key != 'c' && key != 'f' && key != 'v';
    }
    bool keyClearable(std::size_t, char key) const override
    {
        return std::string_view("ABDFIKNSTVadghlmnprstuxz").find(key) != std::string_view::npos;
    }
    void shortNameStored(std::size_t, const std::string&) override { discardPendingCell(); }

    bool commit(std::size_t n, char key, const std::string& text) override
    {
        TLehrer* t = m_plan.teacher(n);
        if (!t)
            return true;
        const std::optional<int> value = number(text);
        // False for a text that is no number as well, so a blank cell in the columns using it is
        // treated like a number out of range.
        const auto inRange = [&](int lo, int hi) { return value && *value >= lo && *value <= hi; };
        switch (key) {
        case 'k':
            return commitShortName(n, text,
                                   "Lehrkraft " + shortNameOf(text, 5) + " existiert bereits\r\nSoll sie eingeordnet werden?",
                                   true);
        case 'K': t->Planname = text; break;
        case 'N': t->Name = text; break;
        case 'V': t->Vorname = text; break;
        case 'A': {
            const std::string u = upper(text);
            // One letter is enough, and F is looked for first: "Frau" and "f" give 1, "Herr" gives
            // 2, and a text with neither letter clears the form of address.
            t->Anrede = contains(u, 'F') ? 1 : contains(u, 'H') ? 2 : 0;
            break;
        }
        case 'x':
            // Only the lower four bits come from the text; the upper bits of Funktion have another
            // use and must be carried over.
            t->Funktion = static_cast<std::uint16_t>((t->Funktion & ~0x0Fu) | (ParseTeacherGroupFlags(text) & 0x0Fu));
            break;
        case 't': {
            const int days = value.value_or(0);
            if (days < 0 || days > m_plan.TageZahl) {
                RefuseNumber(0, m_plan.TageZahl);
                break;
            }
            t->FreieTage = static_cast<std::uint8_t>(days);
            // Fixed free days beyond the wanted number are given up, and with them their blocks.
            int kept = 0;
            // Days are counted from the start of the week and the earliest ones are kept. With
            // days 1, 3 and 5 fixed (0x15) and 2 entered, the counter reaches 3 at day 5, so that
            // bit is cleared and 0x05 remains.
            for (std::size_t d = 1; d <= m_plan.TageZahl && d <= kMaxTage; ++d) {
                const std::uint8_t bit = static_cast<std::uint8_t>(1u << (d - 1));
                if (!(t->FesteFreieTage & bit))
                    continue;
                if (++kept <= days)
                    continue;
                t->FesteFreieTage &= static_cast<std::uint8_t>(~bit);
                SetTeacherDayBlock(m_plan, n, d, 0, false, true);
            }
            break;
        }
        case 'T': {
            const std::string u = upper(text);
            t->FesteFreieTage = 0;
            // Looks for each day's short name anywhere in the text, so names written together, as
            // entryText shows them, are read back. A day without a short name is skipped, because
            // an empty text is found in every string and would set its bit.
            for (std::size_t d = 1; d <= m_plan.TageZahl && d <= kMaxTage; ++d) {
                const std::string day = upper(m_plan.Tage[d].Kuerzel.str());
                if (!day.empty() && u.find(day) != std::string::npos)
                    t->FesteFreieTage |= static_cast<std::uint8_t>(1u << (d - 1));
            }
            break;
        }
        case 'l':
        case 'b':
        case 'g': {
            // Weights from 0 to 9; a number outside is ignored without a message, and a blank text
            // sets 0. The next group does the same for signed weights from -9 to 9.
            const int w = value.value_or(0);
            if (w >= 0 && w <= 9)
                (key == 'l' ? t->Lueckengewicht : key == 'b' ? t->Blockgewicht : t->Verteilungsgewicht) = static_cast<std::uint8_t>(w);
            break;
        }
        case 'D':
        case 'F':
        case 'S': {
            const int w = value.value_or(0);
            if (w >= -9 && w <= 9)
                (key == 'D' ? t->Doppellueckengewicht : key == 'F' ? t->Fruehgewicht : t->Spaetgewicht) = static_cast<std::int8_t>(w);
            break;
        }
        case 'h':
            if (inRange(0, m_plan.SlotZahl))
                t->MaxHohlstunden = static_cast<std::uint8_t>(*value);
            else
                RefuseNumber(0, m_plan.SlotZahl);
            break;
        case 'm':
            if (upper(text) == "N")
                t->Flags |= 0x01;
            else
                t->Flags &= static_cast<std::uint16_t>(~0x01u);
            break;
        case 'a':
            if (inRange(0, 10))
                t->MaxAufsichten = static_cast<std::uint8_t>(*value);
            else
                RefuseNumber(0, 10);
            break;
        case 'p':
        case 'n':
            if (inRange(0, 255))
                (key == 'p' ? t->MaxVerfuegungsstunden : t->MaxNachmittage) = static_cast<std::uint8_t>(*value);
            else
                RefuseNumber(0, 255);
            break;
        // 100 stands for no usable entry: it is stored for a blank text and for numbers outside 1
        // to 99, and entryText shows it as an empty cell.
        case 's': t->MaxStundenProTag = static_cast<std::uint8_t>(inRange(1, 99) ? *value : 100); break;
        // Unlike the class room, an unknown name opens no selection: the search gives 0, and
        // SetTeacherRoom takes that as removing the room. It asks the user before it replaces or
        // removes an existing one, so the field must not be written here directly.
        case 'r': SetTeacherRoom(m_plan, n, FindEntityByShortName(m_plan, EntityKind::Rooms, text)); break;
        case 'u': ParseSchoolSymbols(m_plan, text, EntityKind::Teachers, n); break;
        case 'z':
            if (inRange(0, 255))
                t->SollStunden = static_cast<std::uint16_t>(*value);
            else
                RefuseNumber(0, 255);
            break;
        case 'B': t->Bemerkung = text; break;
        case 'I': t->Zusatzinfo = text; break;
        default: break;
        }
        return true;
    }
};

// --- subjects ---

class SubjectSheet final : public BaseDataSheet {
public:
    using BaseDataSheet::BaseDataSheet;
    TKLRArt entityKind() const override { return EntityKind::Subjects; }

protected:
    std::size_t entryCount() const override { return m_plan.FaecherZahl; }
    bool hasShortName(std::size_t n) const override { return m_plan.subject(n) && !m_plan.subject(n)->Kuerzel.empty(); }
    std::uint32_t entryColour(std::size_t n) const override { return m_plan.subject(n) ? m_plan.subject(n)->Farbe : 0; }

    std::string entryText(std::size_t n, char key) const override
    {
        const TFach* f = m_plan.subject(n);
        if (!f)
            return {};
        switch (key) {
        case 'k': return f->Kuerzel;
        case 'K': return f->Planname;
        case 'N': return f->Langname;
        case 'd': return f->Fachflags & 0x40 ? "d" : "";
        case 'g': return EntityShortName(m_plan, EntityKind::Subjects, f->Fachgruppe);
        case 'b': return std::to_string(f->Fachflags & 3);
        case 'R': return FormatSubjectRoomGroup(m_plan, f->Fachraumgruppe);
        case 'm': return numberOrEmpty(f->Merkmal);
        case 'w': return f->Wissenschaftlich ? "W" : "N";
        case 'i': return f->Ignorieren ? "i" : "";
        case 'M': return f->KMFach;
        case 'z': return FormatTimeSettingShort(m_plan, f->Zeitvorgabe, f->ZeitvorgabeWert);
        case 'F': return DescribeSelectionSet(m_plan, EntityKind::Subjects, f->Kollisionsfaecher);
        case 'l': return FormatSubjectTeachers(m_plan, n);
        default: return {};
        }
    }

    // Lists what may be edited instead of what may not, so a new display column stays closed until
    // its key is added. The room group, time setting, collision and teacher columns are shown
    // only.
    bool keyEditable(std::size_t n, char key) const override
    {
        if (std::string_view("KMNbdgikmw").find(key) == std::string_view::npos)
            return false;
        return key == 'k' || hasShortName(n);
    }
    bool keyClearable(std::size_t, char key) const override
    {
        return std::string_view("KMNbdgimw").find(key) != std::string_view::npos;
    }
    void shortNameStored(std::size_t, const std::string&) override { discardPendingCell(); }

    bool commit(std::size_t n, char key, const std::string& text) override
    {
        TFach* f = m_plan.subject(n);
        if (!f)
            return true;
        const std::optional<int> value = number(text);
        switch (key) {
        case 'k':
            return commitShortName(n, text,
                                   "Das Fach " + shortNameOf(text, 5) + " existiert bereits\r\nSoll es eingeordnet werden?", true);
        case 'K': f->Planname = text; break;
        case 'M': f->KMFach = text; break;
        case 'N': f->Langname = text; break;
        case 'b':
            // The value sits in the lowest two bits of a field shared with other flags, among them
            // 0x40 for double periods. Entering 2 turns 0x41 into 0x42. Numbers outside 0 to 3 are
            // ignored.
            if (value && *value >= 0 && *value <= 3)
                f->Fachflags = static_cast<std::uint16_t>((f->Fachflags & ~3u) | static_cast<unsigned>(*value));
            break;
        // Goes through the operation and not straight to the flag, since on a change the user is
        // asked whether the subject's units should follow. The ignore column does so for the same
        // reason.
        case 'd': SetSubjectDoublePeriod(m_plan, n, upper(text) == "D"); break;
        case 'g':
            if (const auto group = lookUp(EntityKind::Subjects, text))
                m_plan.subject(n)->Fachgruppe = *group;
            break;
        case 'i': SetSubjectIgnore(m_plan, n, upper(text) == "I"); break;
        case 'm': {
            const int m = value.value_or(0);
            // Merkmal takes 0 to 15, with 0 shown as a blank cell; other numbers leave it
            // unchanged.
            if (m >= 0 && m <= 15)
                f->Merkmal = static_cast<std::uint8_t>(m);
            break;
        }
        case 'w': f->Wissenschaftlich = upper(text) == "W" ? 1 : 0; break;
        default: break;
        }
        return true;
    }
};

// --- rooms ---

class RoomSheet final : public BaseDataSheet {
public:
    using BaseDataSheet::BaseDataSheet;
    TKLRArt entityKind() const override { return EntityKind::Rooms; }

protected:
    std::size_t entryCount() const override { return m_plan.RaeumeZahl; }
    bool hasShortName(std::size_t n) const override { return m_plan.room(n) && !m_plan.room(n)->Kuerzel.empty(); }

    std::string entryText(std::size_t n, char key) const override
    {
        const TRaum* r = m_plan.room(n);
        if (!r)
            return {};
        switch (key) {
        case 'k': return r->Kuerzel;
        case 'K': return r->Planname;
        case 'N': return r->Langname;
        case 'I': return r->Info;
        case 'g': return std::to_string(r->Platzzahl);
        case 'l': return std::to_string(r->Lage);
        case 'v': return std::to_string(r->VonJahrgang);
        case 'b': return std::to_string(r->BisJahrgang);
        // The letters come out in a fixed order whatever the user typed: "SK" is stored as 0x08 |
        // 0x02 = 0x0A and appears as "ks".
        case 'V': {
            std::string letters;
            if (r->Verwendung & 0x02)
                letters += 'k';
            if (r->Verwendung & 0x04)
                letters += 'f';
            if (r->Verwendung & 0x08)
                letters += 's';
            return letters;
        }
        case 'u': return FormatSchoolSymbols(m_plan, EntityKind::Rooms, n);
        default: return {};
        }
    }

    bool keyEditable(std::size_t n, char key) const override { return key == 'k' || hasShortName(n); }
    bool keyClearable(std::size_t, char key) const override { return key != 'k'; }
    void shortNameStored(std::size_t, const std::string&) override { discardPendingCell(); }

    bool commit(std::size_t n, char key, const std::string& text) override
    {
        TRaum* r = m_plan.room(n);
        if (!r)
            return true;
        const std::optional<int> value = number(text);
        const auto inRange = [&](int lo, int hi) { return value && *value >= lo && *value <= hi; };
        switch (key) {
        case 'k':
            return commitShortName(n, text,
                                   "Raum " + shortNameOf(text, 5) + " existiert bereits\r\nSoll er eingeordnet werden?", true);
        case 'K': r->Planname = text; break;
        case 'N': r->Langname = text; break;
        case 'I': r->Info = text; break;
        case 'V': {
            const std::string u = upper(text);
            // The field is built anew from the letters, so a letter missing from the text switches
            // its use off, and a blank text clears them all.
            r->Verwendung = 0;
            if (contains(u, 'K'))
                r->Verwendung |= 0x02;
            if (contains(u, 'F'))
                r->Verwendung |= 0x04;
            if (contains(u, 'S'))
                r->Verwendung |= 0x08;
            break;
        }
        case 'g':
            // A room has at least one place: 0 and a blank text are refused and the old number
            // stays.
            if (inRange(1, 1000))
                r->Platzzahl = static_cast<std::uint16_t>(*value);
            else
                RefuseNumber(1, 1000);
            break;
        case 'l':
            if (inRange(0, 255))
                r->Lage = static_cast<std::uint16_t>(*value);
            else
                RefuseNumber(0, 255);
            break;
        case 'v':
            if (!inRange(0, 255)) {
                RefuseNumber(0, 255);
                break;
            }
            r->VonJahrgang = static_cast<std::uint8_t>(*value);
            // Keeps the grade range in order by letting the limit typed last win. For a room for
            // grades 5 to 10, a lower limit of 12 gives 12 to 12; in the next case an upper limit
            // of 3 gives 3 to 3.
            if (r->BisJahrgang < r->VonJahrgang)
                r->BisJahrgang = r->VonJahrgang;
            break;
        case 'b':
            if (!inRange(0, 255)) {
                RefuseNumber(0, 255);
                break;
            }
            r->BisJahrgang = static_cast<std::uint8_t>(*value);
            if (r->VonJahrgang > r->BisJahrgang)
                r->VonJahrgang = r->BisJahrgang;
            break;
        case 'u': ParseSchoolSymbols(m_plan, text, EntityKind::Rooms, n); break;
        default: break;
        }
        return true;
    }
};

// --- special hours ---

bool mayCountAsGap(int row)
{
    // Expects a row, not an hour number. Rows are one higher here, so these are the hours 4 to 7,
    // 9 and 12 among the fixed ones.
    return (row >= 5 && row <= 8) || row == 10 || row == 13;
}

class SpecialHourSheet final : public BaseDataSheet {
public:
    using BaseDataSheet::BaseDataSheet;
    // Special hours are numbered from 0, so number n stands in row n + 1. Numbers up to 20, rows 1
    // to 21, are fixed; the user's own begin at row 22, and that is the limit repeated in the
    // checks below.
    TKLRArt entityKind() const override { return EntityKind::SpecialHours; }

    // Numbers 0 to SonderstundenMax plus the caption row: a highest number of 25 gives 27 rows.
    int rowCount() const override { return m_plan.SonderstundenMax + 2; }
    // The lower bound turns the caption row into 0; without it, -1 would become a huge unsigned
    // index.
    std::size_t entryOfRow(int row) const override { return static_cast<std::size_t>(std::max(row - 1, 0)); }
    int rowOfEntry(std::size_t entry) const override { return static_cast<int>(entry) + 1; }

    void renewTrailingEntry() override
    {
        const std::size_t highest = m_plan.SonderstundenMax;
        // Two cases ask for a new empty hour: the user has none of their own yet, or the last one
        // has been named and the table still has space. An unnamed last hour already serves the
        // purpose.
        if (highest == kFirstUserSpecialHour - 1 ||
            (highest < kMaxSonderstunden && highest >= kFirstUserSpecialHour && !m_plan.Sonderstunden[highest].Kuerzel.empty())) {
            // The highest number is raised first, since the clearing then works on the number just
            // gained and removes what an earlier hour left there.
            ++m_plan.SonderstundenMax;
            ClearSpecialHour(m_plan, m_plan.SonderstundenMax);
        }
    }

    bool leave() override
    {
        const bool allowed = BaseDataSheet::leave();
        // Deleting unnamed hours changes numbers, so the set is built again from the hours as they
        // now stand. It happens after a refused commit too.
        BuildRoomSpecialHourSet(m_plan);
        return allowed;
    }

    bool insertAt(int row) override
    {
        if (row < 22 || row > m_plan.SonderstundenMax + 1 || m_plan.SonderstundenMax >= kMaxSonderstunden)
            return false;
        if (!InsertSpecialHour(m_plan, entryOfRow(row)))
            return false;
        setEditText(row, 1, {});
        requestFullRefill();
        return true;
    }

    bool deleteAt(int row) override
    {
        if (row <= 21 || row >= rowCount())
            return false;
        const std::size_t n = entryOfRow(row);
        const std::string name = m_plan.Sonderstunden[n].Kuerzel.str();
        // In contrast to classes, teachers and subjects, an hour in use can be deleted; the user
        // is only told so in the question.
        const std::string question = IsSpecialHourUsed(m_plan, n)
                                         ? "Die Sonderstunde " + name + " wird in Pl\xE4nen verwendet.\r\nWirklich l\xF6schen?"
                                         : "Die Sonderstunde " + name + " wirklich l\xF6schen?";
        if (!ConfirmYesNo(question))
            return false;
        DeleteSpecialHour(m_plan, n);
        discardPendingCell();
        renewTrailingEntry();
        requestFullRefill();
        return true;
    }

    // Hours cannot be rearranged by dragging; the other tables do this through MoveEntity, which
    // handles classes, teachers, subjects and rooms only.
    bool moveRow(int, int) override { return false; }

    // The double-click on a flag cell: a flag toggles, "Hohlstunde" cycles none, H, U.
    bool toggle(int row, int column)
    {
        if (row <= 0 || row >= rowCount())
            return false;
        TSonderstunde& s = m_plan.Sonderstunden[entryOfRow(row)];
        const char key = keyOfColumn(column);
        // The fixed hours allow a toggle only in the gap column and only in the rows named by
        // mayCountAsGap; the other flags can be switched from row 22 on.
        if (key == 'H' && (mayCountAsGap(row) || row >= 22)) {
            // The old state is saved before both bits are cleared, so H and U cannot end up set
            // together: none becomes H, H becomes U, and U becomes none.
            const std::uint16_t h = s.Flags & (kSonderH | kSonderU);
            s.Flags &= static_cast<std::uint16_t>(~(kSonderH | kSonderU));
            s.Flags |= h == 0 ? kSonderH : h == kSonderH ? kSonderU : 0;
        } else if (row >= 22 && flagOf(key) != 0) {
            s.Flags ^= flagOf(key);
        } else {
            return false;
        }
        // May take back what was just set: an hour without any of the L, D and P flags loses H and
        // U at once. The result is true even so.
        tidyFlags(s);
        BuildRoomSpecialHourSet(m_plan);
        return true;
    }

protected:
    std::size_t entryCount() const override { return m_plan.SonderstundenMax + 1u; }
    bool hasShortName(std::size_t n) const override { return n <= kMaxSonderstunden && !m_plan.Sonderstunden[n].Kuerzel.empty(); }

    // Returns 0 for keys that are not plain flags, which callers use as the test. 'H' is missing
    // because its column stands for two bits and is handled separately.
    static std::uint16_t flagOf(char key)
    {
        switch (key) {
        case 'K': return kSonderK;
        case 'L': return kSonderL;
        case 'R': return kSonderR;
        case 'D': return kSonderD;
        case 'P': return kSonderP;
        default: return 0;
        }
    }
    // "Hohlstunde" and "Unterricht" only mean something for hours in teacher plans.
    static void tidyFlags(TSonderstunde& s)
    {
        if (!(s.Flags & (kSonderL | kSonderD | kSonderP)))
            s.Flags &= static_cast<std::uint16_t>(~(kSonderH | kSonderU));
    }

    std::string entryText(std::size_t n, char key) const override
    {
        if (n > kMaxSonderstunden)
            return {};
        const TSonderstunde& s = m_plan.Sonderstunden[n];
        switch (key) {
        case 'k': return s.Kuerzel;
        case 'N': return s.Name;
        case 'H': return s.Flags & kSonderH ? "H" : s.Flags & kSonderU ? "U" : "";
        default: {
            const std::uint16_t flag = flagOf(key);
            if (flag == 0 || !(s.Flags & flag))
                return {};
            // The flag is shown as the small letter of its column, 'K' as "k"; the commit accepts
            // either case.
            return std::string(1, static_cast<char>(key - 'A' + 'a'));
        }
        }
    }

    bool keyEditable(std::size_t n, char key) const override
    {
        // The rights depend on the row and not on a short name: fixed hours let the user change
        // the long name and, where allowed, the gap setting.
        const int row = rowOfEntry(n);
        return row >= 22 || key == 'N' || (key == 'H' && mayCountAsGap(row));
    }
    bool keyClearable(std::size_t n, char key) const override { return key == 'N' || rowOfEntry(n) >= 22; }

    void deleteEmptyEntries() override
    {
        // Runs from the top down, so a deletion can only renumber hours already looked at. It
        // stops at the first hour of the user's own, which leaves unnamed fixed hours alone.
        for (std::size_t n = m_plan.SonderstundenMax; n >= kFirstUserSpecialHour; --n)
            if (m_plan.Sonderstunden[n].Kuerzel.empty())
                DeleteSpecialHour(m_plan, n);
    }

    // Stores one cell of a special hour and always returns true, so even a rejected short name
    // lets the cursor go; the user gets a warning and the old name stays.
    bool commit(std::size_t n, char key, const std::string& text) override
    {
        if (n > kMaxSonderstunden)
            return true;
        TSonderstunde& s = m_plan.Sonderstunden[n];
        switch (key) {
        case 'k': {
            const std::string name = shortNameOf(text, 6);
            bool taken = false;
            // The comparison includes the fixed hours, starting at 0. An empty name never counts
            // as taken, so it is left to the branches below. Short names may have six characters
            // here instead of five.
            for (std::size_t other = 0; other <= m_plan.SonderstundenMax; ++other)
                if (other != n && !name.empty() && m_plan.Sonderstunden[other].Kuerzel.view() == name)
                    taken = true;
            if (taken) {
                ShowWarning("Sonderstunde " + name + " existiert bereits.");
            } else if (!name.empty() || n == m_plan.SonderstundenMax) {
                s.Kuerzel = name;
                discardPendingCell();
            } else {
                ShowWarning("K\xFCrzel darf nicht leer sein!");
            }
            break;
        }
        case 'N': s.Name = text; break;
        case 'H': {
            const std::string u = upper(text);
            s.Flags &= static_cast<std::uint16_t>(~(kSonderH | kSonderU));
            if (u == "H")
                s.Flags |= kSonderH;
            else if (u == "U")
                s.Flags |= kSonderU;
            break;
        }
        default:
            if (const std::uint16_t flag = flagOf(key)) {
                // Only the column's own letter, large or small, sets the flag: "k" in column 'K'
                // does, while any other text clears it.
                if (upper(text) == std::string(1, key))
                    s.Flags |= flag;
                else
                    s.Flags &= static_cast<std::uint16_t>(~flag);
            }
            break;
        }
        tidyFlags(s);
        BuildRoomSpecialHourSet(m_plan);
        return true;
    }
};

} // namespace

// Creates the table object that matches the kind. The caller owns the result and should call enter
// before using its rows; a kind outside the listed ones gives a null pointer.
std::unique_ptr<BaseDataSheet> MakeBaseDataSheet(tdaten2& plan, SheetKind sheet, ColumnSettings& columns,
                                                 SheetServices services)
{
    switch (sheet) {
    case SheetKind::Classes: return std::make_unique<ClassSheet>(plan, sheet, columns, std::move(services));
    case SheetKind::Teachers: return std::make_unique<TeacherSheet>(plan, sheet, columns, std::move(services));
    case SheetKind::Subjects: return std::make_unique<SubjectSheet>(plan, sheet, columns, std::move(services));
    case SheetKind::Rooms: return std::make_unique<RoomSheet>(plan, sheet, columns, std::move(services));
    case SheetKind::SpecialHours: return std::make_unique<SpecialHourSheet>(plan, sheet, columns, std::move(services));
    case SheetKind::Units: return std::make_unique<UnitSheet>(plan, columns, std::move(services));
    }
    return nullptr;
}

bool ToggleSpecialHourFlag(BaseDataSheet& sheet, int row, int column)
{
    // The class is known only inside this source, so callers come in through the base type. For
    // any other table the cast gives null, and the answer is false with nothing changed.
    auto* hours = dynamic_cast<SpecialHourSheet*>(&sheet);
    return hours && hours->toggle(row, column);
}

// Sorts a table for good, renumbering its entries. Entries without a short name go first: the
// empty last one should not be sorted in among the others, and the sort needs a free number.
// Rooms, special hours and units are left as they are. The empty last entry is missing afterwards
// until enter or another renewal brings it back.
void SortSheetTable(tdaten2& plan, SheetKind sheet)
{
    switch (sheet) {
    case SheetKind::Classes:
        DeleteEntitiesWithoutShortName(plan, EntityKind::Classes);
        SortClassesByGrade(plan);
        break;
    case SheetKind::Teachers:
        DeleteEntitiesWithoutShortName(plan, EntityKind::Teachers);
        SortTeachersByName(plan);
        break;
    case SheetKind::Subjects:
        DeleteEntitiesWithoutShortName(plan, EntityKind::Subjects);
        SortSubjectsByShortName(plan);
        break;
    default: break;
    }
}

} // namespace korva
