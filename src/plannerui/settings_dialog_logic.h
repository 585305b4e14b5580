#pragma once
// What the program settings dialog decides: which setting each control edits, its range, and
// whether the change takes effect at once (it then stays also when the dialog is cancelled) or
// only on OK. The dialog keeps the OK values in a draft; at-once values go straight into the
// program settings.

#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"
#include "plandata/program_settings.h"

#include <algorithm>
#include <array>
#include <span>

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

enum class SettingsPage { Operation, Display, Fonts, Colours, Defaults, Files, Afternoon };
// The manual page that "Hilfe" and F1 open while the page is shown.
const char* SettingsManualPage(SettingsPage page);
enum class TakesEffect { AtOnce, OnOk };

// A check box that mirrors one yes/no setting.
struct SettingsCheck {
    SettingsPage page;
    const char* caption; // Windows-1252
    bool ProgramSettings::*member;
    TakesEffect when;
};
const std::vector<SettingsCheck>& SettingsCheckBoxes();

// A spin edit of one number setting; `id` names it for the window and the tests.
enum class SettingsNumber {
    Lagegrenze1, Lagegrenze2, Lagegrenze3, DefKlStaerke, DefRaumgr, DefKoppl, Autosavezeit,
    LangerNachmittag, LangerNachmittagKonz, LangerNachmittagWS, Kernstundengrenze
};
struct SettingsSpin {
    SettingsPage page;
    SettingsNumber id;
    const char* caption;
    std::int32_t min;
    std::int32_t max;
    TakesEffect when;
};
const std::vector<SettingsSpin>& SettingsSpinEdits();

// "Es muss gelten: Grenze1<Grenze2<Grenze3" holds.
bool PositionBoundsValid(std::int32_t l1, std::int32_t l2, std::int32_t l3);
// The message shown when the dialog is closed while the bounds are out of order.
std::string PositionBoundsMessage();

// The long afternoon's bounds in this plan: up to its number of periods, from the largest of 3
// and every day's last morning period.
struct SpinBounds {
    std::int32_t min;
    std::int32_t max;
};
SpinBounds LongAfternoonBounds(const tdaten2& plan);

// "Farbmodi": how a lesson of a class, room or teacher plan is coloured. Each item stands for
// one stored value (1..3 a colour as background, 11..13 the same colour as text, 0 none).
enum class ColorModeGroup { Class, Room, Teacher };
struct ColorModeItem {
    const char* caption; // Windows-1252
    std::int32_t value;
};
std::span<const ColorModeItem> ColorModeItems(ColorModeGroup group);
const char* ColorModeCaption(ColorModeGroup group);
// The item that shows `value`; item 0 when no item stands for it.
int ColorModeIndex(ColorModeGroup group, std::int32_t value);

// "Standardfarben wieder herstellen für": one check box per area, in the dialog's order.
struct ColorResetArea {
    const char* caption; // Windows-1252
    ColorGroup group;
};
std::span<const ColorResetArea> ColorResetAreas();

// "Schriften": the ten display fonts of the planner, one row each.
struct SettingsFontRow {
    const char* caption; // Windows-1252
    DisplayFont DisplayFonts::*font;
};
std::span<const SettingsFontRow> SettingsFontRows();
// A font as its row shows it: name, " (", size, ")".
std::string FontGridText(const DisplayFont& font);

// One opening of the dialog.
class SettingsDialogModel {
public:
    // Brings the at-once settings into range, as their controls would (they write on every
    // change, also while being filled): the third position bound is at least 54.
    explicit SettingsDialogModel(tdaten2& plan);

    bool check(const SettingsCheck& c) const { return m_draft.*c.member; }
    void setCheck(const SettingsCheck& c, bool on);
    std::int32_t number(SettingsNumber id) const;
    // Keeps the value inside the control's range; an at-once value is written at once.
    void setNumber(SettingsNumber id, std::int32_t value);
    SpinBounds bounds(SettingsNumber id) const;

    // "Sicherungskopie" (0..2) and "Doppelstundenmodell" (0..2, on OK).
    int backupMode() const { return m_draft.Backupmodus; }
    void setBackupMode(int mode);
    int doubleLessonModel() const { return m_draft.Doppelstundenmodell; }
    void setDoubleLessonModel(int model);

    // "Groß- und Kleinschreibung unterscheiden", at once. Switching it off is refused (and
    // reported) while short names exist that differ only in case; returns the resulting state.
    bool caseSensitive() const;
    bool setCaseSensitive(bool on);
    // "Eingabe der Kopplungsbezeichner" 0..2, at once.
    int couplingNames() const { return m_draft.Kopplungsbezeichner; }
    void setCouplingNames(int mode);
    // "Test auf Doppelstundenparameter beim Laden aktiv" (bit 0 shown, 1 or 0 stored) and the
    // two teacher-room bits of "LRaumfix", on OK.
    bool loadTests() const { return (m_draft.Ladetests & 1u) != 0; }
    void setLoadTests(bool on) { m_draft.Ladetests = on ? 1 : 0; }
    bool teacherRoomBit(int bit) const { return (m_draft.LRaumfix & bit) != 0; }
    void setTeacherRoomBit(int bit, bool on);

