#pragma once
// The entities of the substitution side's selection letters as the print layouts and the
// selection window see them: the current day's entries ("G") and free-text lines ("F", "X"),
// the statistics months ("T"), the exam days ("P"), the days of the output date range ("V") and
// the absence reasons ("A"). The print commands install one for the time of an output.

#include "printing/selection_types.h"

#include <cstdint>
#include <string>

namespace korva {

class SubstContext;
struct TTagesplan;
struct tpruefung;

class SubstSelectionData : public SubstitutionSelectionData {
public:
    // The output date range is the school year's day sets (phase base to phase end).
    explicit SubstSelectionData(const SubstContext& ctx);

    const TTagesplan* Day = nullptr; // not owned
    const tpruefung* Exams = nullptr; // not owned
    std::int32_t FirstDay = 0;
    std::int32_t LastDay = 0;

    int EntityCount(char letter) const override;
    std::string EntityName(char letter, int i) const override;
    std::int32_t FirstDayOfDateRange() const override { return FirstDay; }

private:
    const SubstContext& m_ctx;
};

// Installs the data for the lifetime of the object and puts the previous data back.
class ScopedSelectionData {
public:
    explicit ScopedSelectionData(const SubstitutionSelectionData* data) : m_previous(CurrentSubstitutionSelectionData())
    {
        SetSubstitutionSelectionData(data);
    }
    ~ScopedSelectionData() { SetSubstitutionSelectionData(m_previous); }
    ScopedSelectionData(const ScopedSelectionData&) = delete;
    ScopedSelectionData& operator=(const ScopedSelectionData&) = delete;

private:
    const SubstitutionSelectionData* m_previous;
};

} // namespace korva
