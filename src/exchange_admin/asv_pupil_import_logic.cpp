/*
 * Turns the semicolon-separated pupil lines of an ASV file into pupil counts for the classes and
 * lesson units of a working plan. The stored lines are the source of the tables: Load filters them
 * by year level, merging and renaming rewrite them, and after each of these the class rows,
 * subject rows and pupils are built again from scratch. Pupils refer to classes and subjects by
 * row number, with 0 for none, so the tables must be built in a fixed order. TransferPupilNumbers
 * finally writes the counts into the working plan, guided by the selection sets and the plan
 * numbers held in the rows.
 */
#include "exchange_admin/asv_pupil_import_logic.h"

#include "exchange_admin/exchange_encoding.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <set>

namespace korva::exchange {

namespace {

// The length counts bytes, which equal characters once a line is in Windows-1252. Table texts are
// stored cut, so a text must be cut to the same length before it is compared with them.
std::string cutText(std::string_view text, std::size_t n)
{
    return std::string(text.substr(0, std::min(n, text.size())));
}

// Counts and levels take their largest value rather than wrapping.
std::uint8_t byteValue(std::int64_t n)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(n, 0, 255));
}

// Fields of a pupil line that hold a subject code. Field 5 is the gender, which also serves as a
// code; from field 8 on, each code is followed by its first and last year level, so 8 goes with 9
// and 10.
constexpr int kSubjectFields[6] = {5, 7, 8, 11, 14, 17};

} // namespace

std::string PupilLineField(const std::string& line, int n)
{
    return GetDelimitedField(line, n, true, ";");
}

// Keeps field positions while rewriting a line: "7a";;"1" gives 7a, an empty field and 1. A
// semicolon inside quotes stays part of the field, and a stretch without quotes that ends in a
// separator counts as an empty field.
std::vector<std::string> SplitQuotedFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size() && fields.size() < 50) {
        if (line[i] == '"') {
            // Without a closing quote the scan ends here, and the fields collected so far are
            // returned.
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
                break;
            fields.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            // the separator after the field
            const std::size_t sep = line.find(';', i);
            if (sep == std::string::npos)
                break;
            i = sep + 1;
        } else {
            const std::size_t sep = line.find(';', i);
            const std::size_t quote = line.find('"', i);
            if (sep == std::string::npos)
                break; // unquoted text at the end is dropped
            // Text in front of a quote is skipped, and the next pass reads the quoted field
            // itself.
            if (quote != std::string::npos && quote < sep) {
                i = quote;
                continue;
            }
            fields.emplace_back();
            i = sep + 1;
        }
    }
    return fields;
}

std::string JoinQuotedFields(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ';';
        line += '"' + fields[i] + '"';
    }
    return line;
}

// The byte order mark is removed before conversion so that it cannot end up in the first field. If
// the conversion yields nothing, the raw bytes are kept.
std::string DecodePupilLine(const std::string& raw)
{
    if (IsValidUtf8(raw)) {
        std::string decoded = Utf8LineToCp1252(StripUtf8Bom(raw));
        if (!decoded.empty())
            return decoded;
    }
    return raw;
}

// Each table starts with one unused entry, which lets row number 0 mean "none" and keeps size() -
// 1 from wrapping while nothing is loaded.
AsvPupilImport::AsvPupilImport(tdaten2& work) : classRows(1), subjectRows(1), pupils(1), m_work(work)
{
    SetDefaultSelections();
}

// Set members start at 1, so a level is stored one higher: level 5 is member 6 and level 11 is
// member 12. The classes are derived from the levels and therefore have to come after them.
void AsvPupilImport::SetDefaultSelections()
{
    ClearSet(grades);
    for (int g = 5; g <= 11; ++g)
        IncludeSetMember(static_cast<std::size_t>(g) + 1, grades);
    SelectClassesOfGrades();
    FillSet(subjects);
}

