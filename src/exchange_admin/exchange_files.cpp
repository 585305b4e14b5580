/*
 * Finds a file by name when only the case of its ASCII letters may differ. The exact path is tried
 * first; when it is no regular file, the folder is scanned once for names that match apart from
 * case. When nothing matches, the exact path comes back, so the result may name a file that does
 * not exist.
 */
#include "exchange_admin/exchange_files.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace korva::exchange {

namespace {

// Only ASCII letters are folded: the names of exchange files are ASCII, and a byte of a
// multi-byte character must never match another one.
bool sameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return fold(x) == fold(y);
           });
}

} // namespace

std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    const std::filesystem::path exact = folder.empty() ? name : folder / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(exact, ec))
        return exact;
    const std::string wanted = name.filename().string();
    std::string best;
    for (auto it = std::filesystem::directory_iterator(folder.empty() ? std::filesystem::path(".") : folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::string candidate = it->path().filename().string();
        // Directory order is not fixed, so the smallest name by byte value wins: of "STDPLAN.TXT"
        // and "stdplan.txt" the first is taken.
        if (sameNameIgnoringCase(candidate, wanted) && (best.empty() || candidate < best))
            best = candidate;
    }
    if (best.empty())
        return exact;
    return folder.empty() ? std::filesystem::path(best) : folder / best;
}

} // namespace korva::exchange
