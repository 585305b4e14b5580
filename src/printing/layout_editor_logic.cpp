/*
 * Edits a print layout held in memory and answers what an editor window needs to know about it.
 * The free functions work on a layout passed in, deriving field limits, offered flags and
 * insertable kinds. LayoutEditorLogic keeps one edited layout, a clipboard layout, the current
 * index, a modified flag and a file name, which its methods share. Elements are addressed by
 * index: 0 is the root, which the property setters leave alone, and a mother stands in front of
 * its daughters, as the sister search assumes. Size setters go through changeSize, which tries the
 * constraints on a copy; the edited layout itself is constrained only by applyConstraints.
 */
#include "printing/layout_editor_logic.h"

#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "printing/element_tree.h"
#include "printing/field_codes.h"
#include "printing/layout_file.h"
#include "printing/printing_services.h"
#include "printing/selection_types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korva {

namespace {

bool KindIn(int kind, std::initializer_list<int> kinds) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }

int MotherKind(const tdruckformat2& layout, const tvformatelement2& e)
{
    // A mother index that names no element gives -1, so that comparisons with a kind simply fail
    // and callers need no null check of their own.
    const tvformatelement2* m = layout.element(e.Mutter);
    return m != nullptr ? m->Art : -1;
}

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536.
std::int16_t Clamp16(int value)
{
    return static_cast<std::int16_t>(std::clamp(value, static_cast<int>(std::numeric_limits<std::int16_t>::min()),
                                                 static_cast<int>(std::numeric_limits<std::int16_t>::max())));
}

// The first Tabellenfeld under every Spaltenkopf of the list that holds the cell's head, so
// that all cells of one list row keep one height and one position.
std::vector<int> RowCellsOfList(const tdruckformat2& layout, int cell)
{
    std::vector<int> cells;
    const tvformatelement2* e = layout.element(cell);
    // An empty result means the cell is not part of a list row. A Tabellenfeld directly under a
    // Tabelle ends at the next check, because its mother is the table and not a Spaltenkopf. The
    // setters can therefore loop over the result for any element.
    if (e == nullptr || e->Art != kArtTabellenfeld)
        return cells;
    const tvformatelement2* head = layout.element(e->Mutter);
    if (head == nullptr || head->Art != kArtSpaltenkopf)
        return cells;
    for (int h : CollectColumnHeaders(layout, head->Mutter)) {
        // The cell passed in appears in the result too when it is the first one under its own
        // head.
        const int first = FindChildElement(layout, h, h, kArtTabellenfeld);
        if (first > 0)
            cells.push_back(first);
    }
    return cells;
}

bool InsertCompanion(tdruckformat2& layout, int position, int mother, int fontOf, std::uint8_t kind)
{
    // The mother and the font source are looked up by index after the insertion, so both have to
    // stand in front of `position`, where the insertion does not shift them.
    if (!InsertFormatElement(layout, position, kind))
        return false;
    layout.element(position)->Mutter = static_cast<std::int16_t>(mother);
    CopyElementFont(fontOf, position, layout);
    return true;
}

} // namespace

SizeFieldsShown SizeFieldsOf(const tdruckformat2& layout, int index)
{
    // All fields start as false, so the root and a missing element show no size controls at all.
    SizeFieldsShown s;
    const tvformatelement2* e = layout.element(index);
    if (e == nullptr || index == 0)
        return s;
    const int k = e->Art;
    const bool ordinary = k >= 1 && k <= 8;
    const int mother = MotherKind(layout, *e);
    s.position = ordinary;
    // A size measured as kBezugGesamt has no minimum or maximum field of its own. A
    // Zeilen/Spaltenfilter offers one dimension according to its mother: the width under a
    // Spaltenkopf, the height under a Zeilenkopf.
    s.minWidth = (ordinary && e->XBezug != kBezugGesamt) || (k == kArtZeilenSpaltenfilter && mother == kArtSpaltenkopf);
    s.minHeight = (ordinary && e->YBezug != kBezugGesamt) || (k == kArtZeilenSpaltenfilter && mother == kArtZeilenkopf);
    // SetMinWidth and SetMinHeight ask for maxWidth and maxHeight: where the maximum is not shown
    // they set it along with the minimum. Changing these kind lists therefore changes what those
    // setters store.
    s.maxWidth = KindIn(k, {1, 2, 5, 8}) && e->XBezug != kBezugGesamt;
    s.maxHeight = KindIn(k, {1, 2, 6, 8}) && e->YBezug != kBezugGesamt;
    s.distances = KindIn(k, {1, 2, 3, 4, 8});
    s.references = s.distances;
    s.alignment = KindIn(k, {1, 3, 4, 5, 6, 7, 8});
    return s;
}