// Starts from an empty set, so classes ticked or cleared individually lose that choice.
void AsvPupilImport::SelectClassesOfGrades()
{
    ClearSet(classes);
    for (std::size_t k = 1; k <= m_work.KlassenZahl; ++k)
        if (IsSetMember(static_cast<std::size_t>(m_work.schoolClass(k)->Jahrgangsstufe) + 1, grades))
            IncludeSetMember(k, classes);
}

// Collects the wanted lines aside and replaces the stored ones only after the size check, so a
// refused file leaves the earlier import usable. The selected year levels must be set before the
// call, because lines of other levels are not stored and cannot be brought back by a rebuild.
bool AsvPupilImport::Load(const std::vector<std::string>& rawLines, std::string& error)
{
    std::vector<std::string> kept;
    for (const std::string& raw : rawLines) {
        std::string line = DecodePupilLine(raw);
        const int g = ParseInteger(PupilLineField(line, 6), 300);
        // A negative level is turned away before the cast to an unsigned number, where it would
        // wrap.
        if (g >= 0 && IsSetMember(static_cast<std::size_t>(g) + 1, grades))
            kept.push_back(std::move(line));
    }
    // A pupil's number is also its member number in a selection set: 2047 lines pass, 2048 are
    // refused.
    if (kept.size() > kMaxAsvPupils) {
        error = "Die Datei enth\xE4lt " + std::to_string(kept.size()) +
                " Sch\xFCler der gew\xE4hlten Jahrgangsstufen; h\xF6" "chstens " + std::to_string(kMaxAsvPupils) +
                " k\xF6nnen eingelesen werden. W\xE4hlen Sie weniger Jahrgangsstufen.";
        return false;
    }
    lines = std::move(kept);
    RebuildFromLines();
    return true;
}

// The order matters: pupils store row numbers, so both row tables must be complete and the class
// rows sorted before pupils are read, and counting needs the pupils. Plan classes and subjects
// assigned in the rows beforehand are replaced by the automatic match.
void AsvPupilImport::RebuildFromLines()
{
    buildClassRows();
    buildSubjectRows();
    readPupilRows();
    countClassPupils();
    FillMappedSubjects();
}

// Expects the class cut to 12 and the group to 5 bytes, as the rows hold them; a longer text would
// find nothing.
std::int32_t AsvPupilImport::classRowOf(const std::string& klasse, const std::string& gruppe) const
{
    for (std::size_t r = 1; r < classRows.size(); ++r)
        if (classRows[r].klasse == klasse && classRows[r].gruppe == gruppe)
            return static_cast<std::int32_t>(r);
    return 0;
}

// An empty code gives 0 at once, so a blank choice never counts as a subject.
std::int32_t AsvPupilImport::subjectRowOf(const std::string& code) const
{
    if (code.empty())
        return 0;
    for (std::size_t r = 1; r < subjectRows.size(); ++r)
        if (subjectRows[r].code == code)
            return static_cast<std::int32_t>(r);
    return 0;
}

// Makes one row for each distinct pair of class and group, then looks up the plan class by the
// row's key. The key is the class alone, or class plus group when the class occurs with several
// groups: 7a with groups 1 and 2 gives the keys 7a1 and 7a2.
void AsvPupilImport::buildClassRows()
{
    classRows.assign(1, {});
    for (const std::string& line : lines) {
        const std::string klasse = cutText(PupilLineField(line, 3), 12);
        const std::string gruppe = cutText(PupilLineField(line, 4), 5);
        // Pairs beyond the row limit get no row; their pupils later carry class row 0 and are left
        // out of the counts.
        if (classRowOf(klasse, gruppe) == 0 && classRowCount() < kMaxAsvClassRows)
            classRows.push_back({klasse, klasse, gruppe});
    }
    for (std::size_t r = 1; r < classRows.size(); ++r) {
        AsvClassRow& row = classRows[r];
        for (std::size_t o = 1; o < classRows.size(); ++o)
            if (o != r && classRows[o].klasse == row.klasse && classRows[o].gruppe != row.gruppe) {
                row.key = cutText(row.klasse + row.gruppe, 12);
                break;
            }
        row.planClass = FindEntityByShortName(m_work, EntityKind::Classes, row.key);
        row.grade = row.planClass ? m_work.schoolClass(static_cast<std::size_t>(row.planClass))->Jahrgangsstufe : 0;
        row.pupils = row.boys = row.girls = 0;
    }
    // Sorts by class only, and the swaps can reorder the groups within a class: 8b/1, 8b/2, 7a/1
    // becomes 7a/1, 8b/2, 8b/1. Row numbers are settled only after this step.
    for (std::size_t i = 1; i + 1 < classRows.size(); ++i)
        for (std::size_t j = i + 1; j < classRows.size(); ++j)
            if (classRows[j].klasse < classRows[i].klasse)
                std::swap(classRows[i], classRows[j]);
}

