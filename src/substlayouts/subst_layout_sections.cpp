/*
 * Reads a print layout as a row of sections and builds such sections. A section is a page element
 * directly under the root, holding a heading, a list with a row header, and a footer; a page title
 * section has the heading alone. The sort letter in the row header carries the section type:
 * adding a section writes it from the type table, and analysing looks it up there again. The
 * standard layouts are made with the same functions: sections first, then an analysis for their
 * element indexes, then the columns.
 */
#include "substlayouts/subst_layout_sections.h"

#include "printing/element_tree.h"
#include "printing/layout_fitting.h"

#include <array>

namespace korva {

namespace {

struct SectionType {
    const char* caption;
    const char* menu;
    char sort;
    const char* content;
    const char* heading;
};

// The index is the section type, and entry 0 only fills the place. Letter case matters: 'K' is the
// absent classes, 'k' the substitutions by class. A literal is split after a hex escape where the
// next letter is itself a hex digit: "\xE4" followed directly by "fte" would take the f into the
// escape.
const std::array<SectionType, 12> kTypes = {{
    {"", "", '-', "", ""},
    {"Seiten\xFC" "berschrift", "Kopf", '-', "", "Vertretungsplan f\xFCr "},
    {"Abwesende Klassen", "Abwesende Klassen", 'K', "{kk}", "Abwesende Klassen:"},
    {"Abwesende Lehrkr\xE4" "fte", "Abwesende Lehrkr\xE4" "fte", 'L', "{ln}", "Abwesende Lehrkr\xE4" "fte:"},
    {"Gesperrte R\xE4ume", "Gesperrte R\xE4ume", 'R', "{rk}", "Nicht verf\xFC" "gbare R\xE4ume:"},
    {"Gesamte Schule", "Gesamte Schule", 'G', "", "Gesamte Schule:"},
    {"Vertretungen nach Stunden", "Vertretungen (Stunde)", 's', "{sk}", "Vertretungen:"},
    {"Vertretungen nach Klassen", "Vertretungen (Klasse)", 'k', "{kk}", "Vertretungen:"},
    {"Vertretungen nach Lehrkr.", "Vertretungen (Lehrkr.)", 'l', "{ln}", "Vertretungen:"},
    {"Aufsichten", "Aufsichten", 'a', "{az}{ao}", "Aufsichten:"},
    {"Freier Text", "Freier Text", 'F', "{yF}", ""},
    {"Freier Text 2", "Freier Text 2", 'X', "{yX}", ""},
}};

// The search starts at 2 because entries 0 and 1 share '-'. A letter that is not in the table
// gives 1: 's' finds 6, 'S' falls through to 1.
int typeOfLetter(char letter)
{
    for (int t = 2; t <= 11; ++t)
        if (kTypes[static_cast<std::size_t>(t)].sort == letter)
            return t;
    return 1;
}

Rahmenlinie black(int width)
{
    Rahmenlinie line;
    line.Color = 0;
    line.Width = static_cast<std::int16_t>(width);
    line.Style = 0;
    return line;
}

// Appends an element of the kind as the last daughter of `mother`; its index, or 0.
int appendDaughter(tdruckformat2& layout, int mother, std::uint8_t kind)
{
    // A mother's descendants lie directly behind her, so the place after her subtree makes the new
    // element her last daughter. Index 0 is the root, which leaves 0 free to mean failure.
    const int at = ElementSubtreeEnd(layout, mother) + 1;
    if (!InsertFormatElement(layout, at, kind))
        return 0;
    layout.element(at)->Mutter = static_cast<std::int16_t>(mother);
    return at;
}

void size(tvformatelement2& e, int width, int height)
{
    e.XSizeMin = e.XSizeMax = static_cast<std::int16_t>(width);
    e.YSizeMin = e.YSizeMax = static_cast<std::int16_t>(height);
}

} // namespace

// A type outside 1 to 11 gives an empty text, so callers need no range check of their own.
std::string SubstSectionCaption(int type)
{
    return type >= 1 && type <= 11 ? kTypes[static_cast<std::size_t>(type)].caption : "";
}

std::string SubstSectionMenuCaption(int type)
{
    return type >= 1 && type <= 11 ? kTypes[static_cast<std::size_t>(type)].menu : "";
}

// The sections come in element order, at most kMaxSubstSections of them. The indexes in the result
// hold only until the next insertion or deletion; analyse again after that.
std::vector<SubstSection> AnalyseSubstSections(const tdruckformat2& layout)
{
    std::vector<SubstSection> sections;
    for (int i = 1; i <= layout.Count && sections.size() < kMaxSubstSections; ++i) {
        const tvformatelement2* e = layout.element(i);
        if (!e || e->Art != kArtSeite || e->Mutter != 0)
            continue;
        SubstSection s;
        s.element = i;
        const int list = FindChildElement(layout, i, i, kArtListe);
        s.list = list > 0 ? list : 0;
        const int heading = FindChildElement(layout, i, i, kArtTextfeld);
        // The first text field is the heading only if it stands before the list. With the list at
        // 5 and the first text field at 12, the section has no heading and 12 becomes the footer.
        if (heading > 0 && (s.list == 0 || heading < s.list))
            s.heading = heading;
        if (s.list) {
            const int footer = FindChildElement(layout, i, s.list, kArtTextfeld);
            s.footer = footer > 0 ? footer : 0;
            const int row = FindChildElement(layout, s.list, s.list, kArtZeilenkopf);
            // A list without a row header has no sort letter to read and counts as type 1.
            s.type = row > 0 ? typeOfLetter(layout.element(row)->Sort) : 1;
        }
        sections.push_back(s);
    }
    return sections;
}

// `position` counts sections from 1, not elements. On success the result is the new section's
// number: added after section 2 it is 3, added before section 2 it is 2. A result of 0 means that
// nothing was added.
int AddSubstSection(tdruckformat2& layout, int position, bool after, int type)
{
    const tvformatelement2* root = layout.element(0);
    if (!root || type < 1 || type > 11)
        return 0;
    const std::vector<SubstSection> sections = AnalyseSubstSections(layout);
    if (sections.size() >= kMaxSubstSections)
        return 0;
    int at = 1;
    if (position >= 1 && position <= static_cast<int>(sections.size())) {
        const int element = sections[static_cast<std::size_t>(position - 1)].element;
        // "After" must skip the section's whole subtree, or the new page element would land among
        // the daughters of the old one.
        at = after ? ElementSubtreeEnd(layout, element) + 1 : element;
    } else if (!sections.empty()) {
        at = layout.Count + 1;
    }
    if (!InsertFormatElement(layout, at, kArtSeite))
        return 0;
    const SectionType& kind = kTypes[static_cast<std::size_t>(type)];
    tvformatelement2& section = *layout.element(at);
    section.Mutter = 0;
    section.XBezug = 0;
    section.YBezug = 1;
    // The section copies the root's width, so the root must have its final size before sections
    // are added.
    section.XSizeMin = section.XSizeMax = root->XSizeMin;
    section.YSizeMin = type == 1 ? 10 : 100;
    section.YSizeMax = root->YSizeMax;
    // The two values differ only in bit 16, which the title and free text sections lack. The row
    // header below follows the same pattern for free texts, 3 against 19.
    section.W_art = (type == 1 || type == 10 || type == 11) ? 129 : 145;
    // Width and height are copied out here, so nothing below depends on `section` staying valid
    // while daughters are inserted.
    const int width = section.XSizeMax;
    const int height = section.YSizeMax;

    // Daughters go in behind `at`, so it still names the section, and deleting its subtree removes
    // a half-built section completely.
    auto fail = [&] {
        DeleteElementSubtree(layout, at);
        return 0;
    };
    // The order heading, list, footer matters: `AnalyseSubstSections` tells the two text fields
    // apart only by their place before or behind the list.
    const int heading = appendDaughter(layout, at, kArtTextfeld);
    if (!heading)
        return fail();
    {
        tvformatelement2& h = *layout.element(heading);
        h.XSizeMin = h.XSizeMax = static_cast<std::int16_t>(width);
        h.XBezug = 0;
        h.YBezug = 0;
        h.PosBezug = 8;
        h.W_art = 2;
        h.Inhalt = kind.heading;
    }
    if (type != 1) {
        const int list = appendDaughter(layout, at, kArtListe);
        if (!list)
            return fail();
        tvformatelement2& l = *layout.element(list);
        // Substitution lists (6 to 8) keep 300 by 50, absences and duties get 300 by 0, and free
        // texts the section width by 0. `AddSubstListColumn` later takes the list's height as the
        // height of its column headings.
        int listWidth = 300;
        int listHeight = 50;
        if ((type >= 2 && type <= 5) || type == 9)
            listHeight = 0;
        if (type == 10 || type == 11) {
            listWidth = width;
            listHeight = 0;
        }
        size(l, listWidth, listHeight);
        l.XBezug = 0;
        l.YBezug = 1;
        l.PosBezug = 0;
        l.W_art = 133;
        l.Links = l.Rechts = l.Oben = l.Unten = black(3);
        const int row = appendDaughter(layout, list, kArtZeilenkopf);
        if (!row)
            return fail();
        {
            tvformatelement2& r = *layout.element(row);
            r.XSizeMin = r.XSizeMax = static_cast<std::int16_t>(listWidth);
            r.XBezug = 0;
            r.YBezug = 0;
            r.PosBezug = 8;
            r.W_art = 19;
            r.YSizeMin = 50;
            r.YSizeMax = static_cast<std::int16_t>(height);
            // This letter is the only record of the section type in the layout. Changing it makes
            // the analysis report another type.
            r.Sort = kind.sort;
            r.Inhalt = kind.content;
            r.Oben = black(1);
            if (type == 10 || type == 11) {
                r.W_art = 3;
                r.Oben = black(0);
            }
            // Set after the free text case so that both lines match. `AddSubstListColumn` copies
            // them to the sides of the column headings.
            r.Unten = r.Oben;
        }
        // The heading of column 1 lies after the row header; a layout that is full here only
        // lacks that heading.
        const int columnHead = appendDaughter(layout, list, kArtTextfeld);
        if (columnHead) {
            tvformatelement2& c = *layout.element(columnHead);
            size(c, listWidth, listHeight);
            c.XBezug = 0;
            c.YBezug = 0;
            c.PosBezug = 8;
            c.Inhalt.clear();
        }
        const int footer = appendDaughter(layout, at, kArtTextfeld);
        if (!footer)
            return fail();
        tvformatelement2& f = *layout.element(footer);
        f.XSizeMin = f.XSizeMax = static_cast<std::int16_t>(width);
        f.XBezug = 0;
        f.YBezug = 1;
        f.PosBezug = 8;
        f.W_art = 128;
        f.Inhalt.clear();
    }
    if (position < 1)
        return 1;
    return after ? position + 1 : std::max(1, position);
}

// Adds a column heading as the last daughter of the list and one table field beneath it, so
// columns stand in the order of the calls. It returns false with the layout unchanged if `list` is
// no list, has no row header, or already has the greatest number of columns.
bool AddSubstListColumn(tdruckformat2& layout, int list, const std::string& heading, const std::string& cell,
                        int width)
{
    const tvformatelement2* l = list > 0 ? layout.element(list) : nullptr;
    if (!l || l->Art != kArtListe)
        return false;
    if (CollectColumnHeaders(layout, list).size() >= kMaxSubstListColumns)
        return false;
    const int row = FindChildElement(layout, list, list, kArtZeilenkopf);
    if (row <= 0)
        return false;
    // A copy, because the insertions below may move elements; the list height is read beforehand
    // for the same reason.
    const tvformatelement2 rowHeader = *layout.element(row);
    const int listHeight = l->YSizeMin;
    const int head = appendDaughter(layout, list, kArtSpaltenkopf);
    if (!head)
        return false;
    {
        tvformatelement2& h = *layout.element(head);
        h.XSizeMin = h.XSizeMax = static_cast<std::int16_t>(width);
        h.YSizeMin = h.YSizeMax = static_cast<std::int16_t>(listHeight);
        h.PosBezug = 8;
        h.Links = rowHeader.Oben;
        h.Rechts = rowHeader.Unten;
        h.Inhalt = heading;
    }
    const int field = appendDaughter(layout, head, kArtTabellenfeld);
    // A heading without its cell must not remain, so it is taken out again.
    if (!field) {
        DeleteElementSubtree(layout, head);
        return false;
    }
    tvformatelement2& f = *layout.element(field);
    f.W_art = 4;
    f.PosBezug = 8;
    f.XSizeMin = f.XSizeMax = static_cast<std::int16_t>(width);
    // The cell is as high as the row header's minimum, 50 for a list made by `AddSubstSection`.
    f.YSizeMin = f.YSizeMax = rowHeader.YSizeMin;
    f.Oben = f.Unten = black(1);
    f.Inhalt = cell;
    return true;
}

// Accepts 's', 'k' or 'l', the sort letters of types 6 to 8. Any other kind returns false before
// the layout is touched. A later failure also returns false, but by then the old content is gone
// and the new one incomplete.
bool MakeStandardSubstitutionLayout(char kind, tdruckformat2& layout)
{
    const int listType = kind == 's' ? 6 : kind == 'k' ? 7 : kind == 'l' ? 8 : 0;
    if (!listType)
        return false;
    FreePrintLayout(layout);
    if (!NewPrintLayout(layout))
        return false;
    tvformatelement2& root = *layout.element(0);
    // Portrait A4 with 1 cm margins, whatever printer is installed.
    root.XPos = root.YPos = 100;
    // A centimetre is 100 units, so A4 is 2100 by 2970, and two margins of 100 leave 1900 by 2770.
    root.XSizeMin = root.XSizeMax = 1900;
    root.YSizeMin = root.YSizeMax = 2770;
    // The sections in the assistant's order; those of absences the day does not have print
    // nothing.
    const int types[] = {1, 2, 3, 4, listType};
    // Each section goes behind the one before and must come back as number i + 1; a 0 from a
    // failed insertion ends the build.
    for (int i = 0; i < 5; ++i)
        if (AddSubstSection(layout, i, true, types[i]) != i + 1)
            return false;
    // Taken once all five sections exist, since their indexes are now settled. sections[0] is the
    // title, 1 to 3 are the absences and 4 is the substitution list.
    std::vector<SubstSection> sections = AnalyseSubstSections(layout);
    layout.element(sections[0].heading)->Inhalt = "Vertretungsplan f\xFCr {yZx}";
    layout.element(sections[0].heading)->FontSize = 16;
    layout.element(sections[0].heading)->FontStyle = 1;
    layout.element(sections[0].heading)->YSizeMin = layout.element(sections[0].heading)->YSizeMax = 100;
    for (const SubstSection& s : sections)
        if (s.heading && s.type != 1)
            layout.element(s.heading)->YSizeMin = layout.element(s.heading)->YSizeMax = 60;
    // The absent classes, teachers and the rooms not available: one line each with its name.
    for (int i = 1; i <= 3; ++i) {
        tvformatelement2& absentList = *layout.element(sections[static_cast<std::size_t>(i)].list);
        absentList.XSizeMin = absentList.XSizeMax = 600;
        const int absentRow = FindChildElement(layout, sections[static_cast<std::size_t>(i)].list,
                                               sections[static_cast<std::size_t>(i)].list, kArtZeilenkopf);
        // `AddSubstSection` gave list and row header the same width of 300, so both are widened
        // together.
        layout.element(absentRow)->XSizeMin = layout.element(absentRow)->XSizeMax = 600;
    }
    // The substitutions: the first column is the period (or the class), then the others.
    const int list = sections[4].list;
    // The five widths of each table add up to 1600. With the 300 of the row header that fills the
    // page width of 1900, so widening one column means narrowing another.
    struct Column {
        const char* head;
        const char* cell;
        int width;
    };
    // The class column names every class of the lesson ({VK}), as the mail line does and as the
    // plan by classes lists the lesson under each of them.
    const Column byPeriod[] = {{"Klasse", "{VK}", 200}, {"fehlt", "{Vlk}", 200}, {"Vertretung", "{VLk}", 250},
                               {"Raum", "{VRk}", 200}, {"Hinweis", "{VT}", 750}};
    const Column byClass[] = {{"Stunde", "{Vsk}", 200}, {"fehlt", "{Vlk}", 200}, {"Vertretung", "{VLk}", 250},
                              {"Raum", "{VRk}", 200}, {"Hinweis", "{VT}", 750}};
    // The list is grouped by teacher in its first column, so period and class both need a column,
    // and the one for the absent teacher gives way.
    const Column byTeacher[] = {{"Stunde", "{Vsk}", 200}, {"Klasse", "{VK}", 200}, {"Vertretung", "{VLk}", 250},
                                {"Raum", "{VRk}", 200}, {"Hinweis", "{VT}", 750}};
    // This text field inside the list is the heading over the row header. It names what the list
    // is grouped by, which the column tables therefore leave out.
    const int head1 = FindChildElement(layout, list, list, kArtTextfeld);
    if (head1 > 0)
        layout.element(head1)->Inhalt = kind == 's' ? "Stunde" : kind == 'k' ? "Klasse" : "Lehrkraft";
    const Column* columns = kind == 's' ? byPeriod : kind == 'k' ? byClass : byTeacher;
    for (int c = 0; c < 5; ++c)
        if (!AddSubstListColumn(layout, list, columns[c].head, columns[c].cell, columns[c].width))
            return false;
    // A cell wider than its column (the classes of a coupling, "7aSmdSm") shrinks as the plans'
    // cells do; cut at the column it would read as one word with the next column's text.
    for (const int head : CollectColumnHeaders(layout, list))
        if (const int cell = FindChildElement(layout, head, head, kArtTabellenfeld); cell > 0)
            layout.element(cell)->W_art |= kWartTextgroesseVerringern;
    ResetElementRunState(layout, 0);
    return true;
}

} // namespace korva
