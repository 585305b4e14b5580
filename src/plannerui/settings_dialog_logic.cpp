/*
 * Holds the captions, ranges and rules of the program settings dialog, and the model that one
 * opening of it works on. The model copies the program settings into a draft; its setters then
 * change the draft, the program state or the plan, depending on when a setting takes effect.
 * Working copies of colours, fonts and subject names wait beside the draft until apply() writes
 * them out together with the noon values. The program state and the plan outlive the model, so a
 * change made at once stays even if apply() is not called.
 */
#include "plannerui/settings_dialog_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace korva {

// A value that matches no case falls through to the general settings page, so the result is never
// null.
const char* SettingsManualPage(SettingsPage page)
{
    switch (page) {
    case SettingsPage::Operation: return "k_einstellungen_bedienung.html";
    case SettingsPage::Display: return "k_einstellungen_plananzeigen.html";
    case SettingsPage::Fonts: return "k_einstellungen_schriften.html";
    case SettingsPage::Colours: return "k_einstellungen_farben.html";
    case SettingsPage::Defaults: return "k_einstellungen_defaultwerte.html";
    case SettingsPage::Files: return "k_einstellungen_dateien.html";
    case SettingsPage::Afternoon: return "k_einstellungen_mittag.html";
    }
    return "k_einstellungen.html";
}

namespace {

using P = ProgramSettings;
constexpr TakesEffect kNow = TakesEffect::AtOnce;
constexpr TakesEffect kOk = TakesEffect::OnOk;

// std::clamp needs a lower bound that does not exceed the upper one, and LongAfternoonBounds can
// break that: a day of 2 periods gives {3, 2}. The upper bound is then raised to the lower one and
// the value becomes 3.
std::int32_t clampToBounds(std::int32_t value, SpinBounds b) { return std::clamp(value, b.min, std::max(b.min, b.max)); }

using CM = ColorModeItem;
// The stored value is not the list position: item 3 here stands for 11, but item 3 of the room
// list for 3. Item 0 must stay the one without colour in each list, since ColorModeIndex and
// setColorMode fall back to it.
constexpr CM kClassModes[] = {{"Keine Farbe verwenden", 0},     {"Fachfarbe als Hintergrund", 1},
                              {"Lehrerfarbe als Hintergund", 2}, {"Fachfarbe als Textfarbe", 11},
                              {"Lehrerfarbe als Textfarbe", 12}};
constexpr CM kRoomModes[] = {{"Keine Farbe verwenden", 0},       {"Fachfarbe als Hintergrund", 1},
                             {"Lehrerfarbe als Hintergund", 2},   {"Klassenfarbe als Hintergrund", 3},
                             {"Fachfarbe als Textfarbe", 11},     {"Lehrerfarbe als Textfarbe", 12},
                             {"Klassenfarbe als Textfarbe", 13}};
constexpr CM kTeacherModes[] = {{"Keine Farbe verwenden", 0},       {"Fachfarbe als Hintergrund", 1},
                                {"Klassenfarbe als Hintergund", 3}, {"Fachfarbe als Textfarbe", 11},
                                {"Klassenfarbe als Textfarbe", 13}};

// Teacher leaves the switch for the common return, so an unexpected group value also lands on
// LFarbmodus and the pointer is never null. It points into s and is valid only as long as s is.
std::int32_t* colorModeSetting(ProgramSettings& s, ColorModeGroup group)
{
    switch (group) {
    case ColorModeGroup::Class: return &s.kFarbmodus;
    case ColorModeGroup::Room: return &s.rFarbmodus;
    case ColorModeGroup::Teacher: break;
    }
    return &s.LFarbmodus;
}
const std::int32_t* colorModeSetting(const ProgramSettings& s, ColorModeGroup group)
{
    // The cast lets both overloads share one switch. The other overload only takes an address and
    // writes nothing, and the result becomes a pointer to const again here.
    return colorModeSetting(const_cast<ProgramSettings&>(s), group);
}

// A hex escape swallows every hex digit that follows it, so \xDC directly before "be" would be
// read as one longer escape. Splitting the literal ends the escape; captions with an umlaut before
// a digit or a letter from a to f need this.
constexpr ColorResetArea kResetAreas[] = {
    {"Planfarben", ColorGroup::Plan},
    {"Auswahlfenster", ColorGroup::SelectionWindow},
    {"\xDC" "berblicksfenster", ColorGroup::Overview},
    {"Qualit\xE4tsstufen", ColorGroup::LessonQuality},
    {"Verschieben", ColorGroup::MoveView},
    {"Poolfarben", ColorGroup::Pool},
    {"Farben im Raumeingabefenster", ColorGroup::RoomWindow},
};

// The row number links this table to m_fonts: the constructor fills entry r, and apply() writes it
// back, through the member pointer of row r. A new font needs a row here and a larger m_fonts.
constexpr SettingsFontRow kFontRows[] = {
    {"Hauptpl\xE4ne", &DisplayFonts::plF},
    {"Einzelpl\xE4ne", &DisplayFonts::EplF},
    {"Hauptdialog: linke Auswahlliste", &DisplayFonts::StatBoxF},
    {"Hauptdialog: rechte Auswahlliste", &DisplayFonts::DynamBoxF},
    {"Grunddatenlisten", &DisplayFonts::grundF},
    {"Auswahlfenster", &DisplayFonts::AuswahlF},
    {"Aufsichten", &DisplayFonts::aufF},
    {"Miniplan", &DisplayFonts::mplF},
    {"\xDC" "berblick/Verschieben", &DisplayFonts::ueberF},
    {"Plantabellen", &DisplayFonts::pltab},
};
// The loops over the 10 elements of m_fonts index this table, so a shorter table would be read
// past its end.
static_assert(std::size(kFontRows) == 10);

} // namespace

