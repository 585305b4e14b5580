// The backup importer on any input: a backup file may come from another machine or be damaged,
// and it must never crash, loop or write anywhere but the data folder it was given (the file
// names it writes are built from dates and plan digits, never taken from the file).
#include "substdata/export_backup.h"
#include "substdata/subst_context.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva;
    namespace fs = std::filesystem;
    // Every box is answered with OK: the question about a foreign data folder counts as No.
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    static const fs::path root = fs::temp_directory_path() / ("korva-fuzz-backup-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "daten", ec);
    const fs::path input = root / "sicherung.txt";
    if (FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SubstContext ctx;
    ctx.clock = [] { return 45363; };
    ctx.Arbeitsdatum = 45363;
    ctx.Programmordner = root;
    ctx.Optionen.vtpfad = root / "daten";
    ctx.Stundenplaene[0].Plan = std::make_unique<tdaten2>();
    const std::int32_t offset = size > 0 ? static_cast<std::int32_t>(data[0] % 3) * 182 : 0;
    const BackupImportResult r = ImportDataBackup(ctx, input, false, offset);
    // Only day files, the exam file and the statistics file land in the data folder.
    for (const auto& item : fs::directory_iterator(root / "daten", ec)) {
        const std::string name = item.path().filename().string();
        if (name != "pruefung.vt" && name != "mehr.vt" && !(name.size() == 12 && name.rfind("yv", 0) == 0))
            __builtin_trap();
    }
    if (r.imported.size() > size)
        __builtin_trap();
    fs::remove_all(root, ec);
    return 0;
}