// Returns the first plan subject, in plan order, whose short name fits, or 0. The codes M and W
// also arrive from the gender field, so they look for the two short names given here and not for a
// subject called M or W. Other codes are compared without regard to case.
std::int32_t AsvPupilImport::MatchPlanSubject(const std::string& code) const
{
    auto first = [&](auto matches) -> std::int32_t {
        for (std::size_t f = 1; f <= m_work.FaecherZahl; ++f)
            if (matches(UpperCaseGerman(m_work.subject(f)->Kuerzel.view())))
                return static_cast<std::int32_t>(f);
        return 0;
    };
    if (code == "M")
        return first([](const std::string& s) { return s == "SM" || s == "SPM"; });
    if (code == "W")
        return first([](const std::string& s) { return s == "SW" || s == "SPW"; });
    const std::string wanted = UpperCaseGerman(code);
    return first([&](const std::string& s) { return s == wanted; });
}

void AsvPupilImport::buildSubjectRows()
{
    subjectRows.assign(1, {});
    // With the fields in the outer loop, the codes of field 5 from all lines get the first rows,
    // then those of field 7 and so on. If the row limit is reached, codes from the later fields
    // are the ones left out.
    for (int field : kSubjectFields)
        for (const std::string& line : lines) {
            const std::string code = cutText(PupilLineField(line, field), 12);
            if (!code.empty() && subjectRowOf(code) == 0 && subjectRowCount() < kMaxAsvSubjectRows)
                subjectRows.push_back({code, 0});
        }
    for (std::size_t r = 1; r < subjectRows.size(); ++r)
        subjectRows[r].planSubject = MatchPlanSubject(subjectRows[r].code);
}

// Adds one pupil per line in line order, so pupil i always belongs to lines[i - 1].
void AsvPupilImport::readPupilRows()
{
    pupils.assign(1, {});
    for (const std::string& line : lines) {
        TASV_Schueler p;
        p.name = PupilLineField(line, 1);
        p.name2 = PupilLineField(line, 2);
        p.klasse = cutText(PupilLineField(line, 3), 12);
        p.gruppe = cutText(PupilLineField(line, 4), 5);
        p.gender = PupilLineField(line, 5);
        p.grade = byteValue(ParseInteger(PupilLineField(line, 6), 300));
        p.classRow = classRowOf(p.klasse, p.gruppe);
        // Gender and the subject of field 7 have no year levels of their own, so they get the
        // range 0 to 13.
        p.subjects[0] = {subjectRowOf(cutText(p.gender, 12)), 0, 13};
        p.subjects[1] = {subjectRowOf(cutText(PupilLineField(line, 7), 12)), 0, 13};
        for (int e = 2; e < 6; ++e) {
            const int field = kSubjectFields[e];
            // A last level of 0 means no upper limit and becomes 13. With first level 8 and last
            // level 0 the range is 8 to 13; left at 0, it would exclude the pupil from the
            // subject.
            const int to = ParseInteger(PupilLineField(line, field + 2), 0);
            p.subjects[static_cast<std::size_t>(e)] = {subjectRowOf(cutText(PupilLineField(line, field), 12)),
                                                       byteValue(ParseInteger(PupilLineField(line, field + 1), 0)),
                                                       byteValue(to == 0 ? 13 : to)};
        }
        pupils.push_back(std::move(p));
    }
}

