// Settings, bans and fixed leading links of the move-chain search.

#include "placement/move_chain_search.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// Moves are matched by coupling ring, not by unit number, so a link recorded on one unit also
// matches the same move of a coupled partner. A link may hold a negative unit; it is clamped to 0,
// since the cast to size_t would turn it into a huge number. The start slot must be equal here: a
// 0 is no wildcard as it is in IsChainMoveBanned.
bool sameMove(const tdaten2& plan, const TKettenglied& link, const TKettenVerbot& fixed)
{
    return AreInSameCoupling(plan, static_cast<std::size_t>(std::max(link.unit, 0)),
                             static_cast<std::size_t>(std::max(fixed.unit, 0))) &&
           link.from == fixed.from && link.to == fixed.to;
}

// Gives an empty text when the unit or its class does not exist, so the formatting code can pass
// on whatever a link holds.
std::string classShort(const tdaten2& plan, std::int32_t unit)
{
    const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(unit, 0)));
    const tkla2* k = e ? plan.schoolClass(e->Klasse) : nullptr;
    return k ? std::string(k->Kuerzel) : std::string();
}

std::string teacherShort(const tdaten2& plan, std::int32_t unit)
{
    const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(unit, 0)));
    const TLehrer* l = e ? plan.teacher(e->Lehrer) : nullptr;
    return l ? std::string(l->Kuerzel) : std::string();
}

// A start slot of 0 is the mark AddChainBan stores for a ban from every slot, so it is printed as
// "Alle" and never handed to FormatSlotLabel. The target slot has no such mark.
std::string formatMove(const tdaten2& plan, const TKettenVerbot& v)
{
    return PadToWidth(classShort(plan, v.unit), 4) + " " + PadToWidth(teacherShort(plan, v.unit), 4) + " " +
           (v.from == 0 ? std::string("Alle") : FormatSlotLabel(plan, v.from)) + ">" + FormatSlotLabel(plan, v.to);
}

} // namespace

// NurFachraeume is not taken over here although it comes from the same settings;
// LoadMoveSearchSets derives it.
void MoveSearchParametersFromSettings()
{
    TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    const ProgramSettings& s = programState().Settings;
    const MoveChainOptions& o = programState().VerschiebeOptionen;
    p.StartSperren = s.Startsperren;
    p.LPlanGewicht = s.lgew;
    p.VBewGewicht = s.vgew;
    p.KurzGewicht = s.zgew;
    p.SchnellGewicht = s.sgew;
    p.LPlanAend = s.laend;
    p.LPlanGrenze = s.lbewgr;
    p.VBewMin = s.vbew;
    p.LStartFrei = s.startfreil;
    p.KStartFrei = s.startfreik;
    p.ZweiTage = s.keinenachbartage;
    // Links are indexed up to kChainMaxLinks, so a larger stored depth is cut to that length.
    p.MaxStufen = static_cast<std::uint8_t>(std::min<std::size_t>(s.Stufen, kChainMaxLinks));
    p.NurVormittag = s.nurvormittag;
    p.AuchDoppel = s.doppelverlegen;
    p.DoppelGetrennt = s.zweierlaubt;
    // Values outside the range are pulled to its nearer end: 500 becomes 1000 and 60000 becomes
    // 30000.
    p.Suchzeit = std::clamp<std::int32_t>(s.Suchzeit, 1000, 30000);
    p.LueckenErlaubt = o.innerClassGapsAllowed;
    p.DoppelZahl = o.doublePeriodCountRespected;
    p.FachraumFehlerErlaubt = o.withSubjectRoomProblems;
    p.LehrerraumFehlerErlaubt = o.withTeacherRoomProblems;
    p.FixraumFehlerErlaubt = o.withFixedUnitRoomViolations;
    p.BedingungenPruefen = o.unitConditionsTested;
    p.WegePruefen = o.pathLengthsTested;
    p.NachmittagVerbot = o.lessonsAfterAfternoonForbidden;
}

