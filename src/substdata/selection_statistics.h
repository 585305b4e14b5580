#pragma once
// The lesson-loss statistics that the school reports to the ministry: per day, for chosen year
// levels and periods, the lessons due, why teachers were absent, how their lessons were covered
// (by substitution type and by who substituted), how many were taught at a distance because
// classes were away, and how many were cancelled; collected over a range of days with a sum.

#include "plandata/auswahlmenge.h"
#include "substdata/day_records.h"
#include "substdata/option_lists.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;

// One day of the collection (or, as record 0, its sums).
struct TTagesStatistik {
    TAuswahlMenge Stufen; // year level + 1 of every counted class
    std::int32_t Datum = 0; // a value above the highest timetable index is a real date
    std::int32_t Stunden = 0; // lessons of the selection
    std::int32_t Stunden2 = 0; // the second hour count of the stored details (carried along)
    std::int32_t StundenKorr = 0, Stunden2Korr = 0;
    std::array<std::int32_t, kMaxFehlgruende + 1> Fehlgruende{}; // [1..32]
    std::array<std::int32_t, kMaxFehlgruende + 1> FehlgruendeKorr{};
    std::array<std::int32_t, 8> Arten{}; // [1..7] substitution types
    std::array<std::int32_t, 8> ArtenKorr{};
    std::array<std::int32_t, 4> Kategorien{}; // [1..3] substitute categories
    std::array<std::int32_t, 4> KategorienKorr{};
    std::int32_t Zusammenlegung = 0; // type 2
    std::int32_t Mitfuehrung = 0; // type 6
    std::int32_t DurchKlassenlehrkraft = 0; // types 3 and 4, category 1
    std::int32_t DurchKlassenfremde = 0; // types 3 and 4, category 2 or 3
    std::int32_t MobileReserve = 0; // type 5
    std::int32_t EntfallPflicht = 0; // cancelled, year level other than 0
    std::int32_t EntfallSonstig = 0; // cancelled, year level 0
    std::int32_t EntfallHoehereGewalt = 0; // cancelled for absence reason 4
    std::int32_t DistanzGanzFein = 0; // lessons not cancelled, all classes away at a distance
    std::int32_t DistanzTeilFein = 0; // lessons not cancelled, some classes away
    std::int32_t PraesenzVertretung = 0; // types 3 and 4 without a distance mark
    std::int32_t PraesenzZusammen = 0; // types 2, 5 and 6 without a distance mark
    std::int32_t DistanzTeil = 0; // substituted lessons partly at a distance
    std::int32_t DistanzGanz = 0; // substituted lessons fully at a distance
    std::int32_t Entfall = 0; // type 7
    std::array<std::int32_t, kMaxFehlgruende + 1> Feingruende{}; // [1..32], sub-reasons included
    std::array<StatisticsCounters, kStatisticsLevels + 1> Stufenzaehler{}; // the "J" counters
};

// Copies the year-level set of `source` and zeroes every counter of `target` (date kept).
void ResetSelectionStatistics(TTagesStatistik& target, const TTagesStatistik& source);
// Counts the day of the accumulator's date (through the day cache, released unchanged) into
// it: only classes whose year level + 1 is in its set, only slots of `slots` (all without).
// False, with nothing counted, when the day cannot be read (its file or its timetable).
bool CollectDaySelectionStatistics(SubstContext& ctx, TTagesStatistik& acc, const TSlotSet* slots);

inline constexpr std::size_t kMaxStatisticsDays = 300;

// The collection over a range of days; record 0 holds the sums and the chosen year levels
// (plain numbers 0..254 in `Stufenwahl`).
struct TKMStatistik {
    std::size_t TageZahl = 0;
    std::int32_t VonDatum = 0;
    std::int32_t BisDatum = 0;
    TAuswahlMenge Stufenwahl;
    std::vector<TTagesStatistik> Tage = std::vector<TTagesStatistik>(kMaxStatisticsDays + 1);
    std::array<bool, kMaxStatisticsDays + 1> Genommen{}; // the day's counts could be taken
};

// The program's collection (in the context), allocated on first use and kept.
TKMStatistik* GetClassLossStatistics(SubstContext& ctx, bool allocate);

// Collects the school days from `first` to `last` (both set), else the days of the phase day
// set `days` from the phase base on. With `yearLevels` every day whose day file exists is
// recounted for those levels and the periods of `slots`; without them, or for a file that is
// missing or cannot be read, the day's stored details are read from the statistics file and,
// with year levels, the day counts as not taken. True when every day was taken.
bool CollectClassLossStatistics(SubstContext& ctx, const tnewinifile& statistics, std::size_t timetable,
                                std::int32_t first, std::int32_t last, const TSlotSet* slots,
                                const TAuswahlMenge* yearLevels, const TAuswahlMenge* days);

} // namespace korva
