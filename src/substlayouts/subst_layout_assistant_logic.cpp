/*
 * Edits a substitution print layout in the terms of an assistant: sections, their heading, list
 * and footer, and the columns of the list. The layout is a flat run of numbered elements that name
 * their parent in Mutter; the section and column tables are views on it that hold element numbers.
 * Inserting or deleting an element shifts the numbers behind it, so such a step is followed by
 * analyse() and then selectSection() or collectColumns(). Lengths are kept in hundredths of a
 * centimetre and shown in centimetres. The overview picture is computed from the same tables
 * without changing the layout.
 */
#include "substlayouts/subst_layout_assistant_logic.h"

#include "printing/element_tree.h"
#include "printing/layout_file.h"
#include "printing/selection_types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korva {

// The numbers add a horizontal part (0 left, 1 right, 2 centred) and a vertical part (0 top, 4
// bottom, 8 middle): centred in the middle is 2 + 8 = 10, right at the bottom 1 + 4 = 5.
const AssistantAlignment kAssistantAlignments[9] = {
    {"Textausrichtung links oben", 0},   {"Textausrichtung zentriert oben", 2},
    {"Textausrichtung rechts oben", 1},  {"Textausrichtung links mitte", 8},
    {"Textausrichtung zentriert mitte", 10}, {"Textausrichtung rechts mitte", 9},
    {"Textausrichtung links unten", 4},  {"Textausrichtung zentriert unten", 6},
    {"Textausrichtung rechts unten", 5},
};

namespace {

// Element sizes are 16-bit: a negative value becomes 0 and 40000 becomes 32767 instead of wrapping
// round.
std::int16_t assistantClamp16(long value)
{
    return static_cast<std::int16_t>(std::clamp<long>(value, 0, std::numeric_limits<std::int16_t>::max()));
}

// Turns layout units into centimetres, 250 into 2.5. A negative maximum becomes 0 so that the
// range stays valid for the clamp in setLength(); the value itself may still lie above the
// maximum.
WizardSizeRow row(int value, int maximum)
{
    WizardSizeRow r;
    r.shown = true;
    r.value = value / 100.0;
    r.minimum = 0;
    r.maximum = std::max(0, maximum) / 100.0;
    return r;
}

// Equal minimum and maximum make the size fixed.
void setWidth(tvformatelement2& e, int width) { e.XSizeMin = e.XSizeMax = assistantClamp16(width); }
void setHeight(tvformatelement2& e, int height) { e.YSizeMin = e.YSizeMax = assistantClamp16(height); }

Rahmenlinie assistantBlackLine(int width)
{
    Rahmenlinie line;
    line.Color = 0;
    line.Width = static_cast<std::int16_t>(width);
    line.Style = 0;
    return line;
}

bool sameLine(const Rahmenlinie& a, const Rahmenlinie& b)
{
    return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style;
}

} // namespace

SubstLayoutAssistantLogic::SubstLayoutAssistantLogic(const tdaten2& plan)
    : m_plan(plan)
{
    NewPrintLayout(m_layout);
}

// A source without a root element is replaced by a fresh layout, since the other methods count on
// element 0 for the page.
void SubstLayoutAssistantLogic::takeLayout(const tdruckformat2& source)
{
    if (source.element(0)) {
        m_layout = source;
    } else {
        NewPrintLayout(m_layout);
    }
    // Cleared before the section is selected, because selectSection() may move a heading into its
    // own text field and then sets the flag again.
    m_modified = false;
    m_zoom = kAssistantZoomStart;
    analyse();
    selectSection(m_sections.empty() ? 0 : 1);
}

// Empties the layout but keeps the root with its page settings when there is one. The zoom stays
// as it is, unlike in takeLayout().
void SubstLayoutAssistantLogic::newLayout()
{
    if (!m_layout.element(0))
        NewPrintLayout(m_layout);
    else
        ClearPrintLayoutKeepRoot(m_layout);
    analyse();
    selectSection(0);
    m_modified = false;
}

bool SubstLayoutAssistantLogic::open(const std::filesystem::path& file)
{
    // The root is copied first, as a failed load replaces the whole layout below.
    tvformatelement2 root = m_layout.element(0) ? *m_layout.element(0) : tvformatelement2{};
    tdruckformat2 read;
    // Reads into a separate layout, so a load that breaks off leaves no half-read elements in the
    // edited one. A file without a root element counts as failed.
    const bool ok = LoadPrintLayout(m_plan, read, file) && read.element(0);
    if (ok) {
        m_layout = std::move(read);
    } else {
        // The page settings stay; the layout is empty.
        NewPrintLayout(m_layout);
        if (m_layout.element(0))
            *m_layout.element(0) = root;
    }
    m_modified = false;
    analyse();
    selectSection(m_sections.empty() ? 0 : 1);
    return ok;
}

bool SubstLayoutAssistantLogic::save(const std::filesystem::path& file)
{
    // After a failed save the layout still counts as modified.
    if (!SavePrintLayout(m_plan, m_layout, file))
        return false;
    m_modified = false;
    return true;
}

// ---------------------------------------------------------------- sections

