/*
 * Maps window class names to pages of the manual through one constant table. A lookup walks the
 * table from the top and falls back to the contents page, so the caller gets a page name for an
 * unknown class too. The table has static storage, which keeps the returned span and the views in
 * it valid for the whole run.
 */
#include "plannerui/help_topics.h"

#include <array>

namespace korva {

namespace {

// The array takes its length from the initialisers, so a new line needs no count to be adjusted.
// Names are written in full with their namespace, and the windows under korva::exchange need that
// part as well. Several classes may share a page, as Tdvor and Tprint do, but a class should
// appear once: a second line for it would never be reached by the lookup.
constexpr std::array kTopics = {
    HelpTopic{"korva::TForm1", "k_hauptfenster.html"},
    HelpTopic{"korva::Thintergrund", "k_hauptfenster.html"},
    HelpTopic{"korva::THauptplan", "k_hauptdialog_aufbau.html"},
    HelpTopic{"korva::TEinzelplan", "k_einzelplan.html"},
    HelpTopic{"korva::TKlasseninfoform", "k_verplanungsinfo.html"},
    HelpTopic{"korva::TPlanTabForm", "k_plantabelle.html"},
    HelpTopic{"korva::TSammelplan", "k_sammelplan0.html"},
    HelpTopic{"korva::TSammelplanPopup", "k_sammelplan_bearbeiten.html"},
    HelpTopic{"korva::TWriterPanel", "k_planeditor.html"},
    HelpTopic{"korva::TKLR_ein", "k_fenster.html"},
    HelpTopic{"korva::TsetzparaForm", "k_testdialog.html"},
    HelpTopic{"korva::TUndoDlg", "k_rueckgaengig.html"},
    HelpTopic{"korva::TEinstellungenForm", "k_einstellungen.html"},
    HelpTopic{"korva::TSchuldaten", "k_schuldaten.html"},
    HelpTopic{"korva::Tvorschlagform2", "k_verlegungsketten_anzeige.html"},
    HelpTopic{"korva::TVerschForm2", "k_verlegungsketten.html"},
    HelpTopic{"korva::TInfoForm", "k_infofenster.html"},
    HelpTopic{"korva::TStapelform", "k_stapel.html"},
    HelpTopic{"korva::TGrundform", "k_grunddaten.html"},
    HelpTopic{"korva::TVBeding_form", "k_uvt_bedingungen.html"},
    HelpTopic{"korva::TVParameter", "k_uvt_karteikarte.html"},
    HelpTopic{"korva::TDepuform", "k_uvt_neue_einheit.html"},
    HelpTopic{"korva::TUebearbeitenForm", "k_uvt_teilung.html"},
    HelpTopic{"korva::Tuesammelform", "k_uvt_sammelaenderung.html"},
    HelpTopic{"korva::TUEZusammenfassenform", "k_uvt_zusammenfassen.html"},
    HelpTopic{"korva::TSchuelerform", "k_schuelerdaten.html"},
    HelpTopic{"korva::TVSplitForm", "k_kopplungsassistent.html"},
    HelpTopic{"korva::Tzeitwunsch", "k_zeitwunsch.html"},
    HelpTopic{"korva::TZFilterform", "k_zeitvorgaben.html"},
    HelpTopic{"korva::TUeFilterForm", "k_einheitenfilter.html"},
    HelpTopic{"korva::TErsatzForm", "k_uvt_ersatzlehrer.html"},
    HelpTopic{"korva::TTestform", "k_plantests.html"},
    HelpTopic{"korva::TStatistikform", "k_statistik.html"},
    HelpTopic{"korva::TProtokollform", "k_kopplungsketten.html"},
    HelpTopic{"korva::TLKoppform", "k_lehrer_in_kopplungen.html"},
    HelpTopic{"korva::TUvAnalyse", "k_analyse_uvt.html"},
    HelpTopic{"korva::TDeputatform", "k_deputat.html"},
    HelpTopic{"korva::Tupz_form", "k_deputat_verteilung.html"},
    HelpTopic{"korva::TLBemerkform", "k_deputat_verteilung.html"},
    HelpTopic{"korva::Traum1form", "k_raumvergabe_manuell.html"},
    HelpTopic{"korva::Traumdlgform", "k_raumvergabe_manuell.html"},
    HelpTopic{"korva::TRaumAuto", "k_raumvergabe_automatik.html"},
    HelpTopic{"korva::TKonferenzform", "k_klassenkonferenzen.html"},
    HelpTopic{"korva::TAufform", "k_aufsichten.html"},
    HelpTopic{"korva::Tauflform", "k_aufsichten_gitter.html"},
    HelpTopic{"korva::Tlaufform", "k_aufsichten_lehrerliste.html"},
    HelpTopic{"korva::Tdvor", "k_druckvorschau.html"},
    HelpTopic{"korva::Tprint", "k_druckvorschau.html"},
    HelpTopic{"korva::exchange::Tasvles", "k_import_asv.html"},
    HelpTopic{"korva::exchange::Tsdzahlenform", "k_fteilung.html"},
    HelpTopic{"korva::exchange::TgpUntisform", "k_import_untis.html"},
    HelpTopic{"korva::exchange::Tspmform", "k_import_spm.html"},
    HelpTopic{"korva::exchange::TKDKursForm", "k_kursuebersicht.html"},
    HelpTopic{"korva::exchange::Tbayldat", "k_winld_import.html"},
    HelpTopic{"korva::exchange::TLD_Verg", "k_winld_vergleich.html"},
    HelpTopic{"korva::exchange::TLD_Export", "k_winld_export.html"},
    HelpTopic{"korva::exchange::Tldupzform", "k_upz_import.html"},
    HelpTopic{"korva::TAutomatik", "k_pool_automatik.html"},
    HelpTopic{"korva::TVglForm", "k_pool_automatik.html"},
    HelpTopic{"korva::Tseite", "k_drucken.html"},
    HelpTopic{"korva::Teingtext", "k_drucken.html"},
    HelpTopic{"korva::Tdmenu", "k_druckmenu.html"},
    HelpTopic{"korva::Tdedit", "k_druckformatdetails_fenster.html"},
    HelpTopic{"korva::Tdassi", "k_druckformatassistent_ueberblick.html"},
    HelpTopic{"korva::TEPost", "k_mail.html"},
    HelpTopic{"korva::TKLTeilen", "k_klassenteilung.html"},
    HelpTopic{"korva::Tkzusammen", "k_klassenzusammenlegung.html"},
    HelpTopic{"korva::TGdLoesch", "k_grunddaten_loeschen.html"},
    HelpTopic{"korva::TAno_form", "k_anonymisieren.html"},
    HelpTopic{"korva::Tlgruppenform", "k_gruppen.html"},
};

} // namespace

// Hands out a view of the table itself, not a copy. The entries are constant and can be read at
// any time without regard to ownership.
std::span<const HelpTopic> HelpTopics()
{
    return kTopics;
}

// The comparison is exact, including case and namespace. "korva::TUndoDlg" gives
// "k_rueckgaengig.html", while "TUndoDlg" alone matches no line and gives the contents page.
std::string_view HelpTopicOfWindow(std::string_view windowClass)
{
    // A linear search is enough for a table of this size and leaves its order free, so lines can
    // be grouped by topic instead of being sorted by name.
    for (const HelpTopic& topic : kTopics)
        if (topic.windowClass == windowClass)
            return topic.page;
    // Also reached with an empty class name, since no line of the table has one. Callers therefore
    // can't tell a missing entry from the contents page by an empty result.
    return kContentsPage;
}

} // namespace korva