std::span<const SettingsFontRow> SettingsFontRows() { return kFontRows; }

std::string FontGridText(const DisplayFont& font) { return font.name + " (" + std::to_string(font.size) + ")"; }

// Refuses before it writes, so a false result leaves the row's earlier font in place.
bool SettingsDialogModel::setFont(std::size_t row, const DisplayFont& font)
{
    if (row >= m_fonts.size() || font.name.empty() || font.size < 1 || font.size > 200)
        return false;
    m_fonts[row] = font;
    return true;
}

std::span<const ColorModeItem> ColorModeItems(ColorModeGroup group)
{
    switch (group) {
    case ColorModeGroup::Class: return kClassModes;
    case ColorModeGroup::Room: return kRoomModes;
    case ColorModeGroup::Teacher: break;
    }
    return kTeacherModes;
}

const char* ColorModeCaption(ColorModeGroup group)
{
    switch (group) {
    case ColorModeGroup::Class: return "Farbmodus f\xFCr eine Klassenplan-Stunde";
    case ColorModeGroup::Room: return "Farbmodus f\xFCr eine Raumplan-Stunde";
    case ColorModeGroup::Teacher: break;
    }
    return "Farbmodus f\xFCr eine Lehrerplan-Stunde";
}

// Finds the list position of a stored value: 11 gives 3 in the class list and 4 in the room list.
// A class value of 3 has no item and shows as item 0, yet the stored value stays until
// setColorMode() replaces it.
int ColorModeIndex(ColorModeGroup group, std::int32_t value)
{
    const auto items = ColorModeItems(group);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].value == value)
            return static_cast<int>(i);
    return 0;
}

std::span<const ColorResetArea> ColorResetAreas() { return kResetAreas; }