// Clears the counts first, so it can run repeatedly without adding up.
void AsvPupilImport::countClassPupils()
{
    for (std::size_t r = 1; r < classRows.size(); ++r)
        classRows[r].pupils = classRows[r].boys = classRows[r].girls = 0;
    for (std::size_t i = 1; i < pupils.size(); ++i) {
        const TASV_Schueler& p = pupils[i];
        if (p.classRow == 0)
            continue;
        AsvClassRow& row = classRows[static_cast<std::size_t>(p.classRow)];
        ++row.pupils;
        // Any gender other than "M" is counted under girls, which keeps boys plus girls equal to
        // pupils.
        ++(p.gender == "M" ? row.boys : row.girls);
    }
}

bool AsvPupilImport::HasClassesWithGroups() const
{
    for (std::size_t r = 1; r < classRows.size(); ++r)
        for (std::size_t o = r + 1; o < classRows.size(); ++o)
            if (classRows[o].klasse == classRows[r].klasse && classRows[o].gruppe != classRows[r].gruppe)
                return true;
    return false;
}

// Collects the plan subjects that at least one ASV code points to. UnitList and
// TransferPupilNumbers read this set, so it has to be filled again after a planSubject in the rows
// changes.
void AsvPupilImport::FillMappedSubjects()
{
    ClearSet(mappedSubjects);
    for (std::size_t r = 1; r < subjectRows.size(); ++r)
        if (subjectRows[r].planSubject > 0)
            IncludeSetMember(static_cast<std::size_t>(subjectRows[r].planSubject), mappedSubjects);
}

// Lists units whose class and subject are selected and whose subject also has an ASV code, grouped
// by class in plan order. The cuts limit the parts but do not pad them: class 7a, subject D,
// teacher Abc and 23 pupils give "7a D Abc Sz=23".
std::vector<AsvUnitListEntry> AsvPupilImport::UnitList() const
{
    std::vector<AsvUnitListEntry> list;
    for (std::size_t k = 1; k <= m_work.KlassenZahl; ++k) {
        if (!IsSetMember(k, classes))
            continue;
        for (std::size_t u = 1; u <= m_work.EinheitenZahl; ++u) {
            const TEinheit& e = *m_work.unit(u);
            if (e.Klasse != k || !IsSetMember(e.Fach, subjects) || !IsSetMember(e.Fach, mappedSubjects))
                continue;
            const TFach* f = m_work.subject(e.Fach);
            const TLehrer* t = m_work.teacher(e.Lehrer);
            std::string text = cutText(m_work.schoolClass(k)->Kuerzel.str() + " ", 6);
            text = cutText(text + (f ? f->Kuerzel.str() : std::string()), 11);
            text = cutText(text + " ", 12);
            text = cutText(text + (t ? t->Kuerzel.str() : std::string()), 17);
            if (e.Kopplung > 0 && e.Kopplung <= m_work.KopplungenZahl)
                text += " (" + m_work.Kopplungen[e.Kopplung]->Name.str() + ")";
            text += " Sz=" + std::to_string(e.Schuelerzahl);
            list.push_back({text, u});
        }
    }
    return list;
}

// A class appears once, at its first row, with the groups of all its rows; a class with a single
// row is not partial and is left out. The set remembers the rows already covered.
std::vector<AsvPartialClassEntry> AsvPupilImport::PartialClasses() const
{
    std::vector<AsvPartialClassEntry> list;
    std::set<std::size_t> listed;
    for (std::size_t r = 1; r < classRows.size(); ++r) {
        if (listed.count(r))
            continue;
        std::vector<std::size_t> same;
        for (std::size_t o = 1; o < classRows.size(); ++o)
            if (classRows[o].klasse == classRows[r].klasse)
                same.push_back(o);
        if (same.size() < 2)
            continue;
        std::string text = classRows[r].klasse + " (";
        for (std::size_t i = 0; i < same.size(); ++i) {
            text += (i ? "," : "") + classRows[same[i]].gruppe;
            listed.insert(same[i]);
        }
        list.push_back({text + " )", classRows[r].klasse});
    }
    return list;
}