// The stored 1/10 mm are divided by 100 to give centimetres. With a room of 1900 and an XSizeMax
// of 500 the x-position may reach 14 cm; measured from the end (kBezugVonEnde) the size is not
// subtracted and the limit is 19 cm. The width limit works the same way with XPos in place of the
// size.
EditLimits ComputeEditLimits(const tdruckformat2& layout, int index)
{
    EditLimits l;
    const tvformatelement2* e = layout.element(index);
    if (e == nullptr || index == 0)
        return l;
    const double w = MaxElementWidth(layout, index);
    const double h = MaxElementHeight(layout, index);
    const bool free = (e->W_art & kWartBegrenzungMissachten) != 0;
    // The lower bound is already in centimetres. With the flag set it lies far beyond what the
    // 16-bit field can hold, which ends at -327.68 cm.
    l.xMin = l.yMin = free ? -10000 : 0;
    l.xMax = (e->XBezug == kBezugVonEnde ? w : w - e->XSizeMax) / 100;
    l.yMax = (e->YBezug == kBezugVonEnde ? h : h - e->YSizeMax) / 100;
    // The listed kinds may have a width of zero; the others need at least 0.01 cm, which is one
    // stored unit. The height below has a slightly different list.
    l.widthMin = KindIn(e->Art, {3, 4, 6, 10}) ? 0 : 0.01;
    l.widthMax = (e->XBezug == kBezugVonEnde ? w : w - e->XPos) / 100;
    l.heightMin = KindIn(e->Art, {3, 4, 5, 10}) ? 0 : 0.01;
    l.heightMax = (e->YBezug == kBezugVonEnde ? h : h - e->YPos) / 100;
    l.distanceRightMax = w / 100;
    l.distanceBottomMax = h / 100;
    // An element larger than its room would give an upper limit below the lower one: a room of
    // 1000 less a size of 1200 is -2 cm. Raising each maximum to its minimum keeps the ranges
    // valid, here 0 to 0.
    l.xMax = std::max(l.xMax, l.xMin);
    l.yMax = std::max(l.yMax, l.yMin);
    l.widthMax = std::max(l.widthMax, l.widthMin);
    l.heightMax = std::max(l.heightMax, l.heightMin);
    return l;
}

std::int16_t TenthsFromCm(double cm)
{
    // NaN and infinity must be caught first, since the clamp does not remove NaN and casting it to
    // an integer is undefined.
    if (!std::isfinite(cm))
        return 0;
    // Rounds to the nearest unit, halves away from zero: 2.54 cm gives 254 and 0.125 cm gives 13.
    // The clamp comes before the cast, so 400 cm is stored as 32767.
    const double tenths = std::round(cm * 100);
    return static_cast<std::int16_t>(std::clamp(tenths, -32768.0, 32767.0));
}

const std::vector<FlagBox>& FlagBoxes()
{
    // The umlauts are written as single Latin-1 bytes. Some literals are split right after the
    // escape because a hex escape takes in all hex digits that follow: without the split, the "c"
    // of "cken" or the "b" of "berlagern" would become part of the character code.
    static const std::vector<FlagBox> boxes = {
        {"Wied1", "Wiederh., falls zu klein", kWartWiederholtFallsZuKlein},
        {"Wied2", "Wiederh., falls Mutter", kWartWiederholtFallsMutter},
        {"Wied3", "Forts., falls Mutter", kWartFortsetzenFallsMutter},
        {"Wied4", "Nur, falls vollst\xE4ndig", kWartNurFallsVollstaendig},
        {"Wied5", "Unterdr\xFC" "cken, falls unn\xF6tig", kWartUnterdrueckenFallsUnnoetig},
        {"Wied6", "Begrenzung missachten", kWartBegrenzungMissachten},
        {"Wied7", "Textgr\xF6\xDF" "e bei Bedarf verringern", kWartTextgroesseVerringern},
        {"Wied8", "Nur, falls Vorg\xE4nger fertig", kWartNurFallsVorgaengerFertig},
        {"Wied9", "Mehrspaltig, falls m\xF6glich", kWartMehrspaltig},
        {"Wied15", "Breite anpassen", kWartBreiteAnpassen},
        {"Wied16", "H\xF6he anpassen", kWartHoeheAnpassen},
        {"Wied14", "Eintr\xE4ge \xFC" "berlagern", kWartEintraegeUeberlagern},
    };
    return boxes;
}

