// Settings and layout files come from shared folders and mail; none may crash the reader.
#include "plandata/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The process id keeps fuzzers running side by side from overwriting each other's files.
std::string scratchPath(const char* name)
{
    return "/tmp/korva-fuzz-" + std::to_string(::getpid()) + "-" + name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchPath("in.ini");
    const std::string out = scratchPath("out.ini");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        korva::tnewinifile ini(path);
        std::vector<std::string> sections;
        ini.ReadSections(sections);
        for (const std::string& s : sections) {
            std::vector<std::string> keys;
            ini.ReadSection(s, keys);
            for (const std::string& k : keys)
                (void)ini.ReadInteger(s, k, 0);
            ini.ReadSectionValues(s, keys);
        }
        const std::string section = sections.empty() ? "Neu" : sections.front();
        // The remainder caps the value at 63 raw bytes, line breaks included: an input of 130
        // bytes writes its first 2.
        ini.WriteString(section, "Fuzz", std::string(reinterpret_cast<const char*>(data), size % 64));
        ini.DeleteKey(section, "Fuzz");
        // With a single section, this erases the one just edited.
        if (!sections.empty())
            ini.EraseSection(sections.back());
        if (ini.SaveToFile(out)) {
            korva::tnewinifile again(out);
            // The saved file must load to the same lines, unless the first load had already
            // recorded an error.
            if (again.lines() != ini.lines() && ini.loadError().empty())
                __builtin_trap();
        }
        // Empty names come after the comparison, so whatever they change cannot affect it; these
        // calls only have to return.
        ini.DeleteKey("", "");
        ini.EraseSection("");
    }
    std::remove(path.c_str());
    std::remove(out.c_str());
    return 0;
}
