/*
 * Brings prepared text files into the plan and derives some teaching-load figures from it. Each
 * loader reads its file whole and hands the text to a separate function that does the parsing,
 * returning a German message if the read fails and nothing on success. The parsers match short
 * names to plan numbers, where 0 means not found, and skip what they cannot match instead of
 * stopping. Class roles go into a ClassRoleSets owned by the caller, not into the plan.
 */
#include "distribution/load_aux_files.h"

#include "basedata/qualifications.h"
#include "distribution/distribution_services.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "platform/text_lines.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace korva {

namespace {

// Prepared files are small; anything bigger is not one of them.
constexpr std::uintmax_t kMaxAuxFileBytes = 4u * 1024u * 1024u;

// The whole text as a decimal number; 0 when it is not one.
long toNumber(std::string_view text)
{
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Partly numeric text such as "3a", a leading blank or an overflow gives 0, so a caller cannot
    // tell these from a real 0. Negative numbers come through as they are.
    if (ec != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

} // namespace

// The class number is the index itself, so entry 0 belongs to no class. Null means the sets do not
// reach that class. The pointer leads into byClass and may become invalid when ApplyClassInfoText
// enlarges it.
const TAuswahlMenge* ClassRoleSets::set(std::size_t klasse, ClassRole role) const
{
    if (klasse >= byClass.size())
        return nullptr;
    return &byClass[klasse][static_cast<std::size_t>(role)];
}

// A line "Ab,M,D" offers subjects M and D to teacher Ab. The result counts the additions that
// AddTeacherQualification confirmed, not the names read.
std::size_t AddQualificationsFromText(tdaten2& plan, const std::string& text)
{
    std::size_t named = 0;
    for (std::string_view line : platform::splitLines(text, platform::LineEnds::Lf)) {
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos || comma == 0)
            continue;
        const std::size_t teacher = FindEntityByShortName(plan, EntityKind::Teachers, line.substr(0, comma));
        if (teacher == 0)
            continue;
        std::string_view rest = line.substr(comma + 1);
        // The last subject needs no comma after it, and an empty piece is passed over, so
        // "Ab,M,,D" still reaches D.
        while (!rest.empty()) {
            const std::size_t next = rest.find(',');
            const std::string_view piece = rest.substr(0, next);
            if (!piece.empty()) {
                const std::size_t subject = FindEntityByShortName(plan, EntityKind::Subjects, piece);
                if (subject != 0 && AddTeacherQualification(plan, teacher, subject))
                    ++named;
            }
            if (next == std::string_view::npos)
                break;
            rest.remove_prefix(next + 1);
        }
    }
    return named;
}

// The text comes in blocks of four lines: a head "class,type", then one line of teacher names for
// each of three roles. With a head at index 0 the roles are at 1 to 3 and the next head is
// expected at 4.
void ApplyClassInfoText(tdaten2& plan, const std::string& text, ClassRoleSets& roles,
                        std::vector<std::string>* notes)
{
    const std::vector<std::string_view> lines = platform::splitLines(text, platform::LineEnds::Lf);
    // One entry more than there are classes, because class numbers start at 1. The vector only
    // grows, so entries from an earlier call stay until their class is read again.
    if (roles.byClass.size() < plan.KlassenZahl + 1u)
        roles.byClass.resize(plan.KlassenZahl + 1u);
    // A block cut short by the end of the file has empty role lines.
    auto lineAt = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string_view{}; };
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string_view head = lines[i];
        const std::size_t comma = head.find(',');
        // A line that cannot be a head moves the scan by one line only, so blank lines between
        // blocks do no harm.
        if (comma == std::string_view::npos || comma == 0) {
            ++i;
            continue;
        }
        const std::size_t klasse = FindEntityByShortName(plan, EntityKind::Classes, head.substr(0, comma));
        if (klasse == 0) {
            // The role lines of an unknown class are skipped with it; otherwise their names would
            // be tried as heads.
            i += 4;
            continue;
        }
        // The number indexes the school-type table later on: only 0 or a type the plan has.
        const long type = toNumber(head.substr(comma + 1));
        // A type outside the range leaves the class's school type alone, with a note if the caller
        // wants notes, and the role lines are still read. Malformed text arrives as 0 and
        // therefore passes as "no type".
        if (type >= 0 && type <= static_cast<long>(plan.SchultypenZahl))
            plan.schoolClass(klasse)->Schultyp = static_cast<std::uint8_t>(type);
        else if (notes)
            notes->push_back("Zeile " + std::to_string(i + 1) + ": Den Schultyp " + std::to_string(type) +
                             " gibt es nicht; der Schultyp der Klasse " + std::string(head.substr(0, comma)) +
                             " bleibt unver\xE4ndert.");
        for (std::size_t r = 0; r < 3; ++r) {
            TAuswahlMenge& set = roles.byClass[klasse][r];
            // The new names replace the old ones. A role line that is empty or lies past the end
            // of the text leaves the set empty.
            ClearSet(set);
            std::string_view rest = lineAt(i + 1 + r);
            // A name counts only with a comma after it; an empty name ends the line.
            for (std::size_t next = rest.find(','); next != std::string_view::npos && next > 0; next = rest.find(',')) {
                const std::size_t teacher = FindEntityByShortName(plan, EntityKind::Teachers, rest.substr(0, next));
                // Unknown teachers are left out, and the names after them still count.
                if (teacher != 0)
                    IncludeSetMember(teacher, set);
                rest.remove_prefix(next + 1);
            }
        }
        i += 4;
    }
}