bool FlagBoxShown(const tdruckformat2& layout, int index, std::uint16_t bit)
{
    const tvformatelement2* e = layout.element(index);
    if (e == nullptr || index == 0)
        return false;
    const int k = e->Art;
    const bool inTable = MotherKind(layout, *e) == kArtTabelle;
    // Expects exactly one flag; a combination of bits matches no case and is not shown. Flags that
    // share a return statement are offered for the same kinds. kWartSchriftfarbeFachfarbe is
    // answered here although FlagBoxes has no row for it.
    switch (bit) {
    case kWartWiederholtFallsZuKlein: return KindIn(k, {1, 2, 3, 4, 8});
    case kWartWiederholtFallsMutter: return KindIn(k, {1, 2, 3, 4, 5, 6, 8});
    case kWartFortsetzenFallsMutter: return KindIn(k, {1, 2, 3, 4});
    case kWartNurFallsVollstaendig:
    case kWartUnterdrueckenFallsUnnoetig:
    case kWartBegrenzungMissachten: return k >= 1 && k <= 9;
    case kWartTextgroesseVerringern:
    case kWartSchriftfarbeFachfarbe: return k >= 3 && k <= 8;
    case kWartNurFallsVorgaengerFertig: return KindIn(k, {1, 2, 3, 4, 8, 9});
    case kWartMehrspaltig: return KindIn(k, {3, 4});
    case kWartEintraegeUeberlagern: return k == kArtTabellenfeld && inTable;
    // On a table itself: its rows or columns fit the rest of the sheet.
    case kWartBreiteAnpassen: return (k == kArtTabellenfeld && inTable) || k == kArtTabelle;
    // Wider than the width case above: a Tabellenfeld below a list's Spaltenkopf can adapt its
    // height, but not its width.
    case kWartHoeheAnpassen: return k == kArtTabellenfeld || k == kArtTabelle;
    default: return false;
    }
}

std::vector<std::uint8_t> InsertableKinds(const tdruckformat2& layout, int mother)
{
    std::vector<std::uint8_t> kinds;
    for (std::uint8_t k = 1; k <= kArtHighest; ++k)
        if (CanPlaceElementKind(layout, mother, k, true))
            kinds.push_back(k);
    return kinds;
}

bool InsertNewElement(tdruckformat2& layout, int position, int mother, std::uint8_t kind)
{
    if (kind < 1 || kind > kArtHighest || !InsertFormatElement(layout, position, kind))
        return false;
    tvformatelement2& e = *layout.element(position);
    e.Mutter = static_cast<std::int16_t>(mother);
    CopyElementFont(mother, position, layout);
    // Fetched after the insertion and by the old index, so the mother has to stand in front of
    // `position`. Neither this pointer nor `e` is used once companions have been inserted.
    const tvformatelement2* m = layout.element(mother);
    bool companions = true;
    // The three companions hang directly under the table. A Tabelle inserted at 5 gets its
    // Spaltenkopf at 6, its Zeilenkopf at 7 and its Tabellenfeld at 8, all with mother 5. They
    // take their font from the mother of the table.
    if (kind == kArtTabelle) {
        companions = InsertCompanion(layout, position + 1, position, mother, kArtSpaltenkopf)
                     && InsertCompanion(layout, position + 2, position, mother, kArtZeilenkopf)
                     && InsertCompanion(layout, position + 3, position, mother, kArtTabellenfeld);
    } else if (kind == kArtListe) {
        companions = InsertCompanion(layout, position + 1, position, mother, kArtZeilenkopf);
    } else if (kind == kArtSpaltenkopf && m != nullptr && m->Art == kArtListe) {
        // In a list the cell belongs to its column head, while in a table it is a sister of the
        // heads. RowCellsOfList and unitOf rely on this difference.
        companions = InsertCompanion(layout, position + 1, position, mother, kArtTabellenfeld);
    } else if (kind == kArtFilter && m != nullptr) {
        // A filter covers its mother.
        e.XSizeMin = e.XSizeMax = m->XSizeMax;
        e.YSizeMin = e.YSizeMax = m->YSizeMax;
    } else if (kind == kArtZeilenSpaltenfilter && m != nullptr) {
        // The letter is copied once; a later setSortLetter on the mother does not reach the
        // filter.
        e.Sort = m->Sort;
        e.XSizeMin = e.YSizeMin = e.XSizeMax = e.YSizeMax = 0;
    }
    // The && chains stop at the first companion that does not fit. Deleting the subtree at
    // `position` then removes the new element together with the companions already placed under
    // it, which restores the layout for the caller.
    if (!companions) {
        DeleteElementSubtree(layout, position);
        return false;
    }
    return true;
}