void SubstLayoutAssistantLogic::analyse()
{
    // Replaces the section table, so a pointer got from section() before this call must not be
    // used after it. The current section is only cut to the new count, and the columns are not
    // rebuilt here.
    m_sections = AnalyseSubstSections(m_layout);
    if (m_current > static_cast<int>(m_sections.size()))
        m_current = static_cast<int>(m_sections.size());
}

// Sections count from 1; a current section of 0 gives null, which the callers take as "nothing
// selected".
const SubstSection* SubstLayoutAssistantLogic::section() const
{
    return m_current >= 1 && m_current <= static_cast<int>(m_sections.size())
               ? &m_sections[static_cast<std::size_t>(m_current - 1)]
               : nullptr;
}

// A number out of range selects no section. The column always goes back to 1, so callers that want
// to keep it use collectColumns() instead.
void SubstLayoutAssistantLogic::selectSection(int n)
{
    m_current = n >= 1 && n <= static_cast<int>(m_sections.size()) ? n : 0;
    m_column = 1;
    const SubstSection* s = section();
    if (s && s->list) {
        if (FindChildElement(m_layout, s->list, s->list, kArtTextfeld) <= 0) {
            // Lists made elsewhere may keep their heading in the list itself; it moves into a
            // text field of its own, which the column pages edit.
            const int at = ElementSubtreeEnd(m_layout, s->list) + 1;
            // The new field goes behind the last element of the list's subtree, so the list keeps
            // its number and s->list stays valid after the insertion.
            if (InsertFormatElement(m_layout, at, kArtTextfeld)) {
                tvformatelement2& list = *m_layout.element(s->list);
                tvformatelement2& t = *m_layout.element(at);
                t.Mutter = static_cast<std::int16_t>(s->list);
                t.XSizeMin = list.XSizeMin;
                t.XSizeMax = list.XSizeMax;
                t.YSizeMin = list.YSizeMin;
                t.YSizeMax = list.YSizeMax;
                t.XBezug = 0;
                t.YBezug = 0;
                t.PosBezug = 8;
                CopyElementFont(s->list, at, m_layout);
                // The text is moved, not copied: left in the list as well, it would stand in two
                // elements.
                t.Inhalt = list.Inhalt;
                list.Inhalt.clear();
                // Merely selecting such a section therefore makes the layout count as modified.
                m_modified = true;
                // The section table is rebuilt because the numbers behind the new field have
                // shifted; the selection is put back to the same section.
                const int keep = m_current;
                analyse();
                m_current = keep;
            }
        }
    }
    collectColumns();
}

// Builds the column table of the current section. Column 1 is special: its heading is the list's
// text field and its cell the row header, while each further column is a column header with a
// table field below it. A missing part is entered as 0. Without a list the table is empty, so
// callers must test that before indexing with m_column.
void SubstLayoutAssistantLogic::collectColumns()
{
    m_columns.clear();
    const SubstSection* s = section();
    if (!s || !s->list)
        return;
    AssistantColumn first;
    first.heading = std::max(0, FindChildElement(m_layout, s->list, s->list, kArtTextfeld));
    first.cell = std::max(0, FindChildElement(m_layout, s->list, s->list, kArtZeilenkopf));
    m_columns.push_back(first);
    for (int head : CollectColumnHeaders(m_layout, s->list)) {
        AssistantColumn c;
        c.heading = head;
        c.cell = std::max(0, FindChildElement(m_layout, head, head, kArtTabellenfeld));
        m_columns.push_back(c);
    }
    // Keeps the current column where it still exists and otherwise takes the last one.
    m_column = std::clamp(m_column, 1, static_cast<int>(m_columns.size()));
}

bool SubstLayoutAssistantLogic::addSection(bool after, int type)
{
    // Count and position are noted before analyse() renews them; they decide below which section
    // becomes the current one.
    const int before = static_cast<int>(m_sections.size());
    const int position = m_current;
    const int added = AddSubstSection(m_layout, position, after, type);
    // A result of 0 means nothing was inserted, so neither the tables nor the modified flag need
    // touching.
    if (!added)
        return false;
    m_modified = true;
    analyse();
    // Without a current section the new one stands at the end.
    selectSection(position == 0 ? before + 1 : added);
    return true;
}

// Removes the current section with its whole subtree. The section that follows takes over its
// number and is selected; after the last one it is the new last. Of three sections, deleting 2
// selects the former 3 as 2, and deleting 3 selects 2.
bool SubstLayoutAssistantLogic::deleteSection()
{
    const SubstSection* s = section();
    if (!s)
        return false;
    // The section pointer is good only up to analyse() below, which rebuilds the table it points
    // into.
    DeleteElementSubtree(m_layout, s->element);
    m_modified = true;
    const int keep = m_current;
    analyse();
    selectSection(std::min(keep, static_cast<int>(m_sections.size())));
    return true;
}

// ---------------------------------------------------------------- page "Allgemeine Parameter"

bool SubstLayoutAssistantLogic::hasHeading() const { return section() && section()->heading; }
bool SubstLayoutAssistantLogic::hasFooter() const { return section() && section()->footer; }

bool SubstLayoutAssistantLogic::elementHasText(int element) const
{
    const tvformatelement2* e = el(element);
    return e && !e->Inhalt.empty();
}