// setCheck() obeys the last column, so moving a row between kNow and kOk is enough to change its
// behaviour. The vector is built on the first call and then shared, so references to its rows stay
// valid.
const std::vector<SettingsCheck>& SettingsCheckBoxes()
{
    static const std::vector<SettingsCheck> boxes = {
        {SettingsPage::Operation, "Klassenzimmer beim Setzen \xFC" "berpr\xFC" "fen und verplanen", &P::auchklzpruefen, kOk},
        {SettingsPage::Operation, "Sch\xFClerzahl beim Verplanen von Stunden beachten", &P::MitSchuelerzahl, kNow},
        {SettingsPage::Operation, "Einheiten manuell auch zu oft setzen", &P::Zuoft, kOk},
        {SettingsPage::Operation, "Stapel: N\xE4" "chste Einheit automatisch einblenden", &P::Stapelsofort, kOk},
        {SettingsPage::Operation, "In Einheiten-Auswahlliste auch Sonderstunden anzeigen", &P::PlusSonder, kOk},
        {SettingsPage::Operation, "Beim Planwechsel Testkriterien automatisch anpassen", &P::Testanpassung, kOk},
        {SettingsPage::Operation, "Sch\xFClerkollisionen testen", &P::Schuelerkoll, kOk},
        {SettingsPage::Operation, "Beim Setzen Rechteck mitbewegen", &P::MitDragDrop, kOk},
        {SettingsPage::Operation, "Windows-Taskbar anzeigen", &P::Taskbar, kOk},
        {SettingsPage::Operation, "Hintergrundfenster anzeigen", &P::Hintergrund, kOk},
        {SettingsPage::Operation, "Kopplungsarten in Pl\xE4nen farbig unterscheiden", &P::Kopplungsfarbe, kOk},
        {SettingsPage::Display, "Mittagspause markieren", &P::Mittagmark, kOk},
        {SettingsPage::Display, "Pausen markieren", &P::Pausenmark, kOk},
        {SettingsPage::Display, "L\xFC" "cken in Lehrerpl\xE4nen markieren", &P::MitLueckenmarkierung, kOk},
        {SettingsPage::Display, "Kopplung markieren", &P::MitKopplMark, kOk},
        {SettingsPage::Display, "Aufsichten markieren", &P::MitAufsicht, kOk},
        {SettingsPage::Display, "Sperrungen zeigen", &P::MitSperrungen, kOk},
        {SettingsPage::Display, "Pfeile f\xFCr alle Zeitrasterabweichungen anzeigen", &P::AllePfeile, kOk},
        {SettingsPage::Display, "Anzeige Verplant/Soll in Kopfzeile", &P::HabSoll2, kOk},
        {SettingsPage::Display, "Deputat anzeigen", &P::Deputat, kOk},
        {SettingsPage::Display, "Lehrerplanbewertung neben Donnerstag anzeigen", &P::LBew_anzeige, kOk},
        {SettingsPage::Display, "Bei Raumauswahl Kurznamen verwenden", &P::Raumauswahl_kurz, kOk},
        {SettingsPage::Display, "Bei Doppelklassen parallele Einheiten anzeigen", &P::Doppelklassenhinweis, kOk},
        {SettingsPage::Display, "Im Hauptdialog die Lehrerbemerkung anzeigen", &P::Lehrerbemerung, kOk},
        {SettingsPage::Display, "Stundendurchschnitt anzeigen", &P::Durchschnitt, kOk},
        {SettingsPage::Defaults, "Nachmittagsstunden beachten, falls dies f\xFCr die Lehrkraft in den Grunddaten eingestellt ist",
         &P::LB_nachmittag, kNow},
        {SettingsPage::Defaults, "Lehrerplanbewertung der fr\xFCheren Version verwenden", &P::AlteLPlanbewertung, kNow},
        {SettingsPage::Defaults, "Geteilte Einheiten gemeinsam bewerten (z.B. Physik und Physik\xFC" "bungen)", &P::FGBew, kOk},
        {SettingsPage::Files, "Beim Laden die Planeintr\xE4ge nach der Fachliste sortieren", &P::Pl_sort, kOk},
        {SettingsPage::Files, "Sch\xFClerdaten in der Stundenplandatei abspeichern (empfohlen)", &P::schuelerabspeichern, kNow},
        {SettingsPage::Files, "Automatisches Abspeichern als AUTOSAVE.BAL", &P::Autosave, kNow},
        // The scrambler keeps these texts from being read at a glance only: its key is fixed.
        {SettingsPage::Files, "Lehrerbemerkungen in der Datei verschleiern (kein Schutz der Daten)", &P::Crypt, kOk},
        {SettingsPage::Files, "Sch\xFClernamen verschleiern (kein Schutz der Daten)", &P::CryptS, kOk},
        {SettingsPage::Afternoon, "\xDC" "berpr\xFC" "fung der Mittagspause in der automatischen Poolverplanung aktivieren",
         &P::Mittagstest, kNow},
    };
    return boxes;
}