// Compares class names without regard to case and puts every pupil of a match into group 1. Once
// 7a/1 and 7a/2 are both 7a/1, the rebuild makes one row whose key is plain 7a again, so it can
// find the plan class 7a.
void AsvPupilImport::MergeAllGroupsOf(const std::vector<std::string>& asvClasses)
{
    for (std::string& line : lines) {
        const std::string klasse = UpperCaseGerman(PupilLineField(line, 3));
        if (std::none_of(asvClasses.begin(), asvClasses.end(),
                         [&](const std::string& c) { return UpperCaseGerman(c) == klasse; }))
            continue;
        std::vector<std::string> fields = SplitQuotedFields(line);
        // A line with too few fields is padded so that the group at index 3 can be written.
        if (fields.size() < 4)
            fields.resize(4);
        fields[3] = "1";
        line = JoinQuotedFields(fields);
    }
    RebuildFromLines();
}

void AsvPupilImport::RenameClassGroups(const std::vector<std::pair<std::size_t, std::string>>& newNames)
{
    // The rows' classes and groups as they were before any line changes.
    std::vector<std::pair<AsvClassRow, std::string>> renames;
    // Row 0, row numbers past the end and empty names are ignored.
    for (const auto& [row, name] : newNames)
        if (row >= 1 && row < classRows.size() && !name.empty())
            renames.emplace_back(classRows[row], name);
    for (const auto& [row, name] : renames)
        for (std::string& line : lines) {
            // Uses the same cuts as buildClassRows; otherwise pupils with long class or group
            // texts would not be recognised as members of their row.
            if (cutText(PupilLineField(line, 3), 12) != row.klasse || cutText(PupilLineField(line, 4), 5) != row.gruppe)
                continue;
            std::vector<std::string> fields = SplitQuotedFields(line);
            if (fields.size() < 4)
                fields.resize(4);
            fields[2] = name;
            // Since the group is the same for all, rows given the same new name become one row at
            // the rebuild.
            fields[3] = "1";
            line = JoinQuotedFields(fields);
        }
    RebuildFromLines();
}

// Both ends of the range count: with levels 8 to 10, a pupil in level 10 takes the subject and one
// in level 11 does not. The row must not be 0, because unused choices also carry row 0 and would
// match.
bool AsvPupilImport::PupilTakesSubject(const TASV_Schueler& pupil, std::int32_t subjectRow) const
{
    return std::any_of(pupil.subjects.begin(), pupil.subjects.end(), [&](const TASV_Schueler::Subject& s) {
        return s.row == subjectRow && pupil.grade >= s.from && pupil.grade <= s.to;
    });
}

// Works through the row tables: the unit's subject leads to a subject row, its class to the class
// rows mapped to it, and pupils are picked by class first and then by subject. The set is cleared
// first, so a false result never leaves members of an earlier call behind.
bool AsvPupilImport::CollectUnitPupils(std::size_t unit, TAuswahlMenge& set) const
{
    ClearSet(set);
    const TEinheit* e = m_work.unit(unit);
    if (!e)
        return false;
    std::int32_t subjectRow = 0;
    for (std::size_t r = 1; r < subjectRows.size() && subjectRow == 0; ++r)
        if (subjectRows[r].planSubject == e->Fach)
            subjectRow = static_cast<std::int32_t>(r);
    // Starting one past begin() relies on the unused first entry always being there.
    const bool classMapped = std::any_of(classRows.begin() + 1, classRows.end(),
                                         [&](const AsvClassRow& r) { return r.planClass == e->Klasse; });
    if (!classMapped)
        return false;
    for (std::size_t i = 1; i < pupils.size() && i <= kMaxAsvPupils; ++i) {
        const TASV_Schueler& p = pupils[i];
        if (p.classRow == 0 || classRows[static_cast<std::size_t>(p.classRow)].planClass != e->Klasse)
            continue;
        if (subjectRow == 0 || PupilTakesSubject(p, subjectRow))
            IncludeSetMember(i, set);
    }
    return subjectRow != 0;
}