SpecialFilterOffer SpecialFiltersFor(char letter)
{
    // The letters are case-sensitive: 's' and 'S' differ by the Tageswechsel bit. For 'Z' fewer
    // boxes are shown than bits kept, so pause bits that are already set survive although they
    // have no box. Any other letter shows and keeps nothing.
    switch (letter) {
    case 'k': return {kFilterKlassenstufe, kFilterKlassenstufe};
    case 's': return {kFilterPause | kFilterMittagspause, kFilterPause | kFilterMittagspause};
    case 'S':
        return {kFilterPause | kFilterMittagspause | kFilterTageswechsel, kFilterPause | kFilterMittagspause | kFilterTageswechsel};
    case 'Z': return {kFilterTageswechsel, kFilterPause | kFilterMittagspause | kFilterTageswechsel};
    default: return {};
    }
}

std::vector<std::string> OfferedSelectionTypes(bool dayData)
{
    std::vector<std::string> names;
    const std::uint16_t program = dayData ? kOfferSubstitution : kOfferTimetable;
    // The table has no stored length; the entry with kTableEndLetter ends it and is not offered
    // itself.
    for (const SelectionWord* w = SelectionTypeTable(); w->letter != kTableEndLetter; ++w)
        if (w->mask & program)
            names.emplace_back(w->word);
    return names;
}

// An inch has 254 tenths of a millimetre, and adding 253 before the integer division rounds up. At
// 96 pixels per inch a width of 5 gives (480 + 253) / 254 = 2, and a width of 1 still gives 1
// pixel. Zero or a negative width means no line.
int BorderPenPixels(int pixelsPerInch, int width) { return width <= 0 ? 0 : (pixelsPerInch * width + 253) / 254; }

// The plan is kept as a reference and must outlive the editor. Only the edited layout is filled by
// NewPrintLayout; the clipboard is merely initialised, and cutOrCopy fills it.
LayoutEditorLogic::LayoutEditorLogic(const tdaten2& plan, bool dayData) : m_plan(plan), m_dayData(dayData)
{
    InitPrintLayout(m_layout);
    NewPrintLayout(m_layout);
    InitPrintLayout(m_clipboard);
}

std::string LayoutEditorLogic::title() const { return "Bearbeitung des Druckformats  " + m_layout.Name; }

std::string LayoutEditorLogic::header() const
{
    const tvformatelement2* e = m_layout.element(m_current);
    return "Eigenschaften von " + ElementKindName(e != nullptr ? e->Art : 0) + " (" + std::to_string(m_current) + ")";
}

bool LayoutEditorLogic::select(int index)
{
    // The root, index 0, can be selected. A refused index leaves the current element as it was.
    if (index < 0 || index > m_layout.Count || m_layout.element(index) == nullptr)
        return false;
    m_current = index;
    return true;
}