// Unlike for the check boxes, the last column does not steer the model: setNumber() decides by id
// what is written at once, so a change here needs the same change there. For LangerNachmittag and
// Kernstundengrenze, bounds() ignores the limits given here and derives them from the plan.
const std::vector<SettingsSpin>& SettingsSpinEdits()
{
    using N = SettingsNumber;
    static const std::vector<SettingsSpin> spins = {
        {SettingsPage::Defaults, N::Lagegrenze1, "Grenze 1 : Lagedifferenz, ab der eine Zwischenpause n\xF6tig ist (z.B. 50):", 1, 200, kNow},
        {SettingsPage::Defaults, N::Lagegrenze2, "Grenze 2 : Lagedifferenz, ab der eine Zwischenstunde n\xF6tig ist (z.B. 100).", 2, 230, kNow},
        {SettingsPage::Defaults, N::Lagegrenze3, "Grenze 3 : Lagedifferenz, ab der verschiedene Tage n\xF6tig sind (z.B. 150).", 5, 253, kNow},
        {SettingsPage::Defaults, N::DefKlStaerke, "Ersatzwert f\xFCr die Klassenst\xE4rke", 1, 250, kOk},
        {SettingsPage::Defaults, N::DefRaumgr, "Ersatzwert f\xFCr die Anzahl der Pl\xE4tze", 1, 250, kOk},
        {SettingsPage::Defaults, N::DefKoppl, "Ersatzwert f\xFCr die Sch\xFClerzahl in Kopplungen", 1, 250, kOk},
        {SettingsPage::Files, N::Autosavezeit, "Minuten automatisch speichern", 0, 1000000, kNow},
        {SettingsPage::Afternoon, N::Kernstundengrenze, "Fr\xFChes" "te Stunde, die im Klassenplan frei bleiben darf:", 1, 24, kNow},
        {SettingsPage::Afternoon, N::LangerNachmittag,
         "\"Langer Nachmittag\" bedeutet Unterricht bis mindestens Stunde Nr.", 3, 24, kNow},
        {SettingsPage::Afternoon, N::LangerNachmittagKonz,
         "Es werden nur F\xE4" "cher beachtet mit einem Konzentrationsverm\xF6gen (Bewertung) von mindestens", 0, 4, kNow},
        {SettingsPage::Afternoon, N::LangerNachmittagWS, "Es werden nur F\xE4" "cher beachtet mit einer Stundenzahl von h\xF6" "chstens",
         2, 4, kNow},
    };
    return spins;
}

// Both comparisons are strict: 50, 100, 150 passes, while 50, 50, 150 fails.
bool PositionBoundsValid(std::int32_t l1, std::int32_t l2, std::int32_t l3) { return l1 < l2 && l2 < l3; }

std::string PositionBoundsMessage()
{
    return "Die Werte f\xFCr die Lagegrenzen sind falsch!\r\rEs musss gelten:\r\rGrenze 1 < Grenze 2  < Grenze3 \r\r"
           "Sie m\xFCssen diese Werte zuerst korrigieren!";
}

// Days are numbered from 1, and the size test keeps the loop inside Tage should TageZahl be
// larger. With mornings that end at periods 6, 6 and 5 and a day of 10 periods the result is {6,
// 10}.
SpinBounds LongAfternoonBounds(const tdaten2& plan)
{
    std::int32_t lower = 3;
    for (std::size_t d = 1; d <= plan.TageZahl && d < plan.Tage.size(); ++d)
        lower = std::max<std::int32_t>(lower, plan.Tage[d].Vormittagsende);
    return {lower, plan.StundenProTag};
}

// The numbers go through setNumber(), which limits them and writes them back to the program state,
// so merely opening the dialog can change settings. m_longAfternoon has to be set before the body
// runs, because bounds() hands it out for LangerNachmittag.
SettingsDialogModel::SettingsDialogModel(tdaten2& plan)
    : m_plan(&plan), m_draft(programState().Settings), m_defKlStaerke(programState().Def_KlStaerke), m_defRaumgr(programState().Def_Raumgr), m_longAfternoon(LongAfternoonBounds(plan))
{
    fillSubjectNamePage();
    using N = SettingsNumber;
    setNumber(N::Lagegrenze1, std::max<std::int32_t>(1, programState().Settings.Lagegrenze1));
    setNumber(N::Lagegrenze2, std::max<std::int32_t>(2, programState().Settings.Lagegrenze2));
    // A stored 40 becomes 54, and a stored 300 becomes 253, the table's maximum. The floor of 54
    // applies only here; a later setNumber() accepts values from 5.
    setNumber(N::Lagegrenze3, std::max<std::int32_t>(54, programState().Settings.Lagegrenze3));
    setNumber(N::Autosavezeit, programState().Settings.Autosavezeit);
    setNumber(N::LangerNachmittagKonz, programState().Settings.LangerNachmittagKonz);
    setNumber(N::LangerNachmittagWS, programState().Settings.LangerNachmittagWS);
    setCouplingNames(programState().Settings.Kopplungsbezeichner);
    const SpinBounds b = m_longAfternoon;
    const std::int32_t afternoon = programState().Settings.LangerNachmittag;
    // A period that does not fit this plan is replaced by one two above the lower bound, if the
    // day is long enough: with bounds {6, 10} a stored 12 becomes 8, with {6, 7} it becomes 7.
    if (afternoon < b.min || afternoon > b.max)
        setNumber(N::LangerNachmittag, std::min(b.min + 2, b.max));
    // m_colors is indexed by the enumerator's number, so the values of ColorGroup have to run from
    // 0 without gaps and fit the array's 7 entries.
    for (std::size_t g = 0; g < m_colors.size(); ++g)
        loadColors(static_cast<ColorGroup>(g));
    for (std::size_t r = 0; r < m_fonts.size(); ++r)
        m_fonts[r] = programState().Fonts.*kFontRows[r].font;
    setNumber(N::Kernstundengrenze, std::max<std::int32_t>(1, programState().Kernstundengrenze));
    // A 0 in either value counts as no noon rule of the plan's own, which matches the zeros that
    // apply() stores. The start is set first because the end is raised to at least the start: 7
    // and 5 become 7 and 7.
    m_ownNoon = plan.MittagspauseMin != 0 && plan.MittagspauseMax != 0;
    if (m_ownNoon) {
        setNoonFrom(plan.MittagspauseMin);
        setNoonTo(std::max<std::int32_t>(m_noonFrom, plan.MittagspauseMax));
    }
}