// False means that nothing changed, also when the heading already is as wanted. A new heading goes
// directly behind the section element, in front of its other parts.
bool SubstLayoutAssistantLogic::setHeading(bool on)
{
    const SubstSection* s = section();
    if (!s || on == (s->heading != 0))
        return false;
    return setBandText(on, s->element, s->heading, s->element + 1, 0);
}

bool SubstLayoutAssistantLogic::setFooter(bool on)
{
    const SubstSection* s = section();
    // Sections of type 1 and sections without a list take no footer.
    if (!s || s->type == 1 || !s->list || on == (s->footer != 0))
        return false;
    // The footer is placed behind the section's complete subtree, and thus after the list and its
    // columns.
    return setBandText(on, s->element, s->footer, ElementSubtreeEnd(m_layout, s->element) + 1, 1);
}

// Shared by heading and footer: inserts a text field at `at` or deletes the existing one. Both
// places lie behind the section element, whose number therefore stays valid throughout.
bool SubstLayoutAssistantLogic::setBandText(bool on, int sectionElement, int existing, int at, std::uint8_t yBezug)
{
    const int keep = m_current;
    if (on) {
        // The band gets the section's full width; its height of 60 below is 0.6 cm.
        const int width = m_layout.element(sectionElement)->XSizeMax;
        if (!InsertFormatElement(m_layout, at, kArtTextfeld))
            return false;
        tvformatelement2& t = *m_layout.element(at);
        t.Mutter = static_cast<std::int16_t>(sectionElement);
        t.XSizeMin = t.XSizeMax = static_cast<std::int16_t>(width);
        t.PosBezug = 8;
        setHeight(t, 60);
        t.W_art = 2;
        t.XBezug = 0;
        t.YBezug = yBezug;
    } else {
        DeleteElementSubtree(m_layout, existing);
    }
    m_modified = true;
    analyse();
    m_current = keep;
    // The element numbers of the columns may have shifted with the band. Rebuilding them this way
    // leaves the current column alone, where selectSection() would go back to column 1.
    collectColumns();
    return true;
}

bool SubstLayoutAssistantLogic::onlyIfNotEmpty() const
{
    const SubstSection* s = section();
    return s && (m_layout.element(s->element)->W_art & 16);
}

// Sections of type 1 do not have this setting and are left as they are.
void SubstLayoutAssistantLogic::setOnlyIfNotEmpty(bool on)
{
    const SubstSection* s = section();
    if (!s || s->type == 1)
        return;
    tvformatelement2& e = *m_layout.element(s->element);
    const std::uint16_t before = e.W_art;
    // Leaving it out also drops the repeat and completeness rules that only make sense with it.
    e.W_art = on ? static_cast<std::uint16_t>(e.W_art | 16) : static_cast<std::uint16_t>(e.W_art & ~31u);
    changed(e.W_art != before);
}

bool SubstLayoutAssistantLogic::multiColumn() const
{
    const SubstSection* s = section();
    return s && s->list && (m_layout.element(s->list)->W_art & 256);
}

// Works on the list element, not the section; type 1 is left out here too.
void SubstLayoutAssistantLogic::setMultiColumn(bool on)
{
    const SubstSection* s = section();
    if (!s || !s->list || s->type == 1)
        return;
    tvformatelement2& e = *m_layout.element(s->list);
    const std::uint16_t before = e.W_art;
    // Switching off clears 256 and the four lowest bits but keeps the rest: 277 (256 + 16 + 5)
    // becomes 16.
    e.W_art = on ? static_cast<std::uint16_t>(e.W_art | 256) : static_cast<std::uint16_t>(e.W_art & ~(256u | 15u));
    changed(e.W_art != before);
}

// ---------------------------------------------------------------- lengths

int SubstLayoutAssistantLogic::rowHeader() const { return m_columns.empty() ? 0 : m_columns.front().cell; }

// What heading (or footer) takes off the section's height for the other part.
int SubstLayoutAssistantLogic::usedAbove(int element) const
{
    const tvformatelement2* e = el(element);
    return e ? e->YPos + e->YSizeMax : 0;
}

// The height left for the list. With a section of 2000, a heading 60 high at 50 and a footer 60
// high at 0, that is 2000 - 110 - 60 = 1830.
int SubstLayoutAssistantLogic::sectionSpace() const
{
    const SubstSection* s = section();
    if (!s)
        return 0;
    return m_layout.element(s->element)->YSizeMax - usedAbove(s->heading) - usedAbove(s->footer);
}