// Changes the settings records in memory only. The limits applied on reading come back with it: a
// stored Suchzeit of 60000 that went through MoveSearchParametersFromSettings is written back as
// 30000.
void MoveSearchParametersToSettings()
{
    const TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    ProgramSettings& s = programState().Settings;
    MoveChainOptions& o = programState().VerschiebeOptionen;
    s.Startsperren = p.StartSperren != 0;
    s.lgew = p.LPlanGewicht;
    s.vgew = p.VBewGewicht;
    s.zgew = p.KurzGewicht;
    s.sgew = p.SchnellGewicht;
    s.laend = p.LPlanAend;
    s.lbewgr = p.LPlanGrenze;
    s.vbew = p.VBewMin;
    s.startfreil = p.LStartFrei != 0;
    s.startfreik = p.KStartFrei != 0;
    s.keinenachbartage = p.ZweiTage != 0;
    s.Stufen = p.MaxStufen;
    s.nurvormittag = p.NurVormittag != 0;
    s.doppelverlegen = p.AuchDoppel != 0;
    s.zweierlaubt = p.DoppelGetrennt != 0;
    s.Suchzeit = p.Suchzeit;
    o.innerClassGapsAllowed = p.LueckenErlaubt != 0;
    o.doublePeriodCountRespected = p.DoppelZahl != 0;
    o.withSubjectRoomProblems = p.FachraumFehlerErlaubt != 0;
    o.withTeacherRoomProblems = p.LehrerraumFehlerErlaubt != 0;
    o.withFixedUnitRoomViolations = p.FixraumFehlerErlaubt != 0;
    o.unitConditionsTested = p.BedingungenPruefen != 0;
    o.pathLengthsTested = p.WegePruefen != 0;
    o.lessonsAfterAfternoonForbidden = p.NachmittagVerbot != 0;
}

void LoadMoveSearchSets(const tdaten2& plan)
{
    ClearChainBans();
    // The sense is inverted: auchklzpruefen switched on gives NurFachraeume 0.
    moveChainSearch().Verschiebeparameter.NurFachraeume = programState().Settings.auchklzpruefen ? 0 : 1;
    const std::string special = programState().MainIniFile ? programState().MainIniFile->ReadString("Verschieben", "Sonderstunden", "") : "";
    const std::string classes = programState().MainIniFile ? programState().MainIniFile->ReadString("Verschieben", "ErlaubteKlassen", "") : "";
    DecodeSelectionSet(plan, special, EntityKind::SpecialHours, moveChainSearch().Verschiebeparameter.VerschiebbareSonderstunden);
    DecodeSelectionSet(plan, classes, EntityKind::Classes, moveChainSearch().Verschiebeparameter.ErlaubteKlassen);
    // An empty set stands for no restriction. For that reason an empty selection does not survive
    // saving and loading; it comes back as all graded classes.
    if (IsSetEmpty(moveChainSearch().Verschiebeparameter.ErlaubteKlassen))
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
            if (IsGradeClass(plan, k))
                IncludeSetMember(k, moveChainSearch().Verschiebeparameter.ErlaubteKlassen);
}

void SaveMoveSearchSets(const tdaten2& plan)
{
    // Without a main settings file nothing is written and the caller is not told.
    if (!programState().MainIniFile)
        return;
    programState().MainIniFile->WriteString("Verschieben", "Sonderstunden",
                             EncodeSelectionSet(plan, moveChainSearch().Verschiebeparameter.VerschiebbareSonderstunden, EntityKind::SpecialHours));
    programState().MainIniFile->WriteString("Verschieben", "ErlaubteKlassen",
                             EncodeSelectionSet(plan, moveChainSearch().Verschiebeparameter.ErlaubteKlassen, EntityKind::Classes));
}

// Clears the single-move bans only. The sets of banned teachers, classes and units stay as they
// are.
void ClearChainBans()
{
    moveChainSearch().KettenverboteZahl = 0;
    moveChainSearch().Kettenverbote.fill(TKettenVerbot{});
}

