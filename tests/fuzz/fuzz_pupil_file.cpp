// Pupil files come from school-administration exports; no line may crash the reader or leave
// the pupil table inconsistent.
#include "planfile/pupil_file.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

// Writes the input to a file named after the process, reads it into a plan that outlives the call,
// and checks that the pupil count stays within its limit and each number up to it has a record.
// Because the plan is static, its data is freed before returning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    static auto plan = std::make_unique<korva::tdaten2>();
    static const std::string path = "/tmp/korva-fuzz-" + std::to_string(::getpid()) + "-pupils.txt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::vector<std::string> messages;
    // The checks below run whatever the outcome, so a refused file must leave the table consistent
    // too.
    korva::ReadPupilFile(*plan, path, &messages);
    if (plan->SchuelerZahl > korva::kMaxSchueler)
        __builtin_trap();
    for (std::size_t n = 1; n <= plan->SchuelerZahl; ++n)
        if (!plan->pupil(n))
            __builtin_trap();
    korva::FreePlanData(*plan);
    std::remove(path.c_str());
    return 0;
}