    // "Automatische Fachraumvergabe", on OK.
    bool roomAssignment() const { return m_draft.mitfachraum; }
    void setRoomAssignment(bool on) { m_draft.mitfachraum = on; }
    // The classes that follow the teacher-room principle (class flag 0x800), at once, and the
    // memo's text of them.
    TAuswahlMenge teacherRoomClasses() const;
    void setTeacherRoomClasses(const TAuswahlMenge& classes);
    std::string teacherRoomText() const;
    // The teacher special hours that the test for missing rooms heeds (member = special hour
    // + 1), at once: only those that may carry a room are kept, and the settings file is
    // written.
    const TAuswahlMenge& specialHoursWithRoom() const;
    void setSpecialHoursWithRoom(const TAuswahlMenge& hours);
    // "Verzeichnis für die Sicherheitskopien", at once: the chosen folder with a closing
    // separator.
    const std::string& backupFolder() const { return programState().Settings.Backupordner; }
    void setBackupFolder(const std::string& folder);

    // "Farbmodi", on OK: the selected item of each group (its value is stored).
    int colorMode(ColorModeGroup group) const;
    void setColorMode(ColorModeGroup group, int item);

    // The working copy of a colour group, applied on OK. A copy of the wrong length is refused.
    const std::vector<Color>& colors(ColorGroup group) const { return m_colors[index(group)]; }
    bool setColors(ColorGroup group, std::vector<Color> colors);
    // Puts the program's colours of the area back to their defaults at once (they stay also
    // when the dialog is cancelled) and reloads the area's working copy from them.
    void resetColors(ColorGroup group);

    // The working copy of a font row, assigned to the display font on OK. A font without a
    // name or with a size outside 1..200 is refused.
    const DisplayFont& font(std::size_t row) const { return m_fonts.at(row); }
    bool setFont(std::size_t row, const DisplayFont& font);

    // "Andere Festlegung der Mittagspause": the plan's own noon values, on OK. Switching it on
    // fills the values from the plan's own ones, else from the first day's noon bounds.
    bool ownNoon() const { return m_ownNoon; }
    void setOwnNoon(bool on);
    // "frühestens ab Stunde" 1..23 and "bis spätestens ab Stunde" 1..24.
    std::int32_t noonFrom() const { return m_noonFrom; }
    std::int32_t noonTo() const { return m_noonTo; }
    void setNoonFrom(std::int32_t period) { m_noonFrom = std::clamp<std::int32_t>(period, 1, 23); }
    void setNoonTo(std::int32_t period) { m_noonTo = std::clamp<std::int32_t>(period, 1, 24); }

    // "Lange Nachmittage beachten" only enables the long-afternoon period: it is shown on when
    // that period lies inside the day.
    bool longAfternoonOn() const;
    // " Stundenbez.: " and the name of the long-afternoon period.
    std::string longAfternoonLabel() const;

    // The hidden page "Fachbezeichnungen anpassen" (`Fachanpassung`, taken on OK): row 1..15
    // the plan subject of each fixed entry, empty when the open plan has no subject of that
    // short name; the further entries as lines "external=plan".
    const std::string& subjectNameCell(std::size_t row) const { return m_subjectCells.at(row - 1); }
    void setSubjectNameCell(std::size_t row, std::string text);
    const std::vector<std::string>& subjectNameLines() const { return m_subjectLines; }
    void setSubjectNameLines(std::vector<std::string> lines) { m_subjectLines = std::move(lines); }

    // Whether the position bounds let the dialog close (OK and cancel alike).
    bool canClose() const;
    // Writes the OK values into the program settings, the colour groups and the fonts, rebuilds
    // the placement colour scale, and sets the plan's noon values and its per-day noon bounds.
    void apply() const;

private:
    tdaten2* m_plan;
    ProgramSettings m_draft;
    std::uint8_t m_defKlStaerke;
    std::uint8_t m_defRaumgr;
    SpinBounds m_longAfternoon;
    std::array<std::vector<Color>, 7> m_colors;
    std::array<DisplayFont, 10> m_fonts;
    std::array<std::string, FixedSubjectNamePairs> m_subjectCells;
    std::array<bool, FixedSubjectNamePairs> m_subjectCellEdited{};
    std::vector<std::string> m_subjectLines;
    bool m_ownNoon = false;
    std::int32_t m_noonFrom = 1;
    std::int32_t m_noonTo = 1;

    static std::size_t index(ColorGroup group) { return static_cast<std::size_t>(group); }
    void loadColors(ColorGroup group);
    void fillSubjectNamePage();
    void applySubjectNames() const;
};

} // namespace korva
