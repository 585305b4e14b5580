/*
 * Supplies the German texts around the WinLD comparison and saves its protocol.
 * WinLdComparisonHints answers for steps 1 to 3 and returns no lines for another step. The two
 * state functions turn the result of reading a file into text: the one for the export file reports
 * on data that has been read before the call, while the one for the identifier file does the
 * reading itself and so changes the tables it is given. The menu ties captions to the values of
 * WinLdComparisonList, and the protocol functions join finished lines and hand them to the atomic
 * file write.
 */
#include "exchange_admin/winld_comparison_logic.h"

#include "plandata/program_settings.h"

namespace korva::exchange {

std::vector<std::string> WinLdComparisonHints(int step)
{
    switch (step) {
    case 1:
        return {"Geben Sie den Namen der Exportdatei aus der WinLD an.",
                "Sollten Sie keine Exportdatei erstellt haben, so m\xFCssen Sie diesen Programmteil abbrechen.",
                "Wenn Sie bei der Daten\xFC" "bernahme aus der WinLD eine Vergleichsdatei zur \xDC" "bersetzung von "
                "Bezeichnern verwendet haben, geben Sie auch den Namen der Vergleichsdatei an."};
    case 2:
        return {"Mit einem Doppelklick auf die Korva-Spalte \xF6" "ffnet sich die Lehrer-/Klassen-/F\xE4" "cher-/Raum-Auswahl."};
    case 3:
        return {"W\xE4hlen Sie aus dem Men\xFC \"Anzeige\" die zu vergleichenden Daten."};
    default:
        return {};
    }
}

std::string WinLdExportFileState(const TWinLdDaten& d, const std::string& name, bool read)
{
    if (name.empty())
        return "Keine Exportdatei ausgew\xE4hlt";
    // Lesefehler is filled when the file could be read but holds no export line; it stays empty
    // when the file could not be read at all, and then the general sentence is used.
    if (!read)
        return d.Lesefehler.empty() ? name + " kann nicht gelesen werden." : d.Lesefehler;
    return name + " enth\xE4lt\r\n" + std::to_string(d.Klassen.count) + " Klassen, " + std::to_string(d.Lehrer.count) +
           " Lehrkr\xE4" "fte, " + std::to_string(d.Raeume.count) + " R\xE4ume, " + std::to_string(d.Faecher.count) +
           " F\xE4" "cher, " + std::to_string(d.Zeilen.count) + " Unterrichtseinheiten" + WinLdMessagesText(d);
}

// Not a pure query: a successful read replaces the entries of d.Bezeichner and looks up their plan
// numbers. An empty name returns an empty text and leaves the table alone.
std::string WinLdNameFileState(const tdaten2& plan, TWinLdDaten& d, const std::string& name)
{
    if (name.empty())
        return {};
    if (ReadWinLdNameMap(plan, d, PathFromSettingsText(name)))
        return name + " enth\xE4lt " + std::to_string(d.Bezeichner.count) + " Eintr\xE4ge";
    return name + " kann nicht gelesen werden";
}

const std::vector<WinLdListItem>& WinLdComparisonMenu()
{
    // Built once and kept for the whole run, so callers may hold on to the reference.
    static const std::vector<WinLdListItem> items = {
        {"WinLD-Klassen, die nicht in Korva vorkommen", WinLdComparisonList::WinLdClasses},
        {"WinLD-Lehrkr\xE4" "fte, die nicht in Korva vorkommen", WinLdComparisonList::WinLdTeachers},
        {"WinLD-F\xE4" "cher, die nicht in Korva vorkommen", WinLdComparisonList::WinLdSubjects},
        {"Korva-Klassen, die nicht in WinLD vorkommen", WinLdComparisonList::PlanClasses},
        {"Korva-Lehrkr\xE4" "fte, die nicht in WinLD vorkommen", WinLdComparisonList::PlanTeachers},
        {"Korva-F\xE4" "cher, die nicht in WinLD vorkommen", WinLdComparisonList::PlanSubjects},
        {"WinLD-Unterrichtseinheiten, die nicht in Korva vorkommen", WinLdComparisonList::WinLdUnits},
        {"Korva-Unterrichtseinheiten, die nicht in WinLD vorkommen", WinLdComparisonList::PlanUnits},
        {"Unterrichtseinheiten mit ge\xE4nderter Lehrkraft", WinLdComparisonList::ChangedTeachers},
        {"Unterrichtseinheiten mit ge\xE4nderter Stundenzahl", WinLdComparisonList::ChangedHours},
    };
    return items;
}

// The lines "A" and "B" give "A\r\nB\r\n"; an empty list still gives one line end.
std::string WinLdProtocolText(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text + "\r\n";
}

platform::FileResult SaveWinLdProtocol(const std::filesystem::path& file, const std::vector<std::string>& lines)
{
    return platform::writeFileAtomically(file, WinLdProtocolText(lines));
}

} // namespace korva::exchange
