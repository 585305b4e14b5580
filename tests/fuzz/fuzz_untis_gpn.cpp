// The GPN file: one input is read as the whole file by every step of the import, lessons,
// wishes and supervision places included, with and without the pseudo-unit option (and the
// conversion of class groups with it).
#include "exchange_timetable/untis_import.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    // Converting class groups may show message boxes; they are all answered.
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static auto plan = std::make_unique<korva::tdaten2>();
    for (const bool pseudo : {false, true}) {
        UntisImport im;
        im.pseudoUnits = pseudo;
        im.fileSource = [&](const std::string&, std::string& out) {
            out = bytes;
            return true;
        };
        std::vector<std::string> protocol;
        (void)im.run(*plan, "plan.gpn", &protocol, kUntisFormatGpn, pseudo, pseudo);
    }
    return 0;
}
