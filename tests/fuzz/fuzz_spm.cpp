// The SPM folder: one input stands for every file of the folder at once, so each reader, the
// merging, the couplings, the timetable placing and the resolving of its clashes see it.
#include "exchange_timetable/spm_import.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    // The checks after the import may show message boxes; they are all answered.
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static auto plan = std::make_unique<korva::tdaten2>();
    std::map<std::string, std::string> files;
    for (const char* name : {"Zeit.spm", "Fach.spm", "FSOpt.spm", "Raum.spm", "Klasse.spm", "Klassenb.spm", "Lehrer.spm",
                             "Hohl1.spm", "Unter.spm", "Gleich.spm", "Zuord999.spm"})
        files[name] = bytes;
    for (const bool utf8 : {false, true}) {
        SpmImport im(*plan);
        im.memoryFiles = files;
        im.utf8 = utf8;
        std::vector<std::string> memo;
        im.run(memo);
        (void)im.reportProblems();
    }
    return 0;
}
