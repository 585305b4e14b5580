// The absence-day statistics reader on any input, plain and scrambled: the file may be edited or
// damaged by hand, so it must keep the store within its tables and never crash or loop; what was
// read must be written and read back to the same text.
#include "substdata/absence_days.h"
#include "substdata/subst_context.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string readAndWrite(const std::string& input, bool scrambled)
{
    using namespace korva;
    // One store for all inputs: reading empties it first.
    static SubstContext ctx;
    static tfehltage store(ctx, 45363); // 12.3.2024
    store.ParseFileText(input, scrambled);
    if (store.teacherCount() > kMaxAbsenceTeachers || store.monthCount() > kMaxAbsenceMonths)
        __builtin_trap();
    for (std::size_t b = 1; b <= store.monthCount(); ++b)
        if (store.month(b).Zahl > kMaxAbsenceRecordsPerMonth)
            __builtin_trap();
    return store.BuildFileText(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    readAndWrite(input, true);
    const std::string written = readAndWrite(input, false);
    if (readAndWrite(written, false) != written)
        __builtin_trap();
    return 0;
}