// Switching off leaves m_noonFrom and m_noonTo as they are; the flag alone makes apply() store
// zeros.
void SettingsDialogModel::setOwnNoon(bool on)
{
    m_ownNoon = on;
    if (!on)
        return;
    if (m_plan->MittagspauseMin != 0) {
        setNoonFrom(m_plan->MittagspauseMin);
        setNoonTo(std::max<std::int32_t>(m_noonFrom, m_plan->MittagspauseMax));
    } else {
        // A first morning that ends at period 6 proposes 6 to 7. Without any day, last is 0 and
        // both values become 1, the setters' lower limit.
        const std::int32_t last = m_plan->TageZahl >= 1 ? m_plan->Tage[1].Vormittagsende : 0;
        setNoonFrom(last);
        setNoonTo(last + 1);
    }
}

// No switch is stored for this. setNumber() keeps the period within the day unless the bounds
// cross: with 2 periods a day the value is 3 and the result is false.
bool SettingsDialogModel::longAfternoonOn() const { return m_draft.LangerNachmittag <= m_plan->StundenProTag; }

std::string SettingsDialogModel::longAfternoonLabel() const
{
    std::string name;
    const std::size_t period = m_draft.LangerNachmittag;
    // The period is tested against both the array and the day's length before it is used as an
    // index. If it fails, the name stays empty and only the prefix is returned.
    if (period >= 1 && period < m_plan->Stunden.size() && period <= m_plan->StundenProTag)
        name = m_plan->Stunden[period].Name.str();
    name.resize(std::min<std::size_t>(name.size(), 21));
    return " Stundenbez.: " + name;
}

// Each entry's target points at the live colour, whose value is copied here. apply() writes back
// by position, so the entries must come in the same order both times.
void SettingsDialogModel::loadColors(ColorGroup group)
{
    std::vector<Color>& copy = m_colors[index(group)];
    copy.clear();
    for (const ColorEntry& e : ColorGroupEntries(group))
        copy.push_back(*e.target);
}

bool SettingsDialogModel::setColors(ColorGroup group, std::vector<Color> colors)
{
    // Colours are matched to entries by position alone, so a list of another length could not be
    // assigned.
    if (colors.size() != ColorGroupEntries(group).size())
        return false;
    m_colors[index(group)] = std::move(colors);
    return true;
}

// The live colours have to be reset before loadColors() reads them. Pending edits of this group's
// working copy are lost, while the other groups keep theirs.
void SettingsDialogModel::resetColors(ColorGroup group)
{
    switch (group) {
    case ColorGroup::Plan: ResetPlanColors(); break;
    case ColorGroup::MoveView: ResetSwapViewColors(); break;
    case ColorGroup::SelectionWindow: ResetComparisonColors(); break;
    case ColorGroup::Overview: ResetUnitListColors(); break;
    case ColorGroup::LessonQuality: ResetWishColors(); break;
    case ColorGroup::Pool: ResetPoolColors(); break;
    case ColorGroup::RoomWindow: ResetRoomColors(); break;
    }
    loadColors(group);
}

int SettingsDialogModel::colorMode(ColorModeGroup group) const
{
    return ColorModeIndex(group, *colorModeSetting(m_draft, group));
}

// Stores the item's value and not its position: item 4 of the room list stores 11. An item outside
// the list, such as -1, selects item 0.
void SettingsDialogModel::setColorMode(ColorModeGroup group, int item)
{
    const auto items = ColorModeItems(group);
    if (item < 0 || item >= static_cast<int>(items.size()))
        item = 0;
    *colorModeSetting(m_draft, group) = items[static_cast<std::size_t>(item)].value;
}

// The draft has to follow even for an at-once box, because apply() copies every box from the draft
// and would otherwise bring the old state back.
void SettingsDialogModel::setCheck(const SettingsCheck& c, bool on)
{
    m_draft.*c.member = on;
    if (c.when == TakesEffect::AtOnce)
        programState().Settings.*c.member = on;
}