// Sisters need not be neighbours, so the search goes by Mutter. With elements 1 and 4 under the
// root and 2 and 3 under 1, Next from 1 passes over 2 and 3 to 4, and Previous from 4 returns to
// 1. LowerLevel leads towards the root, from 3 to 1; HigherLevel leads to the first daughter, from
// 1 to 2.
int LayoutEditorLogic::stepTarget(EditorStep step) const
{
    const tvformatelement2* e = m_layout.element(m_current);
    if (e == nullptr)
        return -1;
    switch (step) {
    case EditorStep::LowerLevel:
        return m_current > 0 ? e->Mutter : -1;
    case EditorStep::Previous:
        // The search can stop at the mother, because no daughter stands in front of her.
        if (m_current > 0)
            for (int j = m_current - 1; j > e->Mutter; --j)
                if (const tvformatelement2* s = m_layout.element(j); s && s->Mutter == e->Mutter)
                    return j;
        return -1;
    case EditorStep::Next:
        if (m_current > 0)
            for (int j = m_current + 1; j <= m_layout.Count; ++j)
                if (const tvformatelement2* s = m_layout.element(j); s && s->Mutter == e->Mutter)
                    return j;
        return -1;
    case EditorStep::HigherLevel:
        for (int j = m_current + 1; j <= m_layout.Count; ++j)
            if (const tvformatelement2* s = m_layout.element(j); s && s->Mutter == m_current)
                return j;
        return -1;
    }
    return -1;
}

// The companions that InsertNewElement creates are not cut or copied alone, since their mother
// would be left incomplete. It climbs a single step: a cell in a list yields its Spaltenkopf, not
// the list. A Spaltenkopf in a list is a unit of its own.
int LayoutEditorLogic::unitOf(int index) const
{
    const tvformatelement2* e = m_layout.element(index);
    if (e == nullptr || index == 0)
        return index;
    if (e->Art == kArtZeilenkopf || e->Art == kArtTabellenfeld)
        return e->Mutter;
    if (e->Art == kArtSpaltenkopf && MotherKind(m_layout, *e) == kArtTabelle)
        return e->Mutter;
    return index;
}

void LayoutEditorLogic::cutOrCopy(bool cut)
{
    if (m_current <= 0)
        return;
    int unit = unitOf(m_current);
    // The old clipboard is dropped first, so that the new subtree always starts at index 1 under
    // the root, where pasteAt looks for it.
    FreePrintLayout(m_clipboard);
    CopyElementSubtree(m_layout, unit, m_clipboard, 0, 1);
    if (cut) {
        DeleteElementSubtree(m_layout, unit);
        // After the deletion the same index names whatever moved up into the gap. If the unit was
        // at the end there is nothing left at that index: with 6 elements and a unit of 2 at index
        // 5, 4 remain and the last one becomes current.
        if (unit > m_layout.Count)
            unit = m_layout.Count;
        m_modified = true;
    }
    // Copying also moves the selection, from a companion to the whole unit.
    m_current = unit;
}

bool LayoutEditorLogic::pasteAt(int mother, int position)
{
    // Room and kind are checked before anything is changed. The whole clipboard counts towards
    // kMaxFormatElements, while only its top element has to fit under the mother. The clipboard is
    // kept, so the same subtree can be pasted again.
    const tvformatelement2* top = m_clipboard.element(1);
    if (m_clipboard.Count < 1 || top == nullptr || m_layout.Count + m_clipboard.Count > kMaxFormatElements
        || !CanPlaceElementKind(m_layout, mother, top->Art, true))
        return false;
    if (!CopyElementSubtree(m_clipboard, 1, m_layout, mother, position))
        return false;
    m_current = std::min(position, m_layout.Count);
    m_modified = true;
    return true;
}

bool LayoutEditorLogic::pasteSister(bool after)
{
    // Pastes beside the whole unit, so a cell of a table leads to a sister of the table. The root
    // has no sisters and is refused. The position after is directly behind the unit's own index,
    // not behind its subtree.
    const int unit = unitOf(m_current);
    if (unit <= 0)
        return false;
    return pasteAt(m_layout.element(unit)->Mutter, after ? unit + 1 : unit);
}

// Goes directly behind the current element and so in front of its existing daughters, whereas
// newElementPlace puts a new daughter at the end of the layout.
bool LayoutEditorLogic::pasteDaughter() { return pasteAt(m_current, m_current + 1); }

