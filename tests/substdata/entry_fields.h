#pragma once
// Field-by-field comparison of the records a day file keeps, for the round-trip tests: the
// names of the fields that came back different, empty when the record came back whole.

#include "substdata/day_records.h"

#include <string>

namespace subst_tests {

// The fields of an entry that a day file keeps; the dates only in a permanent plan, the periods
// of an absence as far as the day has periods (a whole day is kept as the list of all periods).
inline std::string EntryDifferences(const korva::TVertretungseintrag& saved, const korva::TVertretungseintrag& read,
                                    bool permanent, std::size_t periods)
{
    std::string diff;
    auto field = [&](const char* name, auto a, auto b) {
        if (a != b)
            diff += std::string(diff.empty() ? "" : ", ") + name + " " + std::to_string(a) + " -> " + std::to_string(b);
    };
    auto text = [&](const char* name, const auto& a, const auto& b) {
        if (a.view() != b.view())
            diff += std::string(diff.empty() ? "" : ", ") + name + " \"" + a.str() + "\" -> \"" + b.str() + "\"";
    };
    // The file keeps whether the entry was moved by its references, not by the flag.
    const std::uint32_t ignored = korva::EntryFlag::Visited | korva::EntryFlag::Relocated;
    field("Flags", saved.Flags & ~ignored, read.Flags & ~ignored);
    field("Klasse", saved.Klasse, read.Klasse);
    field("Lehrer", saved.Lehrer, read.Lehrer);
    field("Raum", saved.Raum, read.Raum);
    field("Vertreter", saved.Vertreter, read.Vertreter);
    field("Vertretungsraum", saved.Vertretungsraum, read.Vertretungsraum);
    field("Fach", saved.Fach, read.Fach);
    field("Slot", saved.Slot, read.Slot);
    field("VerlegtVon", saved.VerlegtVon, read.VerlegtVon);
    field("VerlegtNach", saved.VerlegtNach, read.VerlegtNach);
    field("Fehlgrund", saved.Fehlgrund, read.Fehlgrund);
    field("Kategorie", saved.Kategorie, read.Kategorie);
    field("Art", saved.Art, read.Art);
    field("Einheit", saved.Einheit, read.Einheit);
    text("Feingrund", saved.Feingrund, read.Feingrund);
    text("Kommentar", saved.Kommentar, read.Kommentar);
    text("Kommentar2", saved.Kommentar2, read.Kommentar2);
    const std::uint32_t dayPeriods = periods >= 31 ? ~1u : ((1u << (periods + 1)) - 2u);
    if (saved.isAbsence() && !permanent)
        field("Stundenmaske", saved.Stundenmaske & dayPeriods, read.Stundenmaske & dayPeriods);
    else if (!saved.isAbsence() && saved.has(korva::EntryFlag::Exam))
        field("Stundenmaske", saved.Stundenmaske, read.Stundenmaske);
    if (permanent) {
        field("VonDatum", saved.VonDatum, read.VonDatum);
        field("BisDatum", saved.BisDatum, read.BisDatum);
    }
    return diff;
}

inline std::string ExtraWorkDifferences(const korva::TMehrarbeitseintrag& saved, const korva::TMehrarbeitseintrag& read)
{
    std::string diff;
    auto field = [&](const char* name, auto a, auto b) {
        if (a != b)
            diff += std::string(diff.empty() ? "" : ", ") + name + " " + std::to_string(a) + " -> " + std::to_string(b);
    };
    field("Flags", saved.Flags, read.Flags);
    field("Lehrer", saved.Lehrer, read.Lehrer);
    field("Klasse", saved.Klasse, read.Klasse);
    field("Slot", +saved.Slot, +read.Slot);
    return diff;
}

} // namespace subst_tests