bool AddChainBan(const TKettenknoten& node, std::size_t k, bool any)
{
    // The array has 31 places and place 0 is not used, which leaves 30 bans. A link number outside
    // 1..kChainMaxLinks is refused with the same false.
    if (moveChainSearch().KettenverboteZahl >= 30 || k < 1 || k > kChainMaxLinks)
        return false;
    const TKettenglied& link = node.link[k];
    // The count is raised before it is used as index, so the first ban lands in place 1. A start
    // slot of 0 makes the ban hold for every start slot.
    moveChainSearch().Kettenverbote[++moveChainSearch().KettenverboteZahl] = {link.unit, any ? std::uint8_t{0} : link.from, link.to};
    return true;
}

// Must run again after VerboteneLehrer or VerboteneKlassen change, because IsChainMoveBanned looks
// only at the unit set built here. One banned teacher or class bans the whole ring: if units 4, 9
// and 12 are coupled and the teacher of 9 is banned, all three enter the set.
void BuildBannedUnitSet(const tdaten2& plan)
{
    ClearSet(moveChainSearch().VerboteneEinheiten);
    for (std::size_t lead = 1; lead <= plan.LeiteinheitenZahl; ++lead) {
        bool banned = false;
        ForEachRingUnit(plan, lead, [&](std::size_t u) {
            const TEinheit& e = *plan.unit(u);
            // The flag is overwritten for each unit, not accumulated. The result is right only
            // because the return below ends the walk at the first hit; otherwise a later unit
            // could reset it.
            banned = IsSetMember(e.Lehrer, moveChainSearch().VerboteneLehrer) || IsSetMember(e.Klasse, moveChainSearch().VerboteneKlassen);
            return !banned;
        });
        if (banned)
            ForEachRingUnit(plan, lead, [&](std::size_t u) { IncludeSetMember(u, moveChainSearch().VerboteneEinheiten); });
    }
}

// Asks the unit set first, which bans a unit for every slot, and then the single-move bans, which
// count for the whole ring of the unit they were recorded on.
bool IsChainMoveBanned(const tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to)
{
    if (IsSetMember(unit, moveChainSearch().VerboteneEinheiten))
        return true;
    for (std::size_t i = 1; i <= moveChainSearch().KettenverboteZahl; ++i) {
        const TKettenVerbot& v = moveChainSearch().Kettenverbote[i];
        if (!AreInSameCoupling(plan, unit, static_cast<std::size_t>(std::max(v.unit, 0))))
            continue;
        // A ban with start 0 and target 12 blocks the move 3 to 12 as well as 5 to 12, but not 12
        // to 3. With start 3 it blocks only 3 to 12.
        if (v.to == to && (v.from == 0 || v.from == from))
            return true;
    }
    return false;
}

bool NodeHasBannedMove(const tdaten2& plan, std::size_t i)
{
    // Record 0 exists in the store but is not a node, hence the lower bound of 1. The upper bound
    // is the store size, not the queue length.
    if (i < 1 || i >= moveChainSearch().Kettenknoten.size())
        return false;
    const TKettenknoten& node = moveChainSearch().Kettenknoten[i];
    for (std::size_t k = 1; k <= node.links; ++k) {
        const TKettenglied& link = node.link[k];
        if (IsChainMoveBanned(plan, static_cast<std::size_t>(std::max(link.unit, 0)), link.from, link.to))
            return true;
    }
    return false;
}

// Stores copies, so the node may leave the store afterwards. Call it after InitMoveChainSearch,
// which resets the count. With n = 0 no link is fixed, and both node checks then accept every node
// in the store.
void SetFixedLevels(const TKettenknoten& node, std::size_t n)
{
    n = std::min(n, kChainMaxLinks);
    for (std::size_t k = 1; k <= n; ++k)
        moveChainSearch().Pflichtstufen[k] = {node.link[k].unit, node.link[k].from, node.link[k].to};
    moveChainSearch().PflichtstufenZahl = static_cast<std::uint16_t>(n);
}