std::optional<std::string> LoadQualificationAuxFile(tdaten2& plan, const std::filesystem::path& file)
{
    const std::optional<std::string> text = platform::readWholeFile(file, kMaxAuxFileBytes);
    // The literal is split after \xE4 because the "c" that follows would count as a hex digit.
    if (!text)
        return std::string("Die F\xE4" "cherdatei wurde nicht geladen");
    AddQualificationsFromText(plan, *text);
    return std::nullopt;
}

std::optional<std::string> LoadSubjectColourAuxFile(tdaten2& plan, const std::filesystem::path& file)
{
    const std::optional<std::string> text = platform::readWholeFile(file, kMaxAuxFileBytes);
    if (!text)
        return std::string("Die F\xE4" "cherdatei wurde nicht geladen");
    ApplySubjectColourFile(plan, *text);
    return std::nullopt;
}

std::optional<std::string> LoadClassInfoAuxFile(tdaten2& plan, const std::filesystem::path& file,
                                                ClassRoleSets& roles, std::vector<std::string>* notes)
{
    const std::optional<std::string> text = platform::readWholeFile(file, kMaxAuxFileBytes);
    if (!text)
        return std::string("Die Klasseninfodatei wurde nicht geladen");
    // Not reached when the read fails, so the plan, the roles and the notes then stay unchanged.
    ApplyClassInfoText(plan, *text, roles, notes);
    return std::nullopt;
}

void TakePlacedHoursAsTargets(tdaten2& plan)
{
    // The recount comes first, because the loop copies VerplanteStunden as it stands and would
    // otherwise fix outdated hours as targets. The earlier SollStunden of each teacher is lost.
    RecountAllHours(plan);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t))
            l->SollStunden = l->VerplanteStunden;
}

std::vector<std::string> SubjectStatisticsLines(const tdaten2& plan)
{
    // Must run before the loop, which reads its figures from the shared OffeneFachStatistik table
    // rather than from a return value.
    BuildOpenSubjectStatistics(plan);
    std::vector<std::string> lines;
    // The index is held below the table's size as well as within the plan's subjects, so subjects
    // past the table's end get no line.
    for (std::size_t f = 1; f <= plan.FaecherZahl && f < distributionServices().OffeneFachStatistik.size(); ++f) {
        std::string name = plan.subject(f)->Kuerzel.str();
        // Short names are padded to four characters to align the figures: "M" with 2, 8 and 3
        // gives "M    E=2 S=8 L=3". Longer names are kept whole.
        if (name.size() < 4)
            name.append(4 - name.size(), ' ');
        const TOffeneFachStatistik& s = distributionServices().OffeneFachStatistik[f];
        lines.push_back(name + " E=" + std::to_string(s.OffeneZahl) + " S=" + std::to_string(s.OffeneStunden) +
                        " L=" + std::to_string(s.LehrerZahl));
    }
    return lines;
}

} // namespace korva
