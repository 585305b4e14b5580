#pragma once
// The colours and display fonts all windows of both programs draw with, kept in the sections
// "Farben" and "Fonts" of the settings file.

#include "plandata/program_state.h"
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace korva {

class tnewinifile;

// 0x00BBGGRR, or a system colour 0xFF0000nn.
using Color = std::uint32_t;

namespace colors {
constexpr Color Black = 0x000000;
constexpr Color Maroon = 0x000080;
constexpr Color Green = 0x008000;
constexpr Color Olive = 0x008080;
constexpr Color Navy = 0x800000;
constexpr Color Purple = 0x800080;
constexpr Color Teal = 0x808000;
constexpr Color Grey = 0x808080;
constexpr Color Silver = 0xC0C0C0;
constexpr Color Red = 0x0000FF;
constexpr Color Lime = 0x00FF00;
constexpr Color Yellow = 0x00FFFF;
constexpr Color Blue = 0xFF0000;
constexpr Color Fuchsia = 0xFF00FF;
constexpr Color Aqua = 0xFFFF00;
constexpr Color White = 0xFFFFFF;
constexpr Color MoneyGreen = 0xC0DCC0;
constexpr Color WindowBackground = 0xFF000005;
constexpr Color WindowText = 0xFF000008;
constexpr Color ButtonFace = 0xFF00000F;
} // namespace colors

struct DisplayColors {
    // Plan colours
    // (pcKopplung, which new couplings take, is a member of the program state itself.)
    Color pcText, pcBackV, pcBackM, pcBackN, pcRandSchrift, pcRand, pcMarkRahmen, pcAktV, pcLinien, pcLuecken, pcFix, pcPseudo, pcAufsicht, pcAufback, pcEingabeAktiv, pcVPanelBack,
        pcVPanelBack2, pcVPanelText, pcSetzMoegl, pcTauschMoegl, pcaktiverplan, pcPlTabMark, pcPlTabZeile1,
        pcPlTabAktuell, pcPlBetreut, pcLTausch, pcfraum1, pcfraum2;
    // Move view colours
    Color vcForm, vcFormText, vcStart, vcZiel, vcPfeil, vcText, vcBack, vcRaum, vcStufe, vcDoppel;
    // Selection window colours
    Color vgcFenster, vgcGewaehlt, vgcexaktgesetzt, vgczuviel, vgczuwenig, vgcmarkiert;
    // Overview window colours
    Color ubcPool, ubcNichtPool, ubcVerplantbc, ubcverplanttc, ubcVorschlag;
    // Lesson quality colours
    Color wc0, wc1, wc2, wc3, wc4, wc5;
    // Pool colours
    Color PoolUe, PoolMgl, PoolMglNr, PoolAktuell, PoolZwang;
    // Room window colours
    Color RaumAlle, RaumOffen, RaumEinzel, RaumFremd, aktRaum;

    // Colours of placement possibilities by the teacher-plan change score 20..29 (index =
    // score - 20, 5 = no change); derived from pcSetzMoegl, not stored.
    std::array<Color, 10> PlacementScale;
};

// One colour of a group as the settings dialog edits it. An empty key is not stored; an empty
// reset value is left as it is by the group's reset.
struct ColorEntry {
    const char* key;        // as read
    const char* writtenKey; // as written (keys ignore case)
    const char* caption;    // Windows-1252
    Color load;
    std::optional<Color> reset;
    Color* target;
};

enum class ColorGroup { Plan, MoveView, SelectionWindow, Overview, LessonQuality, Pool, RoomWindow };
// The group's colours in their order.
std::span<const ColorEntry> ColorGroupEntries(ColorGroup group);
// The group's caption, e.g. "Verschieben".
const char* ColorGroupCaption(ColorGroup group);

// Every keyed colour from "Farben" with its load default, then the placement scale.
void LoadColorSettings(const tnewinifile& ini);
void SaveColorSettings(tnewinifile& ini);

void ResetPlanColors(); // also rebuilds the placement scale
void ResetSwapViewColors();
void ResetComparisonColors();
void ResetUnitListColors();
void ResetWishColors();
void ResetPoolColors();
void ResetRoomColors();

void BuildPlacementColorScale();

// Display fonts: family name (Windows-1252) and size in points.
struct DisplayFont {
    std::string name;
    std::int32_t size = 0;
};

struct DisplayFonts {
    DisplayFont plF;           // "Hauptpläne"
    DisplayFont EplF;          // "Einzelpläne"
    DisplayFont mplF;          // "Miniplan"
    DisplayFont StatBoxF;      // "Hauptdialog: linke Auswahlliste"
    DisplayFont DynamBoxF;     // "Hauptdialog: rechte Auswahlliste"
    DisplayFont AuswahlF;      // "Auswahlfenster"
    DisplayFont aufF;          // "Aufsichten"
    DisplayFont grundF;        // "Grunddatenlisten"
    DisplayFont ueberF;        // "Überblick/Verschieben"
    DisplayFont pltab;         // "Plantabellen"
    DisplayFont freitextF;     // free text of the substitution planner
    DisplayFont beschriftungF; // labels
    DisplayFont spare;
};

// The fonts as created at start, before the settings are read.
void CreateDisplayFonts();
void FreeDisplayFonts();
// The ten keyed fonts of the timetable planner from "Fonts".
void LoadFontSettings(const tnewinifile& ini);
void SaveFontSettings(tnewinifile& ini);

// The substitution planner's own colours in "Farben".
struct SubstitutionColors {
    Color Edittext, Edittext2, Editback, Editbackd, Kopplungsfenster, Markiert, Markiert2, Plantext, Planback,
        PlanLinien, PlanRand, PlanBetr, Planaktiv, Aufsichttext, Aufsichtback, Ausfall, Vertretung, Ansttext,
        Anstback, Inklasse, Statt, Raumaenderung, Abi, PAKursleiter, PAFachlehrer;
};

// A text colour equal to its background is replaced by its inverse, so text never vanishes.
void LoadSubstitutionColorSettings(const tnewinifile& ini);
void SaveSubstitutionColorSettings(tnewinifile& ini);
// The substitution planner's eight fonts: plF, EplF, mplF, aufF, grundF, freitextF,
// beschriftungF and AuswahlF.
void LoadSubstitutionFontSettings(const tnewinifile& ini);
void SaveSubstitutionFontSettings(tnewinifile& ini);

} // namespace korva