// The pair is position, then mother. For current element 4 with mother 1 in a layout of 6, Before
// gives (4, 1), After gives (5, 1) and Daughter gives (7, 4).
std::optional<std::pair<int, int>> LayoutEditorLogic::newElementPlace(NewElementPlace place) const
{
    const tvformatelement2* e = m_layout.element(m_current);
    if (e == nullptr)
        return std::nullopt;
    if (place == NewElementPlace::Daughter)
        return std::pair{m_layout.Count + 1, m_current};
    if (m_current == 0)
        return std::nullopt;
    return std::pair{place == NewElementPlace::Before ? m_current : m_current + 1, static_cast<int>(e->Mutter)};
}

void LayoutEditorLogic::newElementInserted(int position)
{
    m_modified = true;
    select(position);
}

bool LayoutEditorLogic::open(const std::filesystem::path& file)
{
    // Loaded aside, so that a file that is no layout leaves the edited one as it was.
    tdruckformat2 loaded;
    InitPrintLayout(loaded);
    if (!LoadPrintLayout(m_plan, loaded, file) || loaded.element(0) == nullptr)
        return false;
    // Reached only after a successful load. The clipboard is not touched, so a subtree can be
    // carried from one layout file into another.
    m_layout = std::move(loaded);
    m_fileName = file;
    printingServices().CurrentLayoutFileName = SettingsTextFromPath(file);
    m_modified = false;
    m_current = 0;
    return true;
}

// A file name of just "Default" counts as none, so save does not write to it; a longer path ending
// in that name is an ordinary file.
bool LayoutEditorLogic::needsFileName() const { return m_fileName.empty() || m_fileName == "Default"; }

bool LayoutEditorLogic::save()
{
    if (needsFileName())
        return false;
    return saveAs(m_fileName);
}

bool LayoutEditorLogic::saveAs(const std::filesystem::path& file)
{
    // The name and the modified flag change only after a successful write; a failed one leaves the
    // layout modified and under its former name.
    if (!SavePrintLayout(m_plan, m_layout, file))
        return false;
    m_fileName = file;
    printingServices().CurrentLayoutFileName = SettingsTextFromPath(file);
    m_modified = false;
    return true;
}

void LayoutEditorLogic::changeSize(bool vertical, const std::function<void(tvformatelement2&)>& change)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    if (e == nullptr)
        return;
    // The whole layout is kept, not just the current element, because a change may reach other
    // elements too, as SetMinHeight does with the cells of a list row. The callback may only alter
    // fields: inserting or deleting would break the comparison by index below.
    const tdruckformat2 before = m_layout;
    change(*e);
    if (m_layout == before)
        return;
    // The daughters are fitted into the new size when the edit is committed: try that on a copy.
    tdruckformat2 trial = m_layout;
    // These have to stay the same calls in the same order as in applyConstraints, or the trial
    // would no longer foretell what committing the edit does.
    ConstrainElementWidths(trial, m_current);
    ConstrainRelatedHeights(trial, m_current);
    for (ElementWithoutRoom cramped = FindElementWithoutRoom(trial, m_current + 1); cramped.index > 0;
         cramped = FindElementWithoutRoom(trial, cramped.index + 1)) {
        // The search runs over everything behind the current element, so sisters and their
        // subtrees turn up as well; only descendants can veto the change.
        if (!IsElementDescendant(trial, m_current, cramped.index))
            continue;
        const tvformatelement2& old = *before.element(cramped.index);
        // An element that already had no room before the edit must not block it, otherwise such a
        // layout could not be resized at all. The minimum decides for a Tabellenfeld, the maximum
        // for the other kinds. The direction comes from the cramped element, as `vertical` only
        // chooses the wording of the warning.
        const bool hadNoRoom = cramped.vertical ? (old.Art == kArtTabellenfeld ? old.YSizeMin : old.YSizeMax) <= 0
                                                : (old.Art == kArtTabellenfeld ? old.XSizeMin : old.XSizeMax) <= 0;
        if (hadNoRoom)
            continue;
        // Put back in place: the window and the diagram hold the elements' addresses.
        for (int i = 0; i <= m_layout.Count; ++i)
            if (tvformatelement2* element = m_layout.element(i); element && before.element(i))
                *element = *before.element(i);
        ShowWarning(std::string(vertical ? "Diese H\xF6he" : "Diese Breite") + " lie\xDF" "e dem Element "
                    + QuotedElementName(m_layout, cramped.index)
                    + " keinen Platz f\xFCr seinen Inhalt; sie wurde nicht \xFC" "bernommen.");
        // Stops at the first element that lost its room; m_modified keeps its earlier value.
        return;
    }
    m_modified = true;
}