bool NodeKeepsFixedLevels(const tdaten2& plan, std::size_t i)
{
    if (i < 1 || i >= moveChainSearch().Kettenknoten.size())
        return false;
    const TKettenknoten& node = moveChainSearch().Kettenknoten[i];
    // A shorter chain cannot hold all fixed links; leaving here also keeps the comparison below
    // within the links the node has.
    if (node.links < moveChainSearch().PflichtstufenZahl)
        return false;
    // Compares place by place: fixed link k must be link k of the chain. NodeContainsFixedLevels
    // is the looser test that accepts them in another order.
    for (std::size_t k = 1; k <= moveChainSearch().PflichtstufenZahl; ++k)
        if (!sameMove(plan, node.link[k], moveChainSearch().Pflichtstufen[k]))
            return false;
    return true;
}

bool NodeContainsFixedLevels(const tdaten2& plan, std::size_t i)
{
    if (i < 1 || i >= moveChainSearch().Kettenknoten.size())
        return false;
    const TKettenknoten& node = moveChainSearch().Kettenknoten[i];
    // Only the leading links are searched, at least one if the chain has one. With
    // VerglichenStufen 5 and a chain of 2 links, 2 are looked at; with VerglichenStufen 0 only the
    // first.
    const std::size_t looked = std::min<std::size_t>(std::max<std::size_t>(moveChainSearch().VerglichenStufen, 1), node.links);
    for (std::size_t f = 1; f <= moveChainSearch().PflichtstufenZahl; ++f) {
        bool found = false;
        for (std::size_t k = 1; k <= looked && !found; ++k)
            found = sameMove(plan, node.link[k], moveChainSearch().Pflichtstufen[f]);
        if (!found)
            return false;
    }
    return true;
}

void DropNodesWithoutFixedLevels(const tdaten2& plan)
{
    if (moveChainSearch().PflichtstufenZahl == 0)
        return;
    std::int32_t i = 1;
    // The queue shrinks inside the loop, so its length is read anew each round. Kept proposals lie
    // above KnotenUntergrenze and are not touched.
    while (i <= moveChainSearch().KnotenZahl) {
        if (!NodeContainsFixedLevels(plan, static_cast<std::size_t>(i)))
            RemoveChainNode(i); // the last node now stands at i and is looked at next
        else
            ++i;
    }
}

void BuildTargetSlotSet(const tdaten2& plan, bool morningOnly)
{
    ClearSet(moveChainSearch().Zielslots);
    // Slots up to MorgenSlotZahl count as morning. With 50 slots and 30 of them in the morning,
    // morningOnly leaves 1..30 as targets.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (!morningOnly || s <= plan.MorgenSlotZahl)
            IncludeSetMember(s, moveChainSearch().Zielslots);
}

// Answers from the set built last, so BuildTargetSlotSet must have run for the plan in use.
bool IsTargetSlotAllowed(const tdaten2&, std::size_t slot)
{
    return IsSetMember(slot, moveChainSearch().Zielslots);
}

// A number outside 1..KettenverboteZahl gives an empty text, so places left over in the array are
// not shown as bans.
std::string FormatChainBan(const tdaten2& plan, std::size_t i)
{
    return i >= 1 && i <= moveChainSearch().KettenverboteZahl ? formatMove(plan, moveChainSearch().Kettenverbote[i]) : std::string();
}

std::string FormatFixedLevel(const tdaten2& plan, std::size_t i)
{
    return i >= 1 && i <= moveChainSearch().PflichtstufenZahl ? formatMove(plan, moveChainSearch().Pflichtstufen[i]) : std::string();
}

std::string FormatChainLink(const tdaten2& plan, const TKettenknoten& node, std::size_t k)
{
    // Only the array bound is checked, so k must lie within node.links for the text to describe a
    // link of the chain.
    if (k == 0 || k > kChainMaxLinks)
        return {};
    const TKettenglied& link = node.link[k];
    return PadToWidth(classShort(plan, link.unit), 5) + PadToWidth(teacherShort(plan, link.unit), 5) + " " +
           FormatSlotLabel(plan, link.from) + " -> " + FormatSlotLabel(plan, link.to);
}

} // namespace korva