// Gives the present value and the allowed range of one length. The maxima depend on the other
// lengths, so a change to one can move the limits of others and rows must be asked for again.
// setLength() takes its range and its check for missing elements from here, so a case added here
// needs its counterpart there.
WizardSizeRow SubstLayoutAssistantLogic::length(AssistantLength which) const
{
    const SubstSection* s = section();
    const tvformatelement2* root = m_layout.element(0);
    if (!s || !root)
        return {};
    const tvformatelement2& sec = *m_layout.element(s->element);
    const tvformatelement2* heading = el(s->heading);
    const tvformatelement2* footer = el(s->footer);
    const tvformatelement2* list = el(s->list);
    const tvformatelement2* rowHead = el(rowHeader());
    switch (which) {
    // The section may move down only until its minimum height just fits on the page.
    case AssistantLength::SectionTop: return row(sec.YPos, root->YSizeMax - sec.YSizeMin);
    case AssistantLength::SectionBottom: return row(sec.YNach, root->YSizeMax / 2);
    // Leaves at least 10 units, 0.1 cm, of page width to the section.
    case AssistantLength::SectionIndent: return row(sec.XPos, root->XSizeMax - 10);
    case AssistantLength::HeadingTop:
    case AssistantLength::HeadingLeft:
    case AssistantLength::HeadingHeight:
    case AssistantLength::FooterTop:
    case AssistantLength::FooterLeft:
    case AssistantLength::FooterHeight: {
        const bool head = which == AssistantLength::HeadingTop || which == AssistantLength::HeadingLeft ||
                          which == AssistantLength::HeadingHeight;
        const tvformatelement2* e = head ? heading : footer;
        if (!e)
            return {};
        // Heading and footer limit each other. With a section of 2000, a footer taking 60 and a
        // heading 60 high, the heading's top may go up to 1940 - 60 = 1880.
        const int available = sec.YSizeMax - usedAbove(head ? s->footer : s->heading);
        if (which == AssistantLength::HeadingTop || which == AssistantLength::FooterTop)
            return row(e->YPos, available - e->YSizeMax);
        if (which == AssistantLength::HeadingLeft || which == AssistantLength::FooterLeft)
            return row(e->XPos, sec.XSizeMax);
        return row(e->YSizeMax, available - e->YPos);
    }
    case AssistantLength::ListTop:
    case AssistantLength::ListLeft:
    case AssistantLength::HeadHeight:
    case AssistantLength::EntryHeight:
    case AssistantLength::ColumnWidth: {
        if (!list || !rowHead)
            return {};
        const int space = sectionSpace();
        // The limits keep room for the list's head and one row of entries within the space that
        // heading and footer leave.
        if (which == AssistantLength::ListTop)
            return row(list->YPos, space - rowHead->YSizeMin - list->YSizeMin);
        if (which == AssistantLength::ListLeft)
            return row(list->XPos, sec.XSizeMax - list->XSizeMin);
        if (which == AssistantLength::HeadHeight)
            return row(list->YSizeMin, space - rowHead->YSizeMin - list->YPos);
        if (which == AssistantLength::EntryHeight) {
            // The first further column stands for the others, since setLength() gives their cells
            // one common height; a list with column 1 alone shows the row header's.
            const tvformatelement2* cell = m_columns.size() > 1 ? el(m_columns[1].cell) : nullptr;
            return row(cell ? cell->YSizeMin : rowHead->YSizeMin, space - list->YSizeMin - list->YPos);
        }
        const AssistantColumn& c = m_columns[static_cast<std::size_t>(m_column - 1)];
        // Column 1 has no column header, so the list itself holds its width.
        const tvformatelement2* holder = m_column == 1 ? list : el(c.heading);
        return holder ? row(holder->XSizeMin, sec.XSizeMax - list->XPos) : WizardSizeRow{};
    }
    }
    return {};
}

// Writes one length after forcing it into the range that length() allows. Going on only with a
// shown row is what lets the cases below use their elements without testing them again.
void SubstLayoutAssistantLogic::setLength(AssistantLength which, double cm)
{
    const WizardSizeRow r = length(which);
    if (!r.shown)
        return;
    // Rounds instead of cutting off: 0.29 * 100 is slightly below 29 in floating point and would
    // otherwise become 28.
    const int value = static_cast<int>(std::lround(std::clamp(cm, r.minimum, r.maximum) * 100.0));
    const SubstSection& s = *section();
    tvformatelement2& root = *m_layout.element(0);
    tvformatelement2& sec = *m_layout.element(s.element);
    // The whole layout is copied, because the constraining calls and the column loops can alter
    // more than one element; the comparison at the end then finds out whether anything differs.
    const tdruckformat2 before = m_layout;
    auto textOf = [&](bool head) -> tvformatelement2& { return *m_layout.element(head ? s.heading : s.footer); };
    switch (which) {
    case AssistantLength::SectionTop:
        sec.YPos = assistantClamp16(value);
        sec.YBezug = 1;
        // The section takes the rest of the page height: top 300 on a page of 2900 leaves 2600.
        // The elements within are then adjusted to the new limit.
        sec.YSizeMax = assistantClamp16(root.YSizeMax - sec.YPos);
        ConstrainElementHeights(m_layout, s.element);
        break;
    case AssistantLength::SectionBottom: sec.YNach = assistantClamp16(value); break;
    case AssistantLength::SectionIndent:
        sec.XPos = assistantClamp16(value);
        sec.XBezug = 0;
        // The width follows the indent in the same way: indent 100 on a page 1900 wide gives a
        // section of 1800.
        setWidth(sec, root.XSizeMax - sec.XPos);
        ConstrainElementWidths(m_layout, s.element);
        break;
    case AssistantLength::HeadingTop: textOf(true).YPos = assistantClamp16(value); break;
    case AssistantLength::HeadingLeft: textOf(true).XPos = assistantClamp16(value); break;
    case AssistantLength::HeadingHeight: setHeight(textOf(true), value); break;
    case AssistantLength::FooterTop: textOf(false).YPos = assistantClamp16(value); break;
    case AssistantLength::FooterLeft: textOf(false).XPos = assistantClamp16(value); break;
    case AssistantLength::FooterHeight: setHeight(textOf(false), value); break;
    case AssistantLength::ListTop: m_layout.element(s.list)->YPos = assistantClamp16(value); break;
    case AssistantLength::ListLeft: m_layout.element(s.list)->XPos = assistantClamp16(value); break;
    case AssistantLength::HeadHeight:
        // Every column heading as high as the list's head.
        setHeight(*m_layout.element(s.list), value);
        // The table includes column 1, whose heading is the list's text field.
        for (const AssistantColumn& c : m_columns)
            if (tvformatelement2* h = el(c.heading))
                setHeight(*h, value);
        break;
    case AssistantLength::EntryHeight: {
        tvformatelement2& rowHead = *m_layout.element(rowHeader());
        rowHead.YSizeMin = assistantClamp16(value);
        // The row may grow to twenty times the entry height, up to the 16-bit limit: 50 gives
        // 1000, but 2000 gives 32767 instead of 40000.
        rowHead.YSizeMax = assistantClamp16(20L * value);
        // Starts behind column 1, because its cell is the row header set just above.
        for (std::size_t c = 1; c < m_columns.size(); ++c)
            if (tvformatelement2* cell = el(m_columns[c].cell))
                setHeight(*cell, value);
        break;
    }
    case AssistantLength::ColumnWidth: {
        const AssistantColumn& c = m_columns[static_cast<std::size_t>(m_column - 1)];
        // For column 1 the list, its heading field and the row header must agree in width; for the
        // others it is the column header and its table field.
        if (m_column == 1) {
            setWidth(*m_layout.element(s.list), value);
            if (tvformatelement2* h = el(c.heading))
                setWidth(*h, value);
        } else if (tvformatelement2* h = el(c.heading)) {
            setWidth(*h, value);
        }
        if (tvformatelement2* cell = el(c.cell))
            setWidth(*cell, value);
        break;
    }
    }
    changed(!(before == m_layout));
}

