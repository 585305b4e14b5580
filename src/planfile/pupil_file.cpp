/*
 * Turns lines of text into pupil records of the plan and keeps the pupil numbers dense.
 * ReadPupilFile sends each line to one of two parsers, ParsePupilLine for "#S0" records and
 * ReadPupilPlanLine for D lines, and closes the number gaps once the last line is read. Two
 * commands stand on top of it: ReloadPupilFile frees the present pupils first, while
 * LoadChosenPupilFile adds to them and remembers the file name. Both return the count and the
 * collected messages as one text.
 */
#include "planfile/pupil_file.h"

#include "planfile/plan_text_fields.h"
#include "planfile/plan_text_reader.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/basic_helpers.h"
#include "plandata/plain_message.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/scrambler.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"

#include "platform/files.h"
#include "platform/text_lines.h"

#include <algorithm>

namespace korva {
namespace {

constexpr int kCourseClass = 14; // "KN"
constexpr int kCourseSex = 2;    // "GS"

// The limit counts bytes, which are characters in Windows-1252. A shorter text comes back whole,
// so callers need no length test.
std::string_view cutPupilField(std::string_view text, std::size_t length) { return text.substr(0, length); }

// The fields of a ";"-separated line, quotes removed, as `GetSemicolonField` gives them.
std::vector<std::string> splitSemicolonFields(std::string_view line)
{
    // Empty fields keep their place: "a;;b" gives three fields, and an empty line gives one empty
    // field. Quotes are merely removed and do not protect a separator, so a semicolon between
    // quotes still splits the field.
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(';', start);
        std::string field(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        field.erase(std::remove(field.begin(), field.end(), '"'), field.end());
        fields.push_back(std::move(field));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return fields;
}

} // namespace

void ParsePupilLine(std::string_view line, TSchueler& pupil)
{
    const std::vector<std::string> fields = splitSemicolonFields(line);
    // Field numbers count from 1 as in the file layout. A number past the end gives an empty text,
    // so a short line leaves the names empty instead of reading beyond the vector.
    auto field = [&](std::size_t n) -> std::string_view {
        return n >= 1 && n <= fields.size() ? std::string_view(fields[n - 1]) : std::string_view{};
    };
    pupil.Name = std::string(field(3));
    pupil.Vorname = std::string(field(4));
    for (std::size_t n = 5; n <= fields.size() && !fields[n - 1].empty(); ++n) {
        const std::string_view item = fields[n - 1];
        // An item has a two-character code, a slash and the value, as in "KN/K12". "KN/" still
        // passes with an empty value; an item of another shape is skipped and the loop goes on.
        if (item.size() < 3 || item[2] != '/')
            continue;
        const int index = LookupPupilCourseCode(item.substr(0, 2));
        // The range test keeps the index inside the course entries 2..14 before it is used on
        // Kurse.
        if (index < 2 || index > kCourseClass)
            continue;
        const std::string_view value = item.substr(3);
        pupil.Kurse[static_cast<std::size_t>(index)] = cutPupilField(value, 12);
        if (index == kCourseClass) {
            // The class keeps 5 characters, but the year level is compared with the uncut value. A
            // class other than K12 or K13 leaves Jahrgang as it was.
            pupil.Klasse = cutPupilField(value, 5);
            if (value == "K12")
                pupil.Jahrgang = 12;
            else if (value == "K13")
                pupil.Jahrgang = 13;
        } else if (index == kCourseSex) {
            // Upper or lower case M gives 1; whatever else stands there, even an empty value,
            // gives 2.
            pupil.Geschlecht = UpperCaseGerman(value) == "M" ? 1 : 2;
        }
    }
}

// Field 1 carries the tag with the pupil number, field 2 the family name. The refusals come before
// the record is filled and counted, so a false result leaves SchuelerZahl unchanged.
bool ReadPupilPlanLine(tdaten2& plan, std::string_view line, bool unscramble)
{
    LineFields f;
    SplitLineFields(line, f);
    const std::string_view tag = f[1];
    // "D17" gives 17. A tag without digits or with another letter gives -1 and falls to the range
    // test below.
    const int n = tag.size() > 1 && tag[0] == 'D' ? ParseInteger(tag.substr(1), -1) : -1;
    if (n < 1 || n > static_cast<int>(kMaxSchueler))
        return false;
    const auto number = static_cast<std::size_t>(n);
    if (plan.Schueler[number] || TrimBlanks(f[2]).empty())
        return false;
    if (!NewPupil(plan, number))
        return false;
    ++plan.SchuelerZahl;
    TSchueler& pupil = *plan.Schueler[number];
    // Just the two names go through the unscrambler; class, year level, courses and subjects are
    // taken as they stand in the line.
    auto name = [&](std::string_view text) {
        return unscramble ? UnscrambleText(0, 1, text) : std::string(text);
    };
    pupil.Name = name(f[2]);
    pupil.Vorname = name(f[3]);
    pupil.Klasse = cutPupilField(f[4], 5);
    // The clamp comes before the cast to a byte, because 256 would otherwise wrap to 0.
    pupil.Jahrgang = static_cast<std::uint8_t>(std::clamp(ParseInteger(f[5], 0), 0, 255));
    // A line that ends before field 6 must not set the sex, since an empty text would count as
    // "not M" and give 2.
    if (f.count >= 6) {
        pupil.Kurse[2] = cutPupilField(f[6], 12);
        pupil.Geschlecht = UpperCaseGerman(f[6]) == "M" ? 1 : 2;
    }
    pupil.Kurse[3] = cutPupilField(f[7], 12);
    pupil.Kurse[4] = cutPupilField(f[8], 12);
    // Spreads a "|"-separated field over the course entries first..last. A blank item still uses
    // up its entry: "a||c" for 5..8 fills 5 and 7 and leaves 6 alone. Items beyond `last` are
    // dropped.
    auto courses = [&](int fieldNumber, std::size_t first, std::size_t last) {
        std::string_view text = f[fieldNumber];
        for (std::size_t i = first; i <= last && !text.empty(); ++i) {
            const std::size_t bar = text.find('|');
            const std::string_view item = text.substr(0, bar);
            text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
            if (!TrimBlanks(item).empty())
                pupil.Kurse[i] = cutPupilField(item, 12);
        }
    };
    courses(9, 5, 8);
    courses(10, 9, 11);
    courses(11, 12, 13);
    DecodeSelectionSet(plan, f[12], EntityKind::Subjects, pupil.Faecher);
    // "@" means every subject; otherwise member 0 (no subject) must not count as chosen.
    if (f[12] != "@")
        ExcludeSetMember(0, pupil.Faecher);
    return true;
}

void ClosePupilNumberGaps(tdaten2& plan)
{
    std::size_t highest = 0;
    std::size_t present = 0;
    for (std::size_t n = 1; n <= kMaxSchueler; ++n)
        if (plan.Schueler[n]) {
            highest = n;
            ++present;
        }
    // Equal numbers mean that 1..present are filled without a gap, which also holds for no pupils
    // at all. The pupil lists then need no change.
    if (highest == present) {
        plan.SchuelerZahl = static_cast<std::uint16_t>(present);
        return;
    }
    std::vector<std::uint16_t> newNumber(highest + 1, 0);
    std::size_t next = 0;
    // `next` never runs ahead of n, and when they differ the place `next` is empty, so the swap
    // moves the hole up and displaces nobody. With pupils at 1, 3 and 4, newNumber becomes 2 for 3
    // and 3 for 4.
    for (std::size_t n = 1; n <= highest; ++n) {
        if (!plan.Schueler[n])
            continue;
        newNumber[n] = static_cast<std::uint16_t>(++next);
        if (next != n)
            plan.Schueler.swapElements(next, n);
    }
    plan.SchuelerZahl = static_cast<std::uint16_t>(next);
    for (std::size_t l = 1; l <= plan.PersonenlistenZahl; ++l) {
        // Lists of another kind do not hold pupil numbers and must not be renumbered.
        TPersonenliste* list = plan.personList(l);
        if (!list || list->Art != 1)
            continue;
        // The new set is built in a copy while membership is read from the old one, so old and new
        // numbers cannot mix. With pupils 1, 3 and 4, a list {2, 4} becomes {3}: number 2 had no
        // pupil and drops out.
        TAuswahlMenge renumbered = list->Menge;
        for (std::size_t n = 1; n <= highest; ++n)
            ExcludeSetMember(n, renumbered);
        for (std::size_t n = 1; n <= highest; ++n)
            if (newNumber[n] && IsSetMember(n, list->Menge))
                IncludeSetMember(newNumber[n], renumbered);
        list->Menge = renumbered;
    }
}

void ReadPupilFile(tdaten2& plan, const std::filesystem::path& file, std::vector<std::string>* messages)
{
    auto report = [&](std::string text) {
        if (messages)
            messages->push_back(std::move(text));
    };
    const std::optional<std::string> text = platform::readWholeFile(file, kMaxPlanFileBytes);
    if (!text) {
        report(SettingsTextFromPath(file) + ": Datei nicht gefunden");
        return;
    }
    for (const std::string_view line : platform::splitLines(*text)) {
        if (line.substr(0, 3) != "#S0") {
            // In a D line the letter is the second character, after the one that opens the line.
            // Names are read here without unscrambling.
            if (line.size() > 1 && line[1] == 'D' && !ReadPupilPlanLine(plan, line, false))
                report("Fehler beim Laden der Sch\xFCler");
            continue;
        }
        // A missing or unreadable number becomes 0 and is reported by the next test.
        const int n = ParseInteger(GetSemicolonField(line, 2), 0);
        if (n < 1) {
            report("Sch\xFCler-Nummer=0 " + std::string(line));
            continue;
        }
        if (n > static_cast<int>(kMaxSchueler)) {
            // The literal is split because the "e" would otherwise be read as a further hex digit
            // of the escape.
            report("Zu gro\xDF" "e Sch\xFClernummer " + std::string(line));
            continue;
        }
        const auto number = static_cast<std::size_t>(n);
        if (plan.Schueler[number]) {
            report("Doppelte Sch\xFCler Nr. " + std::string(line));
            continue;
        }
        if (!NewPupil(plan, number))
            continue;
        ++plan.SchuelerZahl;
        ParsePupilLine(line, *plan.Schueler[number]);
    }
    // The gaps are closed after the last line, since the duplicate test above relies on each pupil
    // still standing at its number from the file.
    ClosePupilNumberGaps(plan);
}

namespace {

std::string loadedPupilsText(std::size_t count, const std::vector<std::string>& messages)
{
    std::string text = "Es wurden " + std::to_string(count) + " Sch\xFCler geladen.";
    for (const std::string& m : messages)
        text += "\r\n" + m;
    return text;
}

} // namespace

std::string LoadChosenPupilFile(tdaten2& plan, const std::filesystem::path& file)
{
    // The plan may already hold pupils, so the count shown is a difference: 40 before and 65 after
    // gives 25.
    const std::size_t before = plan.SchuelerZahl;
    std::vector<std::string> messages;
    ReadPupilFile(plan, file, &messages);
    std::error_code ec;
    const std::string name = SettingsTextFromPath(file);
    // A name the setting cannot hold whole is not kept: a cut name would reload another file.
    if (std::filesystem::is_regular_file(file, ec) && name.size() <= kPupilFileNameLength)
        programState().Settings.Schuelerdatei = name;
    return loadedPupilsText(plan.SchuelerZahl - before, messages);
}

std::string ReloadPupilFile(tdaten2& plan, bool showResult)
{
    if (plan.SchuelerZahl > 0 &&
        !ConfirmYesNo("Es sind bereits " + std::to_string(plan.SchuelerZahl) + " Sch\xFCler geladen.\r" +
                      "Dennoch Sch\xFCler laden?"))
        return {};
    const std::filesystem::path file = PathFromSettingsText(programState().Settings.Schuelerdatei);
    std::string result;
    std::error_code ec;
    // The file is checked before the present pupils are freed, so a wrong setting leaves them in
    // the plan.
    if (programState().Settings.Schuelerdatei.empty() || !std::filesystem::is_regular_file(file, ec)) {
        result = "Die Datei " + programState().Settings.Schuelerdatei + " wurde nicht gefunden!\r\r" +
                 "Legen Sie unter EINSTELLUNGEN eine andere Datei fest oder verwenden Sie\r" +
                 "den Men\xFCpunkt SCH\xDCLERDATEI LADEN UND BEARBEITEN !";
    } else {
        std::vector<std::string> messages;
        // Freeing comes first because ReadPupilFile refuses numbers that are in use.
        FreeAllPupils(plan);
        ReadPupilFile(plan, file, &messages);
        result = loadedPupilsText(plan.SchuelerZahl, messages);
        BroadcastFormMessage(MsgSchuelerVorhanden, plan.SchuelerZahl > 0 ? 1 : 0, 0);
    }
    if (showResult)
        ShowPlainMessage(result);
    return result;
}

} // namespace korva
