// The conversion window's decisions.

#include "exchange_timetable/untis_conversion_logic.h"

#include "exchange_timetable/untis_import.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

namespace korva::exchange {

UntisFileChoice UntisFileChoiceOf(int item)
{
    switch (item) {
    case 0: return {kUntisFormatGpn, "UNTIS (*.GPN)", "GPN"};
    case 1: return {kUntisFormatXml, "UNTIS (*.XML)", "XML"};
    case 2: return {kUntisFormatXmlCsv, "UNTIS (*.XML)", "XML"};
    default: return {};
    }
}

std::vector<std::string> UntisProtocolView(const std::vector<std::string>& protocol)
{
    if (protocol.empty())
        return {"Keinen Fehler gefunden"};
    return protocol;
}

std::vector<std::string> UntisReadCounts(const tdaten2& plan, const std::string& fileName)
{
    return {SettingsTextFromPath(PathFromSettingsText(fileName).filename()) + " enth\xE4lt",
            std::to_string(plan.KlassenZahl) + " Klassen",
            std::to_string(plan.LehrerZahl) + " Lehrkr\xE4" "fte",
            std::to_string(plan.FaecherZahl) + " F\xE4" "cher",
            std::to_string(plan.RaeumeZahl) + " R\xE4ume",
            std::to_string(plan.EinheitenZahl) + " Unterrichtseinheiten"};
}

std::string UntisLinesFileText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

std::string UntisAdoptAdvice()
{
    return "Nach dem \xDC" "bernehmen der Daten sollten Sie folgende Schritte durchf\xFChren:\r\r\r"
           " - Rufen Sie den Men\xFCpunkt \"TEST/PLAN TESTEN\" auf\r\r"
           " - Speichern Sie die Datei unter einem neuen Namen ab.\r\r"
           " - Laden Sie die gespeicherte Datei wieder neu.\r\r"
           " - \xDC" "berpr\xFC" "fen Sie die Datei.";
}

bool AdoptUntisPlan(tdaten2& openPlan, tdaten2& converted)
{
    // CopyPlanData leaves the target as it was when memory runs out, so the open plan is never
    // emptied for a copy that did not come about.
    if (!CopyPlanData(converted, openPlan))
        return false;
    FreePlanData(converted);
    // The old undo steps name units the new plan does not have.
    ClearUndoRing();
    return true;
}

} // namespace korva::exchange