// ---------------------------------------------------------------- columns

void SubstLayoutAssistantLogic::stepColumn(int by)
{
    // Stops at the first and last column instead of going round.
    if (!m_columns.empty())
        m_column = std::clamp(m_column + by, 1, static_cast<int>(m_columns.size()));
}

// Puts a new column behind the current one and makes it current. Behind column 1 it gets a default
// look, behind a further column it takes over that column's format. The list needs a row header,
// which supplies heights and lines.
bool SubstLayoutAssistantLogic::insertColumnAfter()
{
    const SubstSection* s = section();
    // Column 1 does not count towards the limit, hence the size less one; the test for an empty
    // table before it keeps the subtraction from wrapping.
    if (!s || !s->list || m_columns.empty() || m_columns.size() - 1 >= kMaxSubstListColumns)
        return false;
    const int list = s->list;
    const AssistantColumn current = m_columns[static_cast<std::size_t>(m_column - 1)];
    const int rowHead = rowHeader();
    if (!rowHead)
        return false;
    // Copies, not references: the values are used to build the new elements apart from the layout,
    // which the insertions below change.
    const tvformatelement2 rowCopy = *m_layout.element(rowHead);
    const tvformatelement2 listCopy = *m_layout.element(list);
    // Behind column 1 means behind the row header; otherwise behind the current column header
    // together with its table field.
    const int after = m_column == 1 ? rowHead : current.heading;
    const int at = ElementSubtreeEnd(m_layout, after) + 1;
    tvformatelement2 head;
    tvformatelement2 cell;
    if (m_column > 1) {
        head = *m_layout.element(current.heading);
        cell = current.cell ? *m_layout.element(current.cell) : tvformatelement2{};
        // A column header without a table field still yields a complete new column: the cell is
        // made afresh with the row's height and the header's width.
        if (!current.cell) {
            InitFormatElement(cell, kArtTabellenfeld);
            setHeight(cell, rowCopy.YSizeMin);
            cell.XSizeMin = head.XSizeMin;
            cell.XSizeMax = head.XSizeMax;
        }
    } else {
        InitFormatElement(head, kArtSpaltenkopf);
        head.YSizeMin = listCopy.YSizeMin;
        head.YSizeMax = listCopy.YSizeMax;
        head.PosBezug = 8;
        // A first column beside column 1 starts 300 units, 3 cm, wide.
        setWidth(head, 300);
        // The header's vertical lines are taken from the row header's upper and lower line, so the
        // new column matches the rows' line style.
        head.Links = rowCopy.Oben;
        head.Rechts = rowCopy.Unten;
        InitFormatElement(cell, kArtTabellenfeld);
        cell.W_art = 4;
        cell.PosBezug = 8;
        setHeight(cell, rowCopy.YSizeMin);
        setWidth(cell, 300);
        cell.Oben = cell.Unten = assistantBlackLine(1);
    }
    if (!InsertFormatElement(m_layout, at, kArtSpaltenkopf))
        return false;
    // The parent is set on the copy, which then overwrites the inserted element as a whole. The
    // text is cleared so that only the format carries over.
    head.Mutter = static_cast<std::int16_t>(list);
    head.Inhalt.clear();
    *m_layout.element(at) = head;
    // If the cell cannot be inserted, the header goes again, so no column is left without its
    // cell.
    if (!InsertFormatElement(m_layout, at + 1, kArtTabellenfeld)) {
        DeleteElementSubtree(m_layout, at);
        return false;
    }
    cell.Mutter = static_cast<std::int16_t>(at);
    cell.Inhalt.clear();
    *m_layout.element(at + 1) = cell;
    m_modified = true;
    const int newColumn = m_column + 1;
    analyse();
    collectColumns();
    m_column = std::clamp(newColumn, 1, static_cast<int>(m_columns.size()));
    return true;
}