void LayoutEditorLogic::SetMinWidth(int value)
{
    const std::int16_t v = Clamp16(std::max(value, 0));
    const bool maxShown = SizeFieldsOf(m_layout, m_current).maxWidth;
    changeSize(false, [&](tvformatelement2& e) {
        e.XSizeMin = v;
        // Keeps the minimum at or below the maximum. With 300 and 400 stored, a new minimum of 450
        // raises the maximum to 450, while 200 leaves it at 400. Where no maximum is shown it
        // always follows, here down to 200, since the user could not correct it.
        if (e.XSizeMax < v || !maxShown)
            e.XSizeMax = v;
    });
}

void LayoutEditorLogic::SetMinHeight(int value)
{
    const std::int16_t v = Clamp16(std::max(value, 0));
    const bool maxShown = SizeFieldsOf(m_layout, m_current).maxHeight;
    changeSize(true, [&](tvformatelement2& e) {
        e.YSizeMin = v;
        if (e.YSizeMax < v || !maxShown)
            e.YSizeMax = v;
        // Runs inside the callback so that changeSize tests these cells and, if need be, puts them
        // back together with the current one. For anything but a list cell the loop is empty.
        for (int cell : RowCellsOfList(m_layout, m_current)) {
            m_layout.element(cell)->YSizeMin = v;
            m_layout.element(cell)->YSizeMax = v;
        }
    });
}

void LayoutEditorLogic::SetMaxWidth(int value)
{
    const std::int16_t v = Clamp16(std::max(value, 0));
    changeSize(false, [&](tvformatelement2& e) {
        e.XSizeMax = v;
        // The reverse of SetMinWidth: a maximum of 150 pulls a minimum of 200 down to 150.
        if (v < e.XSizeMin)
            e.XSizeMin = v;
    });
}

void LayoutEditorLogic::SetMaxHeight(int value)
{
    const std::int16_t v = Clamp16(std::max(value, 0));
    changeSize(true, [&](tvformatelement2& e) {
        e.YSizeMax = v;
        if (v < e.YSizeMin)
            e.YSizeMin = v;
    });
}

// Unlike the sizes, these values may be negative, and they are stored without a trial for the
// daughters' room. An unchanged value does not mark the layout modified.
#define KORVA_SIMPLE_SETTER(name, field)                                                                                \
    void LayoutEditorLogic::name(int value)                                                                             \
    {                                                                                                                   \
        tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;                                               \
        const std::int16_t v = Clamp16(value);                                                                          \
        if (e == nullptr || e->field == v)                                                                              \
            return;                                                                                                     \
        e->field = v;                                                                                                   \
        m_modified = true;                                                                                              \
    }
// SetYPos is written out below instead, because the other cells of a list row have to move along.
KORVA_SIMPLE_SETTER(SetXPos, XPos)
KORVA_SIMPLE_SETTER(SetXNach, XNach)
KORVA_SIMPLE_SETTER(SetYNach, YNach)
#undef KORVA_SIMPLE_SETTER

void LayoutEditorLogic::SetYPos(int value)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    const std::int16_t v = Clamp16(value);
    if (e == nullptr || e->YPos == v)
        return;
    e->YPos = v;
    for (int cell : RowCellsOfList(m_layout, m_current))
        m_layout.element(cell)->YPos = v;
    m_modified = true;
}

void LayoutEditorLogic::setReference(bool vertical, int index)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    if (e == nullptr || index < 0 || index > 3)
        return;
    // The index is stored as the kBezug value itself, so the order of the choices offered must
    // match those constants. The choice also affects SizeFieldsOf and ComputeEditLimits.
    std::uint8_t& field = vertical ? e->YBezug : e->XBezug;
    if (field == index)
        return;
    field = static_cast<std::uint8_t>(index);
    m_modified = true;
}

