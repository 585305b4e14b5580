/*
 * Builds the text of one field or condition from words picked out of a list. takeItem() appends a
 * word and uses the next state of its table entry to load the following list; when no list
 * follows, complete() closes the brace and picks the stage. ok() then drives the stages: 0 picks
 * words, 1 collects the two operands or ends a sub-condition, 2 delivers the result.
 */
#include "printing/field_dialog_logic.h"

#include "printing/field_codes.h"
#include "printing/selection_types.h"

namespace korva {

// Joins one bit for the kind of dialog with one for the data source, so a condition on day data
// gives 2 | 8 = 10.
std::uint8_t FieldDialogMode(bool condition, bool dayData)
{
    return static_cast<std::uint8_t>((condition ? kFieldDialogCondition : kFieldDialogField)
                                     | (dayData ? kFieldDialogSubstitution : kFieldDialogTimetable));
}

FieldDialogLogic::FieldDialogLogic(std::string allowedLetters, std::uint8_t mode)
    : m_allowed(std::move(allowedLetters)), m_mode(mode)
{
    // Must come before fillList(), which filters the first list by these letters.
    if (m_allowed.size() > 30)
        m_allowed.resize(30);
    fillList(0);
}

std::string FieldDialogLogic::caption() const
{
    return conditionMode() ? "Eingabe einer Bedingung" : "Eingabe eines Infofeldes";
}

std::string FieldDialogLogic::label0() const { return conditionMode() ? "Bedingung:" : "Infofeld:"; }

void FieldDialogLogic::fillList(int state)
{
    m_state = state;
    m_table = FieldWordTable(state);
    m_items.clear();
    if (m_table) {
        for (const SelectionWord* w = m_table; w->letter != kTableEndLetter; ++w) {
            // A word must share a bit with the mode in both pairs: data source here, field or
            // condition below.
            if ((w->mask & m_mode & (kFieldDialogTimetable | kFieldDialogSubstitution)) == 0)
                continue;
            if ((w->mask & m_mode & (kFieldDialogField | kFieldDialogCondition)) == 0)
                continue;
            // The letter filter applies to the start table alone; deeper states offer their words
            // regardless of it.
            if (state == 0 && m_allowed.find(w->letter) == std::string::npos)
                continue;
            m_items.emplace_back(w->word);
        }
    } else if (state == kFieldKeyNumber) {
        for (char digit = '0'; digit <= '9'; ++digit)
            m_items.emplace_back(1, digit);
    }
}

void FieldDialogLogic::takeItem(int index)
{
    if (!m_listVisible || index < 0 || index >= static_cast<int>(m_items.size()) || m_stage != 0)
        return;
    const std::string word = m_items[static_cast<std::size_t>(index)];
    if (m_built.empty())
        m_built = conditionMode() ? "{Wenn:" : "{";
    m_built += word;
    int next = 0;
    if (m_table) {
        // m_items is filtered, so its index does not fit m_table; the word is looked up again, and
        // the position found is 1-based.
        const int position = FindSelectionTypeByName(m_table, word);
        next = position > 0 ? m_table[position - 1].next : 0;
    } else {
        // A key digit has no table entry, so its colon and next state are supplied here.
        m_built += ':';
        next = 44;
    }
    if (IsFieldTableState(next) || next == kFieldKeyNumber) {
        fillList(next);
        return;
    }
    complete();
}

void FieldDialogLogic::complete()
{
    m_listVisible = false;
    m_items.clear();
    m_built += '}';
    static const char* const comparisons[] = {"{Wenn:Gleich:}", "{Wenn:Kleiner:}", "{Wenn:Groesser:}", "{Wenn:Und:}",
                                              "{Wenn:Oder:}"};
    bool comparison = false;
    for (const char* c : comparisons)
        comparison = comparison || m_built == c;
    if (comparison) {
        m_stage = 1;
        m_stageFlags = kFieldStageComparison;
        m_okCaption = "Weiter";
        if (conditionMode()) {
            m_panelsVisible = true;
            m_label1 = "1. Ausdruck:";
            m_label2 = "2. Ausdruck:";
        }
        if (m_built == "{Wenn:Und:}" || m_built == "{Wenn:Oder:}") {
            m_stageFlags |= kFieldStageAndOr;
            m_okCaption = "OK";
        }
        return;
    }
    // A sub-condition without operands needs no texts for its two outcomes; ok() just appends
    // {Ende}.
    if (subCondition()) {
        m_stage = 1;
        return;
    }
    m_stage = 2;
    if (conditionMode()) {
        m_panelsVisible = true;
        m_label1 = "Falls Bedingung erf\xFCllt:";
        m_label2 = "Falls Bedingung nicht erf\xFCllt:";
    }
}

bool FieldDialogLogic::ok(int selectedItem)
{
    switch (m_stage) {
    case 0:
        takeItem(selectedItem);
        return false;
    case 1:
        if (subCondition()) {
            if (m_stageFlags & kFieldStageComparison)
                m_built += edit1 + "{2.Term}" + edit2 + "{Bed.Ende}";
            m_result = m_built + "{Ende}";
            return true;
        }
        // One operand may stay empty, but not both.
        if (edit1.empty() && edit2.empty())
            return false;
        m_built += edit1 + "{2.Term}" + edit2 + "{Bed.Ende}";
        // The edit fields are reused for the two outcomes. Operands A and B, then texts X and Y,
        // give {Wenn:Gleich:}A{2.Term}B{Bed.Ende}X{Sonst}Y{Ende}.
        edit1.clear();
        edit2.clear();
        m_label1 = "Falls Bedingung erf\xFCllt:";
        m_label2 = "Falls Bedingung nicht erf\xFCllt:";
        m_stage = 2;
        m_okCaption = "OK";
        return false;
    default:
        if (!conditionMode()) {
            m_result = m_built;
            return true;
        }
        if (edit1.empty() && edit2.empty())
            return false;
        m_result = m_built + edit1 + "{Sonst}" + edit2 + "{Ende}";
        return true;
    }
}

std::uint8_t FieldDialogLogic::nestedMode(int button) const
{
    std::uint8_t mode = m_mode & (kFieldDialogTimetable | kFieldDialogSubstitution);
    if (button == 1 || button == 3)
        return mode | kFieldDialogField;
    // Inside an and/or condition the nested dialog builds a sub-condition, which has no {Sonst}
    // part.
    mode |= kFieldDialogCondition;
    if (m_stageFlags & kFieldStageAndOr)
        mode |= kFieldDialogSubCondition;
    return mode;
}

} // namespace korva