bool SubstLayoutAssistantLogic::deleteColumn()
{
    // Column 1 cannot be deleted, as it consists of parts of the list itself.
    if (m_column < 2 || m_column > static_cast<int>(m_columns.size()))
        return false;
    // The table field is a child of the column header and goes with its subtree.
    DeleteElementSubtree(m_layout, m_columns[static_cast<std::size_t>(m_column - 1)].heading);
    m_modified = true;
    analyse();
    m_column = 1;
    collectColumns();
    return true;
}

std::vector<std::string> SubstLayoutAssistantLogic::sortNames()
{
    std::vector<std::string> names;
    // The table has no count; the end letter closes it. Only words marked as offered for
    // substitution layouts are listed.
    for (const SelectionWord* w = SelectionTypeTable(); w->letter != kTableEndLetter; ++w)
        if (w->mask & kOfferSubstitution)
            names.emplace_back(w->word);
    return names;
}

std::string SubstLayoutAssistantLogic::sortName() const
{
    // The order is read from the table field of the first further column, the same one
    // setSortName() writes; without it the name is empty.
    const tvformatelement2* cell = m_columns.size() > 1 ? el(m_columns[1].cell) : nullptr;
    return cell ? SelectionTypeName(SelectionTypeTable(), cell->Sort) : std::string();
}

// Looks the name up among the words sortNames() offers; an unknown name changes nothing.
void SubstLayoutAssistantLogic::setSortName(const std::string& name)
{
    tvformatelement2* cell = m_columns.size() > 1 ? el(m_columns[1].cell) : nullptr;
    if (!cell)
        return;
    for (const SelectionWord* w = SelectionTypeTable(); w->letter != kTableEndLetter; ++w)
        if ((w->mask & kOfferSubstitution) && name == w->word) {
            // The comparison must come before the assignment, or no difference would be seen.
            changed(cell->Sort != w->letter);
            cell->Sort = w->letter;
            return;
        }
}

// ---------------------------------------------------------------- texts

int SubstLayoutAssistantLogic::textElement(AssistantText which) const
{
    // Maps a text of the assistant to its element number in the current section and column; 0 when
    // that part does not exist, so text() gives an empty string.
    const SubstSection* s = section();
    if (!s)
        return 0;
    switch (which) {
    case AssistantText::Heading: return s->heading;
    case AssistantText::Footer: return s->footer;
    case AssistantText::ColumnHeading:
    case AssistantText::ColumnCell: {
        if (m_column < 1 || m_column > static_cast<int>(m_columns.size()))
            return 0;
        const AssistantColumn& c = m_columns[static_cast<std::size_t>(m_column - 1)];
        return which == AssistantText::ColumnHeading ? c.heading : c.cell;
    }
    }
    return 0;
}

std::string SubstLayoutAssistantLogic::text(AssistantText which) const
{
    const tvformatelement2* e = el(textElement(which));
    return e ? e->Inhalt : std::string();
}

void SubstLayoutAssistantLogic::setText(AssistantText which, const std::string& code)
{
    if (tvformatelement2* e = el(textElement(which))) {
        changed(e->Inhalt != code);
        e->Inhalt = code;
    }
}

void SubstLayoutAssistantLogic::setAlignment(int element, std::uint16_t posBezug)
{
    if (tvformatelement2* e = el(element)) {
        changed(e->PosBezug != posBezug);
        e->PosBezug = posBezug;
    }
}

void SubstLayoutAssistantLogic::setFont(int element, const std::string& name, int size, std::uint8_t style,
                                        std::uint32_t colour)
{
    tvformatelement2* e = el(element);
    if (!e)
        return;
    const tvformatelement2 before = *e;
    // The name is cut to 32 characters and the size kept within 1 to 999, so a size of 0 becomes
    // 1. The comparison below sees the values after this.
    e->FontName = name.substr(0, 32);
    e->FontSize = static_cast<std::int16_t>(std::clamp(size, 1, 999));
    e->FontStyle = style;
    e->FontColor = colour;
    changed(!(before == *e));
}

// ---------------------------------------------------------------- lines

bool SubstLayoutAssistantLogic::lineOffered(AssistantLine which) const
{
    // line() and applyLine() ask this first and then use the elements unchecked, so each kind must
    // be refused here when its elements are missing.
    const SubstSection* s = section();
    if (!s)
        return false;
    switch (which) {
    case AssistantLine::Section: return true;
    case AssistantLine::List:
    case AssistantLine::RowSeparators: return s->list != 0 && rowHeader() != 0;
    // Column 2 decides for both kinds of separators; a list with column 1 alone has neither.
    case AssistantLine::ColumnSeparators:
    case AssistantLine::FieldSeparators: return m_columns.size() > 1 && m_columns[1].cell != 0;
    }
    return false;
}