void LayoutEditorLogic::setAlignment(bool vertical, int index)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    if (e == nullptr || index < 0 || index > 3)
        return;
    // Bits 0 and 1 hold the horizontal alignment, bits 2 and 3 the vertical one. From 0x01,
    // vertical index 2 gives 0x09, and horizontal index 3 then gives 0x0B. The vertical branch
    // also clears the high byte, which the horizontal one keeps.
    std::uint16_t value = vertical ? static_cast<std::uint16_t>(((e->PosBezug & 0xF3) | (index << 2)) & 0xFF)
                                   : static_cast<std::uint16_t>((e->PosBezug & ~0x3) | index);
    if (value == e->PosBezug)
        return;
    e->PosBezug = value;
    m_modified = true;
}

void LayoutEditorLogic::setText(const std::string& words)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    // Relies on the numeric order of the kinds: everything from kArtListe to kArtTextfeld may
    // carry text.
    if (e == nullptr || e->Art < kArtListe || e->Art > kArtTextfeld)
        return;
    const std::string code = TranslateFieldCodes(words, false);
    // Compared in code form, so different wording that translates to the same code is not a
    // change.
    if (code == e->Inhalt)
        return;
    e->Inhalt = code;
    m_modified = true;
}

std::string LayoutEditorLogic::textWords() const
{
    const tvformatelement2* e = m_layout.element(m_current);
    return e != nullptr ? TranslateFieldCodes(e->Inhalt, true) : std::string();
}

void LayoutEditorLogic::setFont(const std::string& name, int size, std::uint8_t style, std::uint32_t color)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    if (e == nullptr)
        return;
    // The name is cut after 32 bytes. There is no comparison with the old font, so each call marks
    // the layout modified.
    e->FontName = name.substr(0, 32);
    e->FontSize = Clamp16(size);
    e->FontStyle = style;
    e->FontColor = color;
    m_modified = true;
}

void LayoutEditorLogic::setBorder(BorderSide side, const Rahmenlinie& line)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    if (e == nullptr)
        return;
    switch (side) {
    case BorderSide::Left: e->Links = line; break;
    case BorderSide::Right: e->Rechts = line; break;
    case BorderSide::Top: e->Oben = line; break;
    case BorderSide::Bottom: e->Unten = line; break;
    // All four sides receive their own copy of the line and can be changed separately afterwards.
    case BorderSide::All: e->Links = e->Rechts = e->Oben = e->Unten = line; break;
    }
    m_modified = true;
}

void LayoutEditorLogic::setBackground(std::uint32_t color, std::uint8_t style)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    if (e == nullptr || (e->BackColor == color && e->BackStyle == style))
        return;
    e->BackColor = color;
    e->BackStyle = style;
    m_modified = true;
}

void LayoutEditorLogic::setFlag(std::uint16_t bit, bool on)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    if (e == nullptr)
        return;
    const std::uint16_t value = on ? static_cast<std::uint16_t>(e->W_art | bit) : static_cast<std::uint16_t>(e->W_art & ~bit);
    // Returning here also skips the constraints below, so they run only when the flag really
    // changes.
    if (value == e->W_art)
        return;
    e->W_art = value;
    m_modified = true;
    // "Begrenzung missachten" lifts or restores the size constraints.
    if (bit == kWartBegrenzungMissachten)
        applyConstraints();
}

void LayoutEditorLogic::setSortLetter(char letter)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    if (e == nullptr)
        return;
    e->Sort = letter;
    m_modified = true;
}

void LayoutEditorLogic::setAscending(bool ascending)
{
    tvformatelement2* e = m_current > 0 ? currentElement() : nullptr;
    if (e == nullptr || e->Aufsteigend == ascending)
        return;
    e->Aufsteigend = ascending;
    m_modified = true;
}

void LayoutEditorLogic::applyConstraints()
{
    if (m_current <= 0)
        return;
    // Works on the edited layout itself and does not set m_modified; the setters do that.
    ConstrainElementWidths(m_layout, m_current);
    ConstrainRelatedHeights(m_layout, m_current);
}

} // namespace korva