// The two ranges that depend on the plan are tested first, since the table also has rows for these
// ids, with fixed limits.
SpinBounds SettingsDialogModel::bounds(SettingsNumber id) const
{
    if (id == SettingsNumber::LangerNachmittag)
        return m_longAfternoon;
    // A day of 8 periods gives 1 to 8, a plan with 0 periods gives 1 to 1, and longer days stop at
    // 24.
    if (id == SettingsNumber::Kernstundengrenze)
        return {1, std::clamp<std::int32_t>(m_plan->StundenProTag, 1, 24)};
    for (const SettingsSpin& s : SettingsSpinEdits())
        if (s.id == id)
            return {s.min, s.max};
    return {0, 0};
}

// Reads the draft, except for the two values kept in members of their own and for
// Kernstundengrenze, which has no draft and comes from the program state.
std::int32_t SettingsDialogModel::number(SettingsNumber id) const
{
    using N = SettingsNumber;
    switch (id) {
    case N::Lagegrenze1: return m_draft.Lagegrenze1;
    case N::Lagegrenze2: return m_draft.Lagegrenze2;
    case N::Lagegrenze3: return m_draft.Lagegrenze3;
    case N::DefKlStaerke: return m_defKlStaerke;
    case N::DefRaumgr: return m_defRaumgr;
    case N::DefKoppl: return m_draft.Def_Koppl;
    case N::Autosavezeit: return m_draft.Autosavezeit;
    case N::LangerNachmittag: return m_draft.LangerNachmittag;
    case N::LangerNachmittagKonz: return m_draft.LangerNachmittagKonz;
    case N::LangerNachmittagWS: return m_draft.LangerNachmittagWS;
    case N::Kernstundengrenze: return programState().Kernstundengrenze;
    }
    return 0;
}

// Clamping comes before narrowing: the byte values end at 250 or 24, so their casts lose nothing,
// while Autosavezeit can reach 1000000 and is stored from the full-width v. The cases that assign
// the program state take effect at once; the three Def values wait for apply(). A new id needs a
// case here and in number(), and a table row, without which bounds() returns {0, 0} and the value
// becomes 0.
void SettingsDialogModel::setNumber(SettingsNumber id, std::int32_t value)
{
    using N = SettingsNumber;
    const std::int32_t v = clampToBounds(value, bounds(id));
    const auto u8 = static_cast<std::uint8_t>(v);
    const auto u16 = static_cast<std::uint16_t>(v);
    switch (id) {
    case N::Lagegrenze1: m_draft.Lagegrenze1 = programState().Settings.Lagegrenze1 = v; break;
    case N::Lagegrenze2: m_draft.Lagegrenze2 = programState().Settings.Lagegrenze2 = v; break;
    case N::Lagegrenze3: m_draft.Lagegrenze3 = programState().Settings.Lagegrenze3 = v; break;
    case N::DefKlStaerke: m_defKlStaerke = u8; break;
    case N::DefRaumgr: m_defRaumgr = u8; break;
    case N::DefKoppl: m_draft.Def_Koppl = u8; break;
    case N::Autosavezeit: m_draft.Autosavezeit = programState().Settings.Autosavezeit = v; break;
    case N::LangerNachmittag: m_draft.LangerNachmittag = programState().Settings.LangerNachmittag = u16; break;
    case N::Kernstundengrenze: programState().Kernstundengrenze = u8; break;
    case N::LangerNachmittagKonz: m_draft.LangerNachmittagKonz = programState().Settings.LangerNachmittagKonz = u16; break;
    case N::LangerNachmittagWS: m_draft.LangerNachmittagWS = programState().Settings.LangerNachmittagWS = u16; break;
    }
}

bool SettingsDialogModel::caseSensitive() const { return programState().Grossklein; }

// The flag is switched before the check runs and put back to true if the check fails, so the
// caller has to show the returned state and not the one it asked for. Switching on needs no check.
bool SettingsDialogModel::setCaseSensitive(bool on)
{
    programState().Grossklein = on;
    if (!on && !CheckNamesDifferOnlyInCase(*m_plan, true, 1))
        programState().Grossklein = true;
    return programState().Grossklein;
}

void SettingsDialogModel::setCouplingNames(int mode)
{
    m_draft.Kopplungsbezeichner = programState().Settings.Kopplungsbezeichner = static_cast<std::uint16_t>(std::clamp(mode, 0, 2));
}

