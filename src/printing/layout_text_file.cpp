/*
 * Renders a layout on a plan into text held in memory, then writes that text to the named file.
 * For an HTML page, the files it links are written as well. The recording canvas is handed to the
 * renderer but not read here; what reaches the disk is `out.text`.
 */
#include "printing/layout_text_file.h"

#include "plandata/program_settings.h"
#include "platform/files.h"
#include "printing/html_output.h"
#include "printing/page_renderer.h"
#include "printing/print_menu.h"
#include "printing/print_run.h"
#include "printing/recording_canvas.h"

namespace korva {

bool WriteLayoutTextFile(const tdaten2& plan, tdruckformat2& layout, const std::string& layoutName,
                         const std::filesystem::path& file, bool dayData, std::string& error)
{
    // Works on the caller's own layout, not on a copy.
    PrepareLayoutForTextOutput(layout);
    PrintRun run{plan};
    SetRunClockNow(run);
    run.layoutFileName = layoutName;
    run.switches.dayData = dayData;
    RecordingCanvas canvas;
    PageRenderer renderer(run, canvas, layout);
    const std::string shown = SettingsTextFromPath(file);
    HtmlOutput out;
    out.html = IsHtmlFileName(shown);
    bool finished = false;
    renderer.RenderFormatToHtml(out, true, finished);
    if (const platform::FileResult written = platform::writeFileAtomically(file, out.text); !written) {
        error = "Die Datei " + shown + " konnte nicht geschrieben werden: " + written.error;
        return false;
    }
    // What the page links goes beside it, unless the school has its own there.
    if (!out.html)
        return true;
    // The page is already on disk at this point, so a false from here leaves it there.
    if (const LinkedHtmlFiles linked = WriteHtmlFilesLinkedBy(out.text, file); !linked.ok()) {
        error = "Die Datei " + linked.failedName + " konnte nicht geschrieben werden: " + linked.error;
        return false;
    }
    return true;
}

} // namespace korva