// Uses the collected set even when the subject has no ASV counterpart, which then gives the size
// of the whole class. If no pupil is found, the unit keeps its present count, say 24. The unit
// must exist, because that fallback reads it directly.
std::size_t AsvPupilImport::AsvPupilCountOfUnit(std::size_t unit) const
{
    TAuswahlMenge set{};
    CollectUnitPupils(unit, set);
    const std::size_t n = CountSetMembers(set, 1, kMaxAsvPupils);
    return n != 0 ? n : m_work.unit(unit)->Schuelerzahl;
}

// Two units of one ring that both teach subject D to class 7a are split, unless the other is
// entered in this unit's Betreut list.
bool AsvPupilImport::IsSplitSubjectUnit(std::size_t unit) const
{
    const TEinheit* e = m_work.unit(unit);
    if (!e)
        return false;
    bool split = false;
    ForEachRingUnit(m_work, unit, [&](std::size_t v) {
        const TEinheit& o = *m_work.unit(v);
        const bool partner = std::find(e->Betreut.begin() + 1, e->Betreut.end(), v) != e->Betreut.end();
        // Assigned afresh at each call, so the result depends on the walk ending at the first hit,
        // which the false return asks for.
        split = v != unit && o.Klasse == e->Klasse && o.Fach == e->Fach && !partner;
        return !split;
    });
    return split;
}

// Several rows without a plan class are allowed, so 0 is skipped. A plan class used by the rows
// 7a1 and 7a2 is named once, since the set remembers those already reported.
std::string AsvPupilImport::CheckClassMappingUnique() const
{
    std::string names;
    std::set<std::int32_t> reported;
    for (std::size_t r = 1; r < classRows.size(); ++r) {
        const std::int32_t k = classRows[r].planClass;
        if (k == 0 || reported.count(k))
            continue;
        const auto uses = std::count_if(classRows.begin() + 1, classRows.end(),
                                        [&](const AsvClassRow& o) { return o.planClass == k; });
        if (uses >= 2) {
            names += m_work.schoolClass(static_cast<std::size_t>(k))->Kuerzel.str() + "  ";
            reported.insert(k);
        }
    }
    if (names.empty())
        return {};
    return names + "\r\nDiese Korva-Klassen werden in mehreren ASV-Klassen verwendet.\r\nDas ist unzul\xE4ssig.\r\n"
                   "Legen Sie ggf. ASV-Klassen zusammen.";
}