// Gives one line as the sample for its group, such as the left line of a frame. The other lines of
// the group may differ until applyLine() has made them equal.
Rahmenlinie SubstLayoutAssistantLogic::line(AssistantLine which) const
{
    if (!lineOffered(which))
        return {};
    const SubstSection& s = *section();
    switch (which) {
    case AssistantLine::Section: return m_layout.element(s.element)->Links;
    case AssistantLine::List: return m_layout.element(s.list)->Links;
    case AssistantLine::ColumnSeparators: return m_layout.element(m_columns[1].heading)->Links;
    case AssistantLine::RowSeparators: return m_layout.element(rowHeader())->Oben;
    case AssistantLine::FieldSeparators: return m_layout.element(m_columns[1].cell)->Oben;
    }
    return {};
}

void SubstLayoutAssistantLogic::applyLine(AssistantLine which, const Rahmenlinie& l)
{
    if (!lineOffered(which))
        return;
    const SubstSection& s = *section();
    bool differs = false;
    // Compares before it overwrites and remembers a difference found in any target, so one changed
    // line among many is enough to report a change.
    auto put = [&](Rahmenlinie& target) {
        differs = differs || !sameLine(target, l);
        target = l;
    };
    auto frame = [&](tvformatelement2& e) {
        put(e.Links);
        put(e.Rechts);
        put(e.Oben);
        put(e.Unten);
    };
    switch (which) {
    case AssistantLine::Section: frame(*m_layout.element(s.element)); break;
    case AssistantLine::List: frame(*m_layout.element(s.list)); break;
    case AssistantLine::ColumnSeparators:
        // Column 1 is left out: it has no column header, and its outer lines belong to the list's
        // frame.
        for (std::size_t c = 1; c < m_columns.size(); ++c) {
            put(m_layout.element(m_columns[c].heading)->Links);
            put(m_layout.element(m_columns[c].heading)->Rechts);
        }
        break;
    case AssistantLine::RowSeparators: {
        tvformatelement2& r = *m_layout.element(rowHeader());
        put(r.Oben);
        put(r.Unten);
        break;
    }
    case AssistantLine::FieldSeparators:
        // A column without a table field is skipped; lineOffered() has only made sure of the one
        // in column 2.
        for (std::size_t c = 1; c < m_columns.size(); ++c)
            if (tvformatelement2* cell = el(m_columns[c].cell)) {
                put(cell->Oben);
                put(cell->Unten);
            }
        break;
    }
    changed(differs);
}

void SubstLayoutAssistantLogic::fitToRoot()
{
    // Starts at the root, so the page size limits the elements below it. The modified flag is not
    // set here.
    ConstrainElementHeights(m_layout, 0);
    ConstrainElementWidths(m_layout, 0);
}

// ---------------------------------------------------------------- overview

void SubstLayoutAssistantLogic::setZoom(int zoom) { m_zoom = std::clamp(zoom, kAssistantZoomMin, kAssistantZoomMax); }

