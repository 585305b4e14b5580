#pragma once
// The five small lists the user keeps in the substitution planner's settings and that the day
// data refers to by index or code: the comment table, the absence reasons, the fine reasons,
// the substitution wish list and the planned extra work.

#include "plandata/short_string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

class SubstContext;
class tnewinifile;
struct TTagesplan;

// Applicability bits of a comment.
namespace CommentFlag {
inline constexpr std::uint32_t OnAbsence = 1;
inline constexpr std::uint32_t OnSubstitution = 2;
inline constexpr std::uint32_t WithoutSubstitute = 4;
inline constexpr std::uint32_t WithSubstitute = 8;
inline constexpr std::uint32_t OtherSubstitute = 16;
inline constexpr std::uint32_t NeedsNoSubstitute = 32;
} // namespace CommentFlag

struct TKommentar {
    ShortStr<60> Text;
    std::uint32_t Flags = 0;
    char Artzeichen = '0';
};

struct TAbwesenheitsgrund {
    char Zeichen = 0;
    ShortStr<40> Text;
};

struct tfeingrund {
    ShortStr<5> Code;
    std::string Text;
    ShortStr<5> Obercode;
};

struct tfeingruende {
    std::array<tfeingrund, 33> Eintraege{}; // [0] the empty choice, [1..Zahl]
    std::int32_t Zahl = 0;
};

struct TVertretungswunsch {
    std::uint16_t Lehrer = 0;
    std::uint16_t Klasse = 0;
    std::uint16_t Fach = 0;
    std::uint16_t Einheit = 0;
    std::int32_t Gewicht = 5;
};

struct TPlanMehrarbeit {
    ShortStr<7> Lehrer;
    std::int32_t VonDatum = 0;
    std::int32_t BisDatum = 2147483647;
    std::int32_t Richtung = 0; // 0 a planned plus hour, 1 a planned minus hour
    ShortStr<7> Stunde; // short slot label, as FormatSlotShortLabel builds it
};

inline constexpr std::size_t kMaxKommentare = 31;
inline constexpr std::size_t kMaxFehlgruende = 32;
inline constexpr std::size_t kMaxFeingruende = 32;
inline constexpr std::size_t kMaxWuensche = 200;
inline constexpr std::size_t kMaxPlanMehrarbeit = 400;

struct OptionLists {
    std::array<TKommentar, kMaxKommentare + 1> KommentarTabelle{};
    std::uint16_t KommentarMax = 15;
    std::array<TAbwesenheitsgrund, kMaxFehlgruende + 1> Fehlgruende{};
    std::uint16_t FehlgrundZahl = 4;
    tfeingruende Feingruende;
    std::array<TVertretungswunsch, kMaxWuensche + 1> Vertretungswuensche{}; // [1..200]
    std::int32_t WunschZahl = 0;
    std::int32_t ListenPlan = 0;

    OptionLists(); // the built-in comments and reasons
};

// --- comment table ---
void InitStandardComments(OptionLists& lists);
void LoadCommentSettings(SubstContext& ctx);
void SaveCommentSettings(SubstContext& ctx);
void CompactCommentTable(OptionLists& lists);
bool IsCommentApplicable(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t comment,
                         char column);

// --- absence and fine reasons ---
void InitStandardAbsenceReasons(OptionLists& lists);
void LoadAbsenceReasons(SubstContext& ctx);
void SaveAbsenceReasons(SubstContext& ctx);
void CompactAbsenceReasons(OptionLists& lists);
void LoadFineReasons(tfeingruende& reasons, const tnewinifile& settings);
void SaveFineReasons(const tfeingruende& reasons, tnewinifile& settings);
void CompactFineReasons(tfeingruende& reasons);
// Whether the code is one of the fine reasons 1..Zahl.
bool IsKnownFineReason(const tfeingruende& reasons, std::string_view code);

// --- timetable-bound lists ---
void LoadWishList(SubstContext& ctx, std::size_t timetable);
void SaveWishList(SubstContext& ctx, std::size_t timetable);
void RemapWishListToPlan(SubstContext& ctx, std::size_t timetable);
void LoadPlannedExtraWorkList(SubstContext& ctx, std::size_t timetable);
void SavePlannedExtraWorkList(SubstContext& ctx);
std::string FormatPlannedExtraWorkLine(const TPlanMehrarbeit& entry);
TPlanMehrarbeit ParsePlannedExtraWorkLine(std::string_view text);
bool IsPlannedExtraHour(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot);
bool IsPlannedMinusHour(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot);

} // namespace korva
