// The plan file reader on any input: it must never crash, loop or write out of bounds, and
// what it read must be writable and readable again.
#include "planfile/plan_text_format.h"
#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"

#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The repairs after reading may show message boxes; they are all answered.
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    static auto plan = std::make_unique<korva::tdaten2>();
    // Every input gets the header, so that its lines are read.
    std::string text = korva::PlanFileHeaderLine() + "\r\n";
    text.append(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> messages;
    if (!korva::ReadPlanText(*plan, text, &messages))
        __builtin_trap();
    const korva::PlanFileSettings settings{false, false, true, 5};
    const std::string written = korva::BuildPlanText(*plan, settings);
    if (!korva::ReadPlanText(*plan, written, nullptr))
        __builtin_trap();
    return 0;
}