// Works in stages: class strengths first, because uncoupled units copy them, then uncoupled units,
// then units of coupling kind 4 and kind 1. Classes and units outside the selection sets keep
// their counts. The protocol grows in the same order and ends with the units that received no new
// count.
std::vector<std::string> AsvPupilImport::TransferPupilNumbers(const tdaten2& open, bool onlyChanges)
{
    std::vector<std::string> protocol;
    tdaten2& w = m_work;
    for (std::size_t r = 1; r < classRows.size(); ++r) {
        const AsvClassRow& row = classRows[r];
        tkla2* c = w.schoolClass(static_cast<std::size_t>(row.planClass));
        if (!c || !IsSetMember(static_cast<std::size_t>(row.planClass), classes))
            continue;
        // The old strength is read from the field overwritten just below, so the line must be
        // built first. onlyChanges shortens the protocol only; the numbers are written either way.
        if (row.pupils != c->Schuelerzahl || !onlyChanges)
            protocol.push_back(cutText("SZ Klasse " + c->Kuerzel.str(), 15) + " neu: " + std::to_string(row.pupils) +
                               "  alt:" + std::to_string(c->Schuelerzahl));
        c->Schuelerzahl = static_cast<std::uint16_t>(ClampInt(row.pupils, 0, 65535));
        c->SchuelerzahlWeiblich = static_cast<std::uint16_t>(ClampInt(row.girls, 0, 65535));
        c->SchuelerzahlMaennlich = static_cast<std::uint16_t>(ClampInt(row.boys, 0, 65535));
    }
    protocol.push_back("Klassenst\xE4rken wurden \xFC" "bertragen");

    // Indexed by unit number, with entry 0 unused; it decides which units are listed as unchanged
    // at the end.
    std::vector<bool> marked(static_cast<std::size_t>(w.EinheitenZahl) + 1, false);
    auto inSets = [&](const TEinheit& e) { return IsSetMember(e.Klasse, classes) && IsSetMember(e.Fach, subjects); };
    // Old counts come from the open plan; a unit it does not have shows 0.
    auto oldCount = [&](std::size_t u) { return open.unit(u) ? open.unit(u)->Schuelerzahl : 0; };
    auto set = [&](std::size_t u, std::size_t count, bool logged) {
        TEinheit& e = *w.unit(u);
        // The count is limited to a byte, so 300 would be stored as 255. The protocol line prints
        // the stored value, not the one passed in.
        e.Schuelerzahl = byteValue(static_cast<std::int64_t>(count));
        e.Schuelersumme = e.Schuelerzahl;
        marked[u] = true;
        if (logged)
            protocol.push_back(FormatUnitShortText(w, static_cast<int>(u)) + "  " + std::to_string(oldCount(u)) +
                               " ->" + std::to_string(e.Schuelerzahl));
    };

    // These units are only counted, giving one summary line in place of a line for each.
    int uncoupled = 0;
    for (std::size_t u = 1; u <= w.LeiteinheitenZahl && u <= w.EinheitenZahl; ++u) {
        const TEinheit& e = *w.unit(u);
        const tkla2* c = w.schoolClass(e.Klasse);
        if (!c || !inSets(e) || GetCouplingKind(w, u) != 0)
            continue;
        set(u, c->Schuelerzahl, false);
        ++uncoupled;
    }
    protocol.push_back(std::to_string(uncoupled) + " SZ ungekopp. Einh. \xFC" "bertragen.");

    for (std::size_t u = 1; u <= w.EinheitenZahl; ++u) {
        const TEinheit& e = *w.unit(u);
        const tkla2* c = w.schoolClass(e.Klasse);
        if (!c || !inSets(e) || GetCouplingKind(w, u) != 4)
            continue;
        // With an ASV code for the subject, the actual takers are counted. Otherwise the class
        // strength is shared evenly among the ring's units of the same class and subject, rounded
        // down: 28 pupils over 3 units give 9 each.
        if (IsSetMember(e.Fach, mappedSubjects)) {
            set(u, AsvPupilCountOfUnit(u), true);
            continue;
        }
        // Must end up at least 1, as it is the divisor below; the ring walk has to visit the
        // starting unit too.
        std::size_t same = 0; // the unit itself included
        ForEachRingUnit(w, u, [&](std::size_t v) {
            if (w.unit(v)->Klasse == e.Klasse && w.unit(v)->Fach == e.Fach)
                ++same;
        });
        set(u, c->Schuelerzahl / same, true);
    }
    for (std::size_t u = 1; u <= w.EinheitenZahl; ++u) {
        const TEinheit& e = *w.unit(u);
        // Split units are passed over because the import tells who takes the subject, not which of
        // the units a pupil attends; each would otherwise receive the full number. They show up
        // among the unchanged units below.
        if (!inSets(e) || GetCouplingKind(w, u) != 1 || IsSplitSubjectUnit(u))
            continue;
        set(u, AsvPupilCountOfUnit(u), true);
    }
    protocol.push_back("-------------");
    protocol.push_back("Nicht ge\xE4nderte Einheiten");
    // Only the class is checked here, so units left out because their subject is not selected are
    // listed as well.
    for (std::size_t u = 1; u <= w.EinheitenZahl; ++u)
        if (!marked[u] && IsSetMember(w.unit(u)->Klasse, classes))
            protocol.push_back(FormatUnitShortText(w, static_cast<int>(u)));
    // Runs last, when all unit counts are final, since sums formed earlier would miss later
    // changes.
    UpdateAllPupilSums(w);
    return protocol;
}

// Each line, the last included, ends in CR LF. Merged and renamed classes appear in their
// rewritten form, and lines dropped by the level filter are absent.
std::string AsvPupilImport::LinesText() const
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace korva::exchange