// The argument is a mask and not a bit position: with LRaumfix at 3, switching off 1 leaves 2.
void SettingsDialogModel::setTeacherRoomBit(int bit, bool on)
{
    m_draft.LRaumfix = static_cast<std::uint8_t>(on ? (m_draft.LRaumfix | bit) : (m_draft.LRaumfix & ~bit));
}

void SettingsDialogModel::setBackupMode(int mode)
{
    m_draft.Backupmodus = programState().Settings.Backupmodus = static_cast<std::uint8_t>(std::clamp(mode, 0, 2));
}

// An unknown model falls back to 0 and not to the nearest limit: 5 gives 0 here, while
// setBackupMode(5) gives 2.
void SettingsDialogModel::setDoubleLessonModel(int model)
{
    m_draft.Doppelstundenmodell = static_cast<std::uint8_t>(model >= 0 && model <= 2 ? model : 0);
}

// Tests the program's values, to which setNumber() has already written every change. Cancelling
// would not undo a wrong order.
bool SettingsDialogModel::canClose() const
{
    return PositionBoundsValid(programState().Settings.Lagegrenze1, programState().Settings.Lagegrenze2, programState().Settings.Lagegrenze3);
}

namespace {
constexpr std::uint16_t kTeacherRoomPrinciple = 0x800;
}

// Set members are class numbers counted from 1. A number without a class record is passed over.
TAuswahlMenge SettingsDialogModel::teacherRoomClasses() const
{
    TAuswahlMenge classes;
    for (std::size_t k = 1; k <= m_plan->KlassenZahl; ++k)
        if (const tkla2* c = m_plan->schoolClass(k); c && (c->Klassenflags & kTeacherRoomPrinciple))
            IncludeSetMember(k, classes);
    return classes;
}

// Writes straight into the plan, without the draft or apply(). Classes missing from the set lose
// the flag, so the caller has to pass the full set and not just additions.
void SettingsDialogModel::setTeacherRoomClasses(const TAuswahlMenge& classes)
{
    for (std::size_t k = 1; k <= m_plan->KlassenZahl; ++k)
        if (tkla2* c = m_plan->schoolClass(k)) {
            // Only the one flag changes: 0x801 becomes 0x001 for a class outside the set.
            if (IsSetMember(k, classes))
                c->Klassenflags |= kTeacherRoomPrinciple;
            else
                c->Klassenflags &= static_cast<std::uint16_t>(~kTeacherRoomPrinciple);
        }
}

std::string SettingsDialogModel::teacherRoomText() const
{
    return DescribeSelectionSet(*m_plan, EntityKind::Classes, teacherRoomClasses());
}

const TAuswahlMenge& SettingsDialogModel::specialHoursWithRoom() const { return programState().SpecialHoursWithRoom; }

// The program's set is replaced even when no settings file is open; the choice is then held in
// memory only.
void SettingsDialogModel::setSpecialHoursWithRoom(const TAuswahlMenge& hours)
{
    IntersectSets(hours, BuildRoomSpecialHourSet(*m_plan), programState().SpecialHoursWithRoom);
    if (programState().MainIniFile)
        SaveSpecialHoursWithRoom(*m_plan, *programState().MainIniFile);
}

// An empty folder stays empty, as a lone separator would name a root directory. The draft is
// bypassed: backupFolder() reads the program settings and apply() does not copy the folder.
void SettingsDialogModel::setBackupFolder(const std::string& folder)
{
    std::string text = folder;
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    if (!text.empty() && text.back() != separator)
        text += separator;
    programState().Settings.Backupordner = text;
}

void SettingsDialogModel::fillSubjectNamePage()
{
    for (std::size_t row = 1; row <= FixedSubjectNamePairs; ++row) {
        const std::string& name = m_draft.Fachanpassung[row].plan;
        // The name is looked up in the open plan, so a blank cell does not mean that the stored
        // entry is blank. applySubjectNames() relies on the edited flags to tell the two apart.
        m_subjectCells[row - 1] = FindEntityByShortName(*m_plan, EntityKind::Subjects, name) != 0 ? name : std::string();
    }
    m_subjectLines.clear();
    // FachanpassungZahl counts the fixed entries too: with 15 fixed ones and a count of 17,
    // entries 16 and 17 become lines. The minimum keeps a larger stored count inside the table.
    for (int i = FixedSubjectNamePairs + 1; i <= std::min(m_draft.FachanpassungZahl, MaxSubjectNamePairs); ++i)
        m_subjectLines.push_back(m_draft.Fachanpassung[static_cast<std::size_t>(i)].external + "=" +
                                 m_draft.Fachanpassung[static_cast<std::size_t>(i)].plan);
}

