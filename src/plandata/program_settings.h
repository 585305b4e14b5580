#pragma once
// The program settings every subsystem reads, with their start values. Each is kept under the
// key of its own name in the settings file (korva0.ini, vertret0.ini); a missing key gives the
// start value, so an empty or missing file gives a working program.

#include "plandata/program_state.h"
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace korva {

class tnewinifile;

// One entry of the subject-name translation table of the imports: an outside program's name
// and the plan's, each at most 7 characters.
struct SubjectNamePair {
    std::string external;
    std::string plan;
    bool operator==(const SubjectNamePair&) const = default;
};

inline constexpr int MaxSubjectNamePairs = 200;
inline constexpr int FixedSubjectNamePairs = 15;
inline constexpr int RecentFileCount = 10;
inline constexpr std::size_t kPupilFileNameLength = 250; // `Schuelerdatei`

// Grossklein, Def_KlStaerke and Def_Raumgr of section "Parameter" are members of the program
// state itself (program_state.h), where the plan operations read them; they are loaded and saved
// here too.
struct ProgramSettings {
    // Section "Parameter"
    bool BrowserIntern = false;
    std::uint8_t Backupmodus = 1;
    std::uint8_t Def_Koppl = 12;
    std::uint8_t Doppelstundenmodell = 0; // 0..2
    bool Showhint = true;
    bool ProblemeAnzeigen = false; // the plan window's box "Probleme"
    bool Zuoft = false;
    bool Stapelsofort = false;
    bool Testanpassung = true;
    bool PlusSonder = true;
    bool Taskbar = true;
    bool MitSchuelerzahl = true;
    bool AuswahlReset = true;
    bool LB_nachmittag = true;
    bool FGBew = false;
    std::uint8_t Zusatzfarben = 0;
    bool Raumauswahl_kurz = false;
    bool Schuelerkoll = false;
    std::uint16_t Ladetests = 1;
    std::int32_t Lagegrenze1 = 50;
    std::int32_t Lagegrenze2 = 100;
    std::int32_t Lagegrenze3 = 150;
    std::int32_t Raumlagegrenze = 250;
    bool Doppelklassenhinweis = true;
    std::uint16_t WissJgst = 10;
    bool DringendAnzeige = true;
    std::uint16_t DringendZahl = 8;
    std::uint16_t LangerNachmittag = 11;
    std::uint16_t LangerNachmittagWS = 3;
    std::uint16_t LangerNachmittagKonz = 1;
    bool AlteLPlanbewertung = false;
    bool Autosave = false;
    std::int32_t Autosavezeit = 0;
    bool Hintergrund = true;
    bool Crypt = true;
    bool CryptS = true;
    std::uint16_t LWuenscheLaden0 = 255;
    std::uint16_t LWuenschePruefen0 = 255;
    bool Raumtausch = true;
    bool schuelerabspeichern = true;
    bool ZweifachErlaubt = false; // read only
    std::uint16_t Kopplungsbezeichner = 1;

    // Section "Aufsichten" (written by the supervision window)
    bool Gemeinsam = false;

    // Section "Verschieben": the move-chain search
    bool Startsperren = true;
    std::uint8_t lgew = 5; // key "_lgew"
    std::uint8_t vgew = 5; // "_vgew"
    std::uint8_t zgew = 5; // "_zgew"
    std::uint8_t sgew = 5; // "_sgew"
    std::int32_t laend = 30;  // "_laend"
    std::int32_t lbewgr = 80; // "_lbewgr"
    std::uint8_t vbew = 3;    // "_vbew", without its sign
    bool startfreil = true;
    bool startfreik = false;
    bool keinenachbartage = false;
    std::uint8_t Stufen = 16; // "_Stufen"
    bool nurvormittag = false;
    bool doppelverlegen = false;
    bool zweierlaubt = false;
    std::int32_t Suchzeit = 5000; // milliseconds, 1000..30000
    bool QualDarst = true;
    bool Qualifarbig = false;
    bool VerschPfeile = true;

    // Section "Vertauschungen": the swap-chain search
    std::uint8_t Schritte = 5;
    std::int32_t LBmax = -10;
    std::uint8_t vbmax = 3;
    std::uint8_t lueckaend = 1;
    std::int32_t lbgrenze = 50;
    std::uint8_t sortierung = 0; // at most 1
    bool Pfeile = true;

    // Section "Verplanen"
    bool mitfachraum = true; // read only
    bool auchklzpruefen = false;
    std::uint8_t LRaumfix = 1;

    // Section "Pool"
    std::uint8_t ZweiTage = 5;      // key "2Tage"
    std::uint8_t ZweiTagestufe = 3; // key "2Tagestufe"
    bool mitvbew = true;
    bool mitlbew = true;
    bool Mittagstest = true;

    // Section "Anzeige"
    bool HabSoll2 = true;
    bool Pausenmark = true;
    bool Mittagmark = true;
    bool MitKopplMark = true;
    bool MitAufsicht = true;
    bool MitDragDrop = true;
    bool MitSperrungen = true;
    bool AllePfeile = false;
    bool MitLueckenmarkierung = false;
    bool Deputat = true;
    bool Durchschnitt = false;
    bool Pl_sort = false;
    bool LBew_anzeige = true;
    bool Kopplungsfarbe = true;
    bool Lehrerbemerung = true;
    std::int32_t kFarbmodus = 0;
    std::int32_t LFarbmodus = 0;
    std::int32_t rFarbmodus = 0;

    // Section "Dateien" (texts in Windows-1252)
    std::string aktplan; // the current plan file; default: the program folder's demo.bal
    std::array<std::string, RecentFileCount + 1> Datei; // recent files 1..10, 1 the most recent
    std::string Wunschdatei;
    std::string Backupordner;
    std::string Schuelerdatei; // at most 250 characters

    // Section "KLR_ein"
    std::int32_t KLR_einBreite = 600; // key "Breite"

    // Section "Bewtest": read at start, never written
    std::uint8_t faktor_v = 2;
    std::uint8_t faktor_l = 1;
    std::uint8_t faktor_d = 3;
    std::uint8_t bewdifffaktor = 2; // "_bewdifffaktor"
    std::uint8_t spaetfaktor = 1;   // "_spaetfaktor"
    std::uint8_t tgfwfaktor = 1;    // "_tgfwfaktor"
    std::uint8_t Diffbew_2t = 15;
    std::int32_t verdr_faktor = 1;
    std::int32_t dring_faktor = 3;
    std::int32_t bew_divisor = 3;
    std::int32_t Lbew_divisor = 3;
    std::int32_t bew_abst = 2;
    std::int32_t Fachfolge_faktor = 2;
    std::int32_t Tagefw_faktor = 2;
    std::int32_t Tagmuss_faktor = 6;
    std::int32_t Kompl_faktor = 1;
    std::int32_t Stunde6_faktor = 3;
    std::int32_t RP_Stunde6 = 10;
    std::int32_t RP_Stunde5 = 5;
    std::int32_t RP_Pflichtue = 15;
    std::int32_t RP_kp_verplant = 10;
    std::int32_t RP_doppel = 10;
    std::int32_t RP_bewdiff = 1;
    std::int32_t RP_vormbonus = 5;
    std::uint8_t divZWunsch = 5; // at least 1
    std::uint8_t FakZWunsch = 1;
    std::int32_t Konfl_std = 1;
    std::int32_t Konfl_tag = 1;
    std::int32_t Konfl_ue = 1;
    std::int32_t RP_Zeit_Pflicht1 = 500;
    std::int32_t RP_Zeit_Pflicht2 = 10;
    std::int32_t RP_LZahl = 10;

    // `Fachanpassung`, section "Faecher": the subject names of other programs and the plan's
    // names for them, entries 1..FachanpassungZahl; 1..15 are fixed.
    std::array<SubjectNamePair, MaxSubjectNamePairs + 1> Fachanpassung;
    int FachanpassungZahl = FixedSubjectNamePairs;

    ProgramSettings();
    bool operator==(const ProgramSettings&) const = default;
};

// Start texts of the HTML export.
struct HtmlExportStart {
    std::string Head;
    std::string DocType;
    std::string BodyStart;
};

// Once, when the main window is created, right after the main settings file was opened:
// formats, start values, colours and parameters, the plan file named on the command line
// (Windows-1252; empty when none), the main window's working area and the display fonts.
void InitProgramSettings(const tnewinifile& ini, const std::string& firstArgument, std::int32_t screenWidth);

void LoadParameterSettings(const tnewinifile& ini);
void SaveParameterSettings(tnewinifile& ini);

// A settings text (Windows-1252) as a path, and back.
std::filesystem::path PathFromSettingsText(const std::string& text);
std::string SettingsTextFromPath(const std::filesystem::path& path);

} // namespace korva