// Computes a reduced picture of the page. The root's direct children are stacked downwards, each
// starting below the one before, and within a section its parts are stacked the same way, with a
// few sample rows for a list. Boxes carry their element number; the boxes of a section's parts
// come before the section's own box.
AssistantOverview SubstLayoutAssistantLogic::overview(int paperWidth, int paperHeight) const
{
    AssistantOverview picture;
    const int z = m_zoom;
    // At least 1, so a strong reduction cannot give a picture without width or height.
    picture.width = std::max(1, paperWidth / z);
    picture.height = std::max(1, paperHeight / z);
    const tvformatelement2* root = m_layout.element(0);
    if (!root)
        return picture;
    // Everything in layout units first; the picture divides by the zoom.
    auto box = [z](int element, long left, long top, long right, long bottom) {
        return AssistantBox{element, static_cast<int>(left / z), static_cast<int>(top / z),
                            static_cast<int>(right / z), static_cast<int>(bottom / z)};
    };
    const long rootLeft = root->XPos, rootTop = root->YPos;
    picture.root = box(0, rootLeft, rootTop, rootLeft + root->XSizeMax, rootTop + root->YSizeMax);
    picture.boxes.push_back(picture.root);

    long above = rootTop; // bottom (with its gap) of the previous daughter of the root
    const int sectionCount = static_cast<int>(m_sections.size());
    for (int i = 1; i <= m_layout.Count; ++i) {
        const tvformatelement2* e = m_layout.element(i);
        if (!e || e->Mutter != 0)
            continue;
        // These kinds get no box and do not move the stacking position.
        if (e->Art == kArtZeilenkopf || e->Art == kArtFilter || e->Art == kArtZeilenSpaltenfilter)
            continue;
        const long left = rootLeft + e->XPos;
        const long top = above + e->YPos;
        // A section's height is not taken from its maximum but grows with the parts found below;
        // other elements count with their full height.
        long bottom = top + (e->Art == kArtSeite ? 0 : e->YSizeMax);
        if (e->Art == kArtSeite) {
            // Heading, list and footer one below the other.
            long cursor = top;
            // Parts are found by their parent number, so the columns deeper in a list are skipped
            // here and drawn with the list.
            for (int d = i + 1; d <= m_layout.Count; ++d) {
                const tvformatelement2* part = m_layout.element(d);
                if (!part || part->Mutter != i)
                    continue;
                const long pl = left + part->XPos;
                const long pt = cursor + part->YPos;
                long pb = pt + part->YSizeMax;
                const long pr = pl + part->XSizeMax;
                if (part->Art == kArtListe) {
                    // Column 1 with the heads of the other columns beside it, then the rows.
                    picture.boxes.push_back(box(d, pl, pt, pr, pb));
                    long x = pr;
                    const int rowHead = FindChildElement(m_layout, d, d, kArtZeilenkopf);
                    const std::vector<int> heads = CollectColumnHeaders(m_layout, d);
                    for (int h : heads) {
                        const tvformatelement2& head = *m_layout.element(h);
                        // Headers stop at the section's right edge. One that begins before the
                        // edge is still drawn in full, even if it reaches beyond.
                        if (x >= left + e->XSizeMin)
                            break;
                        picture.boxes.push_back(box(h, x, pt, x + head.XSizeMax, pt + head.YSizeMax));
                        x += head.XSizeMax;
                    }
                    if (rowHead > 0) {
                        const tvformatelement2& r = *m_layout.element(rowHead);
                        // The first further column's table field gives the cell height. If there
                        // is none, the search yields no number above 0 and max() falls back to the
                        // row header.
                        const int cellElement = heads.empty() ? rowHead
                                                              : std::max(rowHead, FindChildElement(m_layout, heads.front(),
                                                                                                   heads.front(), kArtTabellenfeld));
                        // At least 1, because the next line divides by it.
                        const long cellHeight = std::max<long>(1, m_layout.element(cellElement)->YSizeMin);
                        // A row is drawn one or two cells high, however far it may grow: cell 50
                        // with a maximum of 1000 gives 20, cut to 2, so 100.
                        const long rowHeight = cellHeight * std::clamp<long>(r.YSizeMax / cellHeight, 1, 2);
                        // One to three sample rows, depending on how many items the selection type
                        // has in this plan.
                        const long rows = std::clamp<long>(SelectionTypeCount(m_plan, r.Sort), 1, 3);
                        long y = pb;
                        for (long n = 0; n < rows; ++n) {
                            picture.boxes.push_back(box(rowHead, pl, y, pl + r.XSizeMax, y + rowHeight));
                            long cx = pl + r.XSizeMax;
                            for (int h : heads) {
                                const int c = FindChildElement(m_layout, h, h, kArtTabellenfeld);
                                // A column without a table field ends the row, as does the
                                // section's right edge.
                                if (c <= 0 || cx >= left + e->XSizeMin)
                                    break;
                                const tvformatelement2& cell = *m_layout.element(c);
                                picture.boxes.push_back(box(c, cx, y, cx + cell.XSizeMax, y + rowHeight));
                                cx += cell.XSizeMax;
                            }
                            y += rowHeight;
                        }
                        // The list now ends below its sample rows, so a footer is placed under
                        // them and not under the head.
                        pb = y;
                    }
                } else {
                    picture.boxes.push_back(box(d, pl, pt, pr, pb));
                }
                // The gap after a part moves the next part down but does not lengthen the section
                // unless another part follows.
                cursor = pb + part->YNach;
                bottom = std::max(bottom, pb);
            }
            const AssistantBox b = box(i, left, top, left + e->XSizeMin, bottom);
            picture.boxes.push_back(b);
            // Sections are collected apart from the other boxes, and no more than the section
            // table holds, since overviewHint() uses their position as an index into that table.
            if (static_cast<int>(picture.sections.size()) < sectionCount)
                picture.sections.push_back(b);
        } else {
            picture.boxes.push_back(box(i, left, top, left + e->XSizeMax, bottom));
        }
        // The next child starts here: with a top of 150, parts 400 high and a gap of 30, that is
        // 580.
        above = bottom + e->YNach;
    }
    return picture;
}

std::string SubstLayoutAssistantLogic::overviewHint(const AssistantOverview& picture, int x, int y) const
{
    // The upper and left margins are tested first, so a corner of the page counts as the upper
    // margin before the side ones. The picture must come from the present layout, because its
    // section numbers index m_sections.
    if (y < picture.root.top)
        return "Oberer Seitenrand";
    if (x < picture.root.left)
        return "Linker Seitenrand";
    if (y > picture.root.bottom)
        return "Unterer Seitenrand";
    if (x > picture.root.right)
        return "Rechter Seitenrand";
    const int n = sectionAt(picture, y);
    // Inside the page the height alone decides; between two sections the hint is empty.
    return n ? SubstSectionCaption(m_sections[static_cast<std::size_t>(n - 1)].type) : std::string();
}

int SubstLayoutAssistantLogic::sectionAt(const AssistantOverview& picture, int y)
{
    // Both edges belong to a section, so where two touch on the same line the upper one is found.
    for (std::size_t i = 0; i < picture.sections.size(); ++i)
        if (y >= picture.sections[i].top && y <= picture.sections[i].bottom)
            return static_cast<int>(i) + 1;
    return 0;
}

} // namespace korva