// The edited flag is set even for an empty text, so that a name the user deletes is really cleared
// on OK. Rows count from 1; others are ignored.
void SettingsDialogModel::setSubjectNameCell(std::size_t row, std::string text)
{
    if (row < 1 || row > FixedSubjectNamePairs)
        return;
    m_subjectCells[row - 1] = std::move(text);
    m_subjectCellEdited[row - 1] = true;
}

void SettingsDialogModel::applySubjectNames() const
{
    // Both names of a pair are at most 7 characters.
    const auto cut = [](const std::string& text) { return text.substr(0, 7); };
    auto& table = programState().Settings.Fachanpassung;
    // The copy has to be taken before the clearing below, because untouched empty cells get their
    // stored name back from it.
    const auto stored = table;
    // The external names of the fixed entries are left alone, since the page edits only their plan
    // names.
    for (std::size_t i = FixedSubjectNamePairs + 1; i <= MaxSubjectNamePairs; ++i)
        table[i].external.clear();
    for (std::size_t i = 1; i <= MaxSubjectNamePairs; ++i)
        table[i].plan.clear();
    for (std::size_t row = 1; row <= FixedSubjectNamePairs; ++row) {
        // A name the open plan lacks shows as an empty cell; untouched, it stays as stored.
        const bool keep = !m_subjectCellEdited[row - 1] && m_subjectCells[row - 1].empty();
        table[row].plan = keep ? stored[row].plan : cut(m_subjectCells[row - 1]);
    }
    // This is the number of the last entry filled. It grows only for accepted lines, so skipped
    // ones leave no gaps in the table.
    int count = FixedSubjectNamePairs;
    for (const std::string& line : m_subjectLines) {
        const std::size_t eq = line.find('=');
        // Without an equals sign the whole line becomes the external name and the plan name stays
        // empty. The split is at the first sign: A=B=C gives A and B=C.
        const std::string external = line.substr(0, eq);
        // A line such as =Ma has no external name and is skipped. Once the table is full, further
        // lines are dropped without a message.
        if (external.empty() || count >= MaxSubjectNamePairs)
            continue;
        ++count;
        // Mathematik=Ma is stored as Mathema and Ma.
        table[static_cast<std::size_t>(count)] = {cut(external), eq == std::string::npos ? std::string() : cut(line.substr(eq + 1))};
    }
    programState().Settings.FachanpassungZahl = count;
}

// The at-once numbers, the backup mode and the coupling names are not copied, as their setters
// have already written them. A new setting that waits for OK has to be added here, or its edits
// are lost with the model.
void SettingsDialogModel::apply() const
{
    applySubjectNames();
    for (const SettingsCheck& c : SettingsCheckBoxes())
        programState().Settings.*c.member = m_draft.*c.member;
    programState().Settings.Def_Koppl = m_draft.Def_Koppl;
    programState().Settings.mitfachraum = m_draft.mitfachraum;
    programState().Settings.Ladetests = m_draft.Ladetests;
    programState().Settings.LRaumfix = m_draft.LRaumfix;
    programState().Settings.Doppelstundenmodell = m_draft.Doppelstundenmodell;
    programState().Settings.kFarbmodus = m_draft.kFarbmodus;
    programState().Settings.rFarbmodus = m_draft.rFarbmodus;
    programState().Settings.LFarbmodus = m_draft.LFarbmodus;
    programState().Def_KlStaerke = m_defKlStaerke;
    programState().Def_Raumgr = m_defRaumgr;
    for (std::size_t g = 0; g < m_colors.size(); ++g) {
        const auto entries = ColorGroupEntries(static_cast<ColorGroup>(g));
        for (std::size_t i = 0; i < entries.size() && i < m_colors[g].size(); ++i)
            *entries[i].target = m_colors[g][i];
    }
    // Runs after the loop above, so that the scale is rebuilt with the new colours in place.
    BuildPlacementColorScale();
    for (std::size_t r = 0; r < m_fonts.size(); ++r)
        programState().Fonts.*kFontRows[r].font = m_fonts[r];
    // Zeros mark a plan without its own noon rule, which is how the constructor recognises it next
    // time. Both values have to be stored before SetNoonBounds() receives the plan.
    m_plan->MittagspauseMin = static_cast<std::uint16_t>(m_ownNoon ? m_noonFrom : 0);
    m_plan->MittagspauseMax = static_cast<std::uint16_t>(m_ownNoon ? m_noonTo : 0);
    SetNoonBounds(*m_plan);
}

} // namespace korva
