// The pool engine's building and closing: the unit and class records of a pool, the related units,
// the conditions and wishes, the parallel groups, and the class groups and partitions of a class pool.

#include "automatic/pool_engine.h"

#include "placement/place_unit.h"
#include "placement/plan_removal.h"
#include "placement/pool_settings.h"
#include "placement/pupil_slots.h"
#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/message_boxes.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// Every member of a is a member of b.
bool isSubset(const TAuswahlMenge& a, const TAuswahlMenge& b)
{
    // A bit that is set in a but clear in b survives the mask, and a single one ends the test.
    // With a = {1, 3} and b = {1, 2}, member 3 survives and the result is false. An empty a is a
    // subset of any b.
    for (std::size_t i = 0; i < TAuswahlMenge::kWords; ++i)
        if ((a.words[i] & ~b.words[i]) != 0)
            return false;
    return true;
}

} // namespace

// --- building and closing ---

bool Tpool::BuildPool(tdaten2& plan, const TAuswahlMenge& unitsIn, bool& problems, std::uint16_t options,
                      std::uint8_t kind, const TAuswahlMenge& classes, const AutomaticRules& rules)
{
    // The pool works on its own copy, because the test flags are changed just below and the
    // caller's rules must stay as they were handed in.
    m_rules = rules;
    m_plan = &plan;
    Automatikzustand = 0;
    m_ueStatistik = false;
    m_klStatistik = false;
    problems = false;
    // CreateUnitRecords strikes units from this copy that may not enter the pool, and
    // CreateClassRecords later receives the shortened set. This is one reason why the unit records
    // are built before the class records.
    TAuswahlMenge units = unitsIn;
    // The plan windows test by the program's pool tests while the pool is open: they change
    // with the pool's own.
    if (kind == 4)
        m_rules.PoolSetzTests &= ~SetzTest::DoppelVormittagsende;
    else
        m_rules.PoolSetzTests |= SetzTest::PseudoBelegt;
    // The class records read these bounds through Noon() when they work out their lunch window, so
    // they must be set before CreateClassRecords runs.
    m_noon = NoonBoundsOf(plan);
    ComputeClassDayLoads();
    // The user can agree here to have free days blocked, which changes the plan. The review
    // therefore stands before the records are created, so that they are computed from the plan as
    // it is after the answer.
    ReviewTeacherFreeDays();
    PreparePoolTeacherData(plan, m_rules.mitlbew, m_rules);
    ClearUndoRing();

    // The kind is stored before any record is created: CreateClassRecords fills the set of chosen
    // classes only for kind 0, and the partition methods return early for other kinds.
    m_art = kind;
    m_aktualisierungsprotokoll.clear();
    m_problemprotokoll.clear();
    m_ablaufprotokoll.clear();
    BuildEdgeSlotSet(plan, m_rules.Kernstundengrenze);
    m_klZahl = 0;
    m_ueZahl = 0;
    m_probleme.Anzahl = 0;

    // Each stage reports into a flag of its own, and the flags are joined afterwards. A stage that
    // finds nothing can then never hide a problem found by an earlier one.
    bool unitProblems = false;
    const bool ok = CreateUnitRecords(units, classes, unitProblems, options);

    // Pupils and teachers of the chosen units: which of them may run at the same time.
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (TUeRec* r = m_einheiten[u].get(); r && r->Poolmarke == 2) {
            // Only chosen units (mark 2) get their pupils collected. Dependent units (mark 4) take
            // no part in the compatibility pairs or in the parallel groups built from them.
            CollectCouplingPupils(plan, u, r->Schueler);
            r->Schuelerzahl = static_cast<std::uint16_t>(CountSetMembers(r->Schueler, 0, 2047));
            ClearSet(r->Kompatible);
        }
    if (kind == 4) {
        for (std::size_t a = 1; a < m_einheiten.size(); ++a) {
            TUeRec* ra = m_einheiten[a].get();
            if (!ra || ra->Poolmarke != 2)
                continue;
            // Each pair is visited once, with b above a, and entered in both records, so
            // Kompatible is symmetric. BuildParallelGroups relies on this when it links its graph
            // nodes in both directions. Two units are compatible when they share no pupil and no
            // teacher of a's ring teaches in b's ring.
            for (std::size_t b = a + 1; b < m_einheiten.size(); ++b) {
                TUeRec* rb = m_einheiten[b].get();
                if (!rb || rb->Poolmarke != 2 || !AreSetsDisjoint(ra->Schueler, rb->Schueler))
                    continue;
                bool sharedTeacher = false;
                // The flag is overwritten for each ring member. The callback therefore returns
                // false at the first shared teacher to end the walk; going on could replace the
                // hit with a later miss.
                ForEachRingUnit(plan, a, [&](std::size_t r) {
                    sharedTeacher = DoesRingContainTeacher(plan, plan.Einheiten[r]->Lehrer, b);
                    return !sharedTeacher;
                });
                if (!sharedTeacher) {
                    IncludeSetMember(b, ra->Kompatible);
                    IncludeSetMember(a, rb->Kompatible);
                }
            }
        }
        // Must follow the pair loop, because the groups are formed from the finished Kompatible
        // sets.
        BuildParallelGroups();
    }

    FindRelatedUnits();
    BuildConditionLists();
    ComputeUnitSlotWishes();
    // With the set filled, every unit counts as touched, so the first grading is not limited to
    // units changed by an earlier step.
    FillSet(m_beruehrt);
    RegradeTouchedUnits();

    bool classProblems = false;
    if (ok) {
        // CreateClassRecords compares these sums with each class's weekly hours, both to find
        // dependent classes and to mark complete ones. The sums in turn need the unit records, so
        // this call sits between the two.
        SumClassPoolHours();
        CreateClassRecords(units, classes, classProblems, options);
    }
    problems = unitProblems || classProblems;

    // Results of an earlier pool are dropped for every kind. Only kind 0 fills the groups,
    // partitions and slot sets again; in the other kinds they stay empty.
    m_gruppen.clear();
    m_partitionen.clear();
    for (auto& s : m_slotPartitionen)
        ClearSet(s);
    for (auto& s : m_slotEinheiten)
        ClearSet(s);
    m_slotKlassenBelegt.fill(0);
    if (kind == 0) {
        BuildClassPartitions(m_gewaehlteKlassen);
        ComputeSlotPartitions();
    }

    bool refreshProblems = false;
    // Unit records are refreshed first, because the class records build their slot lists from
    // them. Narrowing then reads those lists and may strike partitions from slots, which calls for
    // another round. The loop ends because narrowing only ever removes partitions and returns true
    // only when it removed one. It is the last operand, so it runs only for two or more chosen
    // classes with partitions present.
    do {
        RefreshUnitRecords(refreshProblems);
        RefreshClassRecords(refreshProblems);
    } while (kind == 0 && m_gewaehlteKlassenZahl > 1 && !m_partitionen.empty() && NarrowSlotPartitions());
    problems = problems || refreshProblems;

    // The urgent list is built only now, after the last round, so that it rests on records that
    // narrowing no longer changes.
    BuildUrgentList();
    ClearStepMarks();
    ClearStepStack();
    m_open = ok;
    // The plan windows and placing by hand go by the program's flag and, while it is set, test
    // by the open pool's tests.
    programState().PoolSetzTests = m_rules.PoolSetzTests;
    programState().PoolAktiv = m_open;
    m_probleme.Anzahl = 0;
    m_gespeicherteProbleme.Anzahl = 0;

    if (problems)
        ShowPlacementProblems();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    if (ok)
        BroadcastFormMessage(MsgPoolZustand, 1, 1);

    // The proposal starts with the class on show if a callback is set and that class is chosen,
    // otherwise with the chosen class of the lowest number. In pools of another kind than 0 the
    // chosen set is empty, so start ends as 0.
    std::uint16_t start = automaticServices().PoolShownClass ? automaticServices().PoolShownClass() : 0;
    if (!IsSetMember(start, m_gewaehlteKlassen)) {
        start = 0;
        for (std::size_t k = 1; k <= plan.KlassenZahl && start == 0; ++k)
            if (IsSetMember(k, m_gewaehlteKlassen))
                start = static_cast<std::uint16_t>(k);
    }
    ProposeNextPlacement(start);
    // All three undo marks begin at the same ring position, taken after the first proposal has
    // been made.
    m_undoStart = m_undoAutomatik = m_undoRest = CurrentUndoPosition();
    return ok;
}

bool Tpool::CreateUnitRecords(TAuswahlMenge& units, const TAuswahlMenge&, bool& problems, std::uint16_t options)
{
    // Builds one record per coupling ring, stored under the number of its lead unit, so
    // m_einheiten[u] is null for each unit outside the pool and index 0 stays unused. Units that
    // may not be pooled are also removed from the caller's set. If the records already exist, only
    // the chosen set is replaced and nothing is rebuilt.
    tdaten2& plan = *m_plan;
    ClearSet(m_gewaehlteEinheiten);
    ClearSet(m_gepoolteEinheiten);
    if (m_einheitenListe) {
        m_gewaehlteEinheiten = units;
        return true;
    }
    // All units are reset here, not just the lead units. The marks below are added with |= to each
    // ring member, so a bit left from an earlier pool would survive and make a unit look pooled.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        plan.Einheiten[u]->Poolstatus = 0;
    m_einheiten.clear();
    m_einheiten.resize(plan.LeiteinheitenZahl + 1u);
    m_einheitenListe = true;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit& e = *plan.Einheiten[u];
        // Such a unit gets no record even if it was chosen. Striking it from the set keeps it out
        // of m_gewaehlteEinheiten and out of the search for dependent classes.
        if ((e.Flags & (0x20 | 0x80)) != 0 || e.PoolIgnorieren == 1) {
            ExcludeSetMember(u, units);
            continue;
        }
        // A unit that was not chosen joins as dependent only if the option asks for it, it still
        // has hours to place and it collides with a chosen unit. A fully placed unit is left out.
        const bool chosen = IsSetMember(u, units);
        const bool dependent = !chosen && (options & kPoolOptionDependentUnits) != 0 && e.Verplant < e.Wochenstunden &&
                               HasCollidingUnitInSet(plan, u, units);
        if (!chosen && !dependent)
            continue;
        auto r = std::make_unique<TUeRec>(*this, plan, static_cast<std::uint16_t>(u));
        const int block = r->BlockSize();
        const int h = e.Wochenstunden;
        // True for units with 2 or 3 weekly hours, for units that make exactly two blocks, and for
        // 5 hours with at least two required doubles. The division drops the remainder: 4 hours in
        // blocks of 2 give 2 and qualify, as do 5 hours in blocks of 2, while 4 hours in single
        // periods give 4 and do not. Units without concentration demand never qualify.
        r->Verteilen = h > 0 && !HasNoConcentrationDemand(plan, u) &&
                       (h == 2 || h == 3 || h / block == 2 || (h == 5 && e.MinDoppelstunden >= 2));
        // Together with bit 1, a chosen ring ends with Poolstatus 3 and a dependent ring with 5.
        // Tests with & 6 accept both, tests for == 2 on the record's mark accept chosen units
        // only.
        const std::uint16_t mark = chosen ? 2 : 4;
        ForEachRingUnit(plan, u, [&](std::size_t ring) { plan.Einheiten[ring]->Poolstatus |= 1; });
        r->Initialize();
        r->Klassengruppe = 0;
        r->Parallelgruppe = 0;
        r->Poolmarke = mark;
        ForEachRingUnit(plan, u, [&](std::size_t ring) { plan.Einheiten[ring]->Poolstatus |= mark; });
        ClearSet(r->Verboten);
        // The list takes ownership here and r is empty afterwards, so anything that still has to
        // be set on the record belongs above this line.
        m_einheiten[u] = std::move(r);
        ++m_ueZahl;
        IncludeSetMember(u, m_gepoolteEinheiten);
    }
    m_gewaehlteEinheiten = units;
    m_ueStatistik = true;
    return true;
}

void Tpool::SumClassPoolHours()
{
    // Works out how many hours each class would have once the whole pool is placed: the hours it
    // has now plus the open hours of each pooled unit. A class with 20 placed hours and a unit of
    // 4 hours, 1 of them placed, comes to 23.
    tdaten2& plan = *m_plan;
    m_stundenNachPool.fill(0);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        m_stundenNachPool[k] = plan.Klassen[k]->VerplanteStunden;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        if (!m_einheiten[u])
            continue;
        // Several members of one ring can belong to the same class although they run at the same
        // time. This set makes the ring count once per class. The max below keeps an overplaced
        // unit from lowering the sum.
        TAuswahlMenge counted;
        ForEachRingUnit(plan, u, [&](std::size_t r) {
            const TEinheit& e = *plan.Einheiten[r];
            if (e.Klasse == 0 || IsSetMember(e.Klasse, counted))
                return;
            IncludeSetMember(e.Klasse, counted);
            m_stundenNachPool[e.Klasse] =
                static_cast<std::uint16_t>(m_stundenNachPool[e.Klasse] + std::max(0, e.Wochenstunden - e.Verplant));
        });
    }
}

bool Tpool::CreateClassRecords(const TAuswahlMenge& units, TAuswahlMenge chosen, bool& problems,
                               std::uint16_t options)
{
    // Returns true only when this call built the records; with the list already present it just
    // derives the chosen set again. The parameter chosen is a copy, so striking classes from it
    // does not reach the caller.
    tdaten2& plan = *m_plan;
    bool created = false;
    if (!m_klassenListe) {
        TAuswahlMenge extended = chosen;
        // Dependent classes are those met by a ring of the chosen units whose hours reach their
        // weekly target once the pool is placed. They get a record, but without bit 2 they are not
        // refreshed and never count as chosen.
        if (options & kPoolOptionDependentClasses)
            for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
                if (IsSetMember(u, units))
                    ForEachRingUnit(plan, u, [&](std::size_t r) {
                        const std::size_t k = plan.Einheiten[r]->Klasse;
                        if (plan.schoolClass(k) && m_stundenNachPool[k] >= plan.Klassen[k]->Wochenstunden)
                            IncludeSetMember(k, extended);
                    });
        m_klassen.clear();
        m_klassen.resize(plan.KlassenZahl + 1u);
        m_klassenListe = true;
        created = true;
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
            const tkla2& klasse = *plan.Klassen[k];
            // Pseudo classes get no record, whether they were chosen by the user or reached
            // through a coupling.
            if (klasse.Klassenflags & ClassFlag::Pseudo) {
                ExcludeSetMember(k, chosen);
                ExcludeSetMember(k, extended);
                continue;
            }
            if (!IsSetMember(k, extended))
                continue;
            auto r = std::make_unique<TKlRec>(*this, plan, static_cast<std::uint16_t>(k));
            // Marke is put together from 24 for a class that will be complete after the pool and 2
            // for a chosen one, so a chosen and complete class carries 26. Later code tests only
            // bit 2 to tell whether a class was chosen.
            r->Marke = 0;
            if (m_stundenNachPool[k] >= klasse.Wochenstunden)
                r->Marke = 24;
            if (IsSetMember(k, chosen))
                r->Marke |= 2;
            r->Initialize();
            // A day may normally leave two edge periods free. The value drops to 1 only when the
            // class has exactly one hour less than the week has morning slots: with 30 slots, 29
            // hours give 1, while 28 and 30 hours both leave 2.
            r->RandProTag = 2;
            if (klasse.Wochenstunden < plan.MorgenSlotZahl && plan.MorgenSlotZahl - klasse.Wochenstunden < 2)
                r->RandProTag = static_cast<std::uint8_t>(plan.MorgenSlotZahl - klasse.Wochenstunden);
            ClearSet(r->Mittagspausen);
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
                if (klasse.Plan[s] == -13)
                    IncludeSetMember(s, r->Mittagspausen);
            m_klassen[k] = std::move(r);
            ++m_klZahl;
        }
        // The records' first computation, once every record exists. The unit records have
        // not computed their slots yet, so what it finds missing is no problem of the plan:
        // the refresh that follows the build recomputes every record and collects the real ones.
        bool beforeUnitRefresh = false;
        // This is the only pass that asks for the message about too little room;
        // RefreshClassRecords passes false, so the repeated refreshes do not show it again.
        for (std::size_t k = 1; k < m_klassen.size(); ++k)
            if (m_klassen[k])
                m_klassen[k]->ComputePossibilities(true, beforeUnitRefresh);
    }
    // Rebuilt from the records, so pseudo classes dropped above cannot appear. Kinds other than 0
    // leave the set empty and the count at 0, which switches off all steps that need several
    // chosen classes.
    ClearSet(m_gewaehlteKlassen);
    m_gewaehlteKlassenZahl = 0;
    if (m_art == 0)
        for (std::size_t k = 1; k < m_klassen.size(); ++k)
            if (m_klassen[k] && (m_klassen[k]->Marke & 2)) {
                IncludeSetMember(k, m_gewaehlteKlassen);
                ++m_gewaehlteKlassenZahl;
            }
    m_klStatistik = true;
    return created;
}

void Tpool::FindRelatedUnits()
{
    // Two units are related when their rings share a teacher or a class, or when both carry the
    // same condition. Every lead unit of the plan is tried as partner, including units outside the
    // pool.
    tdaten2& plan = *m_plan;
    const std::size_t n = plan.LeiteinheitenZahl;
    // The teachers and classes of every ring once, so that each pair costs a few word tests.
    std::vector<WordSet<13>> teachers(n + 1);
    std::vector<WordSet<13>> classesOf(n + 1);
    for (std::size_t u = 1; u <= n; ++u)
        ForEachRingUnit(plan, u, [&](std::size_t r) {
            IncludeSetMember(plan.Einheiten[r]->Lehrer, teachers[u]);
            IncludeSetMember(plan.Einheiten[r]->Klasse, classesOf[u]);
        });
    for (std::size_t u = 1; u <= n; ++u) {
        // Member 0 stands for a missing teacher or class. Left in, it would make any two units
        // without a teacher collide with each other.
        ExcludeSetMember(0, teachers[u]);
        ExcludeSetMember(0, classesOf[u]);
    }
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u])
            ClearSet(m_einheiten[u]->Verwandte);
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        TUeRec* r = m_einheiten[u].get();
        if (!r || r->Poolmarke != 2)
            continue;
        // Condition 0 means none, hence the extra test before comparing; otherwise all units
        // without a condition would be related.
        const std::uint16_t condition = plan.Einheiten[u]->Bedingung;
        for (std::size_t v = 1; v <= n; ++v) {
            if (v == u)
                continue;
            const bool collide = !AreSetsDisjoint(teachers[u], teachers[v]) ||
                                 !AreSetsDisjoint(classesOf[u], classesOf[v]) ||
                                 (condition != 0 && condition == plan.Einheiten[v]->Bedingung);
            if (!collide)
                continue;
            // The relation is mirrored only into records with mark 2. The Verwandte sets of
            // dependent units were cleared above and stay empty.
            IncludeSetMember(v, r->Verwandte);
            if (TUeRec* other = UnitRecord(v); other && other->Poolmarke == 2)
                IncludeSetMember(u, other->Verwandte);
        }
    }
}

void Tpool::BuildConditionLists()
{
    // Index c of the list is the number of the condition, with entry 0 unused. A condition that
    // cannot be found keeps the default entry, so its units are still listed, just without an Art
    // taken from the plan.
    const tdaten2& plan = *m_plan;
    m_bedingungen.assign(plan.BedingungenZahl + 1u, TPoolVbed{});
    for (std::size_t c = 1; c <= plan.BedingungenZahl; ++c)
        if (const TBedingung* b = plan.condition(c))
            m_bedingungen[c].Art = b->Art;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit& e = *plan.Einheiten[u];
        // A number beyond the list is skipped rather than used as an index. Poolstatus & 6 lets in
        // chosen and dependent units, so the marks must have been set by CreateUnitRecords before
        // this runs.
        if (e.Bedingung != 0 && e.Bedingung <= plan.BedingungenZahl && (e.Poolstatus & 6) != 0)
            m_bedingungen[e.Bedingung].Einheiten.push_back(static_cast<std::uint16_t>(u));
    }
}

void Tpool::ComputeUnitSlotWishes()
{
    // The wishes are computed once per build and kept in the record. The class ratings later read
    // the sum at index 0 and the teachers' share at index 2, so the order of the parts must not
    // change.
    for (std::size_t u = 1; u < m_einheiten.size(); ++u) {
        TUeRec* r = m_einheiten[u].get();
        if (!r)
            continue;
        for (std::size_t s = 1; s <= m_plan->SlotZahl; ++s) {
            CouplingTimeWishes parts;
            r->Wunsch[s][0] = SumCouplingTimeWishes(*m_plan, u, s, parts);
            r->Wunsch[s][1] = parts.classes;
            r->Wunsch[s][2] = parts.teachers;
            r->Wunsch[s][3] = parts.subjects;
            r->Wunsch[s][4] = 0; // no fourth part: see SumCouplingTimeWishes
        }
    }
}

void Tpool::BuildParallelGroups()
{
    const tdaten2& plan = *m_plan;
    // Graph nodes count from 1, so entry 0 is a filler and nodes[l] gives the unit of node l.
    // Units beyond the node set's capacity are not entered and keep Parallelgruppe 0 from their
    // creation.
    std::vector<std::size_t> nodes(1, 0);
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u] && m_einheiten[u]->Poolmarke == 2 && nodes.size() < TKnotenMenge::kMembers - 1)
            nodes.push_back(u);
    TMyGraph graph;
    graph.SetSize(nodes.size() - 1, 2);
    // Looks at the class of the lead unit alone. Units without a class get year 0 and can
    // therefore be linked with one another.
    const auto yearOf = [&](std::size_t u) {
        const tkla2* k = plan.schoolClass(plan.Einheiten[u]->Klasse);
        return k ? k->Jahrgangsstufe : 0;
    };
    // An edge needs compatible units with equal weekly hours in the same year. Each group is a
    // clique, which means that any two of its members fit together, not merely neighbours along a
    // chain.
    for (std::size_t l = 1; l < nodes.size(); ++l)
        for (std::size_t m = 1; m < nodes.size(); ++m)
            if (l != m && IsSetMember(nodes[m], m_einheiten[nodes[l]]->Kompatible) &&
                plan.Einheiten[nodes[l]]->Wochenstunden == plan.Einheiten[nodes[m]]->Wochenstunden &&
                yearOf(nodes[l]) == yearOf(nodes[m]))
                AssignNodeSetMember(m, graph.Node(l).Nachbarn, true);
    graph.PartitionIntoCliques(2047);
    m_parallelgruppen.assign(static_cast<std::size_t>(graph.GroupCount()) + 2, TParallelgruppe{});
    for (TParallelgruppe& g : m_parallelgruppen)
        FillSet(g.Slots2);
    for (std::size_t l = 1; l < nodes.size(); ++l) {
        const std::size_t group = static_cast<std::size_t>(graph.Node(l).Gruppe);
        m_einheiten[nodes[l]]->Parallelgruppe = static_cast<std::uint16_t>(group);
        IncludeSetMember(nodes[l], m_parallelgruppen[group].Einheiten);
    }
}

// --- class groups and partitions of a class pool ---

void Tpool::BuildClassPartitions(const TAuswahlMenge& classes)
{
    // Units are first grouped by the exact set of chosen classes their ring reaches. A partition
    // is then a choice of groups that do not overlap and together cover all chosen classes, so
    // that every class has a lesson at the same time. For classes 1, 2 and 3 the groups {1, 2} and
    // {3} make one partition.
    const tdaten2& plan = *m_plan;
    m_gruppen.clear();
    m_partitionen.clear();
    m_partitionenAbgebrochen = false;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        TUeRec* r = UnitRecord(u);
        if (!r || r->Poolmarke != 2)
            continue;
        // Classes outside the selection are ignored, and a class found on several ring members
        // counts once. A unit that reaches no chosen class belongs to no group.
        TAuswahlMenge reached;
        std::uint16_t count = 0;
        ForEachRingUnit(plan, u, [&](std::size_t ring) {
            const std::size_t k = plan.Einheiten[ring]->Klasse;
            if (IsSetMember(k, classes) && !IsSetMember(k, reached)) {
                IncludeSetMember(k, reached);
                ++count;
            }
        });
        if (count == 0)
            continue;
        const std::uint16_t hours = plan.Einheiten[u]->Wochenstunden;
        auto it = std::find_if(m_gruppen.begin(), m_gruppen.end(),
                               [&](const TKlassengruppe& g) { return g.Klassen == reached; });
        if (it != m_gruppen.end()) {
            IncludeSetMember(u, it->Einheiten);
            it->Stunden = static_cast<std::uint16_t>(it->Stunden + hours);
        } else if (m_gruppen.size() < kMaxKlassengruppen) {
            TKlassengruppe g;
            g.Klassen = reached;
            g.Klassenzahl = count;
            IncludeSetMember(u, g.Einheiten);
            g.Stunden = hours;
            m_gruppen.push_back(g);
        }
    }
    // Groups with many classes come first. The order must be final before the search, because
    // partitions refer to groups by their position.
    for (std::size_t i = 0; i < m_gruppen.size(); ++i)
        for (std::size_t j = i + 1; j < m_gruppen.size(); ++j)
            if (m_gruppen[j].Klassenzahl > m_gruppen[i].Klassenzahl)
                std::swap(m_gruppen[i], m_gruppen[j]);
    for (std::size_t g = 0; g < m_gruppen.size(); ++g)
        m_gruppen[g].Partitionszahl = 0;

    // With a single chosen class there is nothing to combine; the groups are kept and no
    // partitions are formed.
    if (m_art != 0 || m_gewaehlteKlassenZahl < 2)
        return;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u] && m_einheiten[u]->Poolmarke == 2)
            ClearSet(m_einheiten[u]->Partitionen);

    // Depth first over the groups in their order. A branch whose classes the remaining
    // groups cannot complete is cut; it could record nothing. The search stops at 500
    // partitions and after a fixed number of steps, so that many small couplings cannot make
    // the build hang.
    const std::size_t n = m_gruppen.size();
    // rest[i] is the union of the classes of group i and all groups after it, filled from the
    // back, with rest[n] empty. It answers in one step whether the groups still ahead can complete
    // a cover.
    std::vector<TAuswahlMenge> rest(n + 1);
    for (std::size_t i = n; i-- > 0;)
        UniteSets(rest[i + 1], m_gruppen[i].Klassen, rest[i]);
    std::vector<std::size_t> stack;
    TAuswahlMenge covered;
    std::size_t steps = 0;
    // Sets hold groups and partitions by numbers from 1, while the vectors count from 0. Hence g +
    // 1 here, the size after push_back as the partition's number, and p - 1 wherever a partition
    // is read back.
    const auto record = [&]() {
        TPartition p;
        std::uint16_t least = 0;
        for (std::size_t g : stack) {
            IncludeSetMember(g + 1, p.Gruppen);
            UniteSets(p.Einheiten, m_gruppen[g].Einheiten, p.Einheiten);
            least = least == 0 ? m_gruppen[g].Stunden : std::min(least, m_gruppen[g].Stunden);
        }
        p.MinStunden = least;
        m_partitionen.push_back(p);
        const std::size_t number = m_partitionen.size();
        for (std::size_t g : stack) {
            IncludeSetMember(number, m_gruppen[g].Partitionen);
            ++m_gruppen[g].Partitionszahl;
        }
        for (std::size_t u = 1; u < m_einheiten.size(); ++u)
            if (m_einheiten[u] && m_einheiten[u]->Poolmarke == 2 && IsSetMember(u, p.Einheiten))
                IncludeSetMember(number, m_einheiten[u]->Partitionen);
    };
    // Take A = {1, 2}, B = {1}, C = {2}, D = {3} for classes 1 to 3. Starting with A, groups B and
    // C overlap and D completes the cover, giving A+D. Starting with B gives B+C+D. Starting with
    // C, class 1 is out of reach and the search ends.
    const auto search = [&](auto&& self, std::size_t from) -> void {
        for (std::size_t g = from; g < n; ++g) {
            // Both limits stay exceeded once reached, so the outer levels stop at this test too
            // when the inner call returns.
            if (m_partitionen.size() >= kMaxPartitionen || ++steps > kMaxPartitionSearchSteps) {
                m_partitionenAbgebrochen = true;
                return;
            }
            TAuswahlMenge reachable;
            UniteSets(covered, rest[g], reachable);
            if (!isSubset(classes, reachable))
                return; // the later groups cannot cover the classes either
            if (!AreSetsDisjoint(covered, m_gruppen[g].Klassen))
                continue;
            const TAuswahlMenge before = covered;
            UniteSets(covered, m_gruppen[g].Klassen, covered);
            stack.push_back(g);
            // A full cover is not extended, since any further group would overlap it. covered and
            // stack are shared by all levels, so both must be put back before the next group is
            // tried.
            if (isSubset(classes, covered))
                record();
            else
                self(self, g + 1);
            stack.pop_back();
            covered = before;
        }
    };
    search(search, 0);
    // Partitions missing from the list would forbid slots that are free for their units: a
    // cut-off enumeration is dropped and the pool places without the partition narrowing.
    if (m_partitionenAbgebrochen) {
        // The groups themselves stay; only the partitions and the numbers pointing to them go, so
        // that no set refers to a missing entry. The empty list also makes BuildPool finish after
        // one refresh.
        m_partitionen.clear();
        for (TKlassengruppe& g : m_gruppen) {
            ClearSet(g.Partitionen);
            g.Partitionszahl = 0;
        }
        for (std::size_t u = 1; u < m_einheiten.size(); ++u)
            if (m_einheiten[u])
                ClearSet(m_einheiten[u]->Partitionen);
    }
}

void Tpool::ComputeSlotPartitions()
{
    // For each slot this keeps the partitions that agree with what is already placed there. If the
    // slot holds a unit that occurs only in partition 2, just partition 2 remains, and
    // m_slotEinheiten becomes the union of that partition's units.
    const tdaten2& plan = *m_plan;
    if (m_art != 0 || m_gewaehlteKlassenZahl < 2)
        return;
    TPartitionsMenge all;
    for (std::size_t p = 1; p <= m_partitionen.size(); ++p)
        IncludeSetMember(p, all);
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        std::uint16_t lessons = 0;
        TPartitionsMenge possible = all;
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
            if (!IsSetMember(k, m_gewaehlteKlassen))
                continue;
            // Positive entries are unit numbers; free, blocked and break slots are zero or
            // negative and restrict nothing.
            const std::int16_t entry = plan.Klassen[k]->Plan[s];
            if (entry <= 0)
                continue;
            ++lessons;
            // A class's plan can name any member of a ring, but records exist only under the lead
            // unit. A placed unit outside the chosen ones still counts as a lesson yet leaves the
            // partitions as they are.
            const std::size_t lead = leadUnit(static_cast<std::size_t>(entry));
            const TUeRec* r = UnitRecord(lead);
            if (r && r->Poolmarke == 2)
                IntersectSets(possible, r->Partitionen, possible);
        }
        m_slotKlassenBelegt[s] = lessons;
        m_slotPartitionen[s] = possible;
        ClearSet(m_slotEinheiten[s]);
        for (std::size_t p = 1; p <= m_partitionen.size(); ++p)
            if (IsSetMember(p, possible))
                UniteSets(m_slotEinheiten[s], m_partitionen[p - 1].Einheiten, m_slotEinheiten[s]);
    }
}

bool Tpool::NarrowSlotPartitions()
{
    // Strikes a partition from a slot as soon as one chosen class could not be served by it there.
    // It uses the candidate lists of the class records, so RefreshClassRecords must have run
    // before. Returns whether anything was struck.
    const tdaten2& plan = *m_plan;
    bool changed = false;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        bool slotChanged = false;
        for (std::size_t p = 1; p <= m_partitionen.size(); ++p) {
            if (!IsSetMember(p, m_slotPartitionen[s]))
                continue;
            const TAuswahlMenge& units = m_partitionen[p - 1].Einheiten;
            for (std::size_t k = 1; k < m_klassen.size(); ++k) {
                const TKlRec* r = m_klassen[k].get();
                // A class makes no demand on the partition if its slot is already taken or
                // blocked, or if it is an edge slot that may stay empty.
                if (!r || !IsSetMember(k, m_gewaehlteKlassen) || plan.Klassen[k]->Plan[s] != 0 ||
                    IsSetMember(s, r->Rand))
                    continue;
                bool served = false;
                // A class counts as served by a unit that can start in this slot, or by a longer
                // block that starts earlier and reaches into it.
                for (std::size_t i = 1; i <= r->Anzahl[s] && !served; ++i)
                    served = IsSetMember(r->Liste[s][i], units);
                for (std::size_t i = 1; i <= r->Blockanzahl[s] && !served; ++i)
                    served = IsSetMember(r->Blockliste[s][i], units);
                if (!served) {
                    ExcludeSetMember(p, m_slotPartitionen[s]);
                    slotChanged = changed = true;
                    break;
                }
            }
        }
        // The union cannot be reduced by subtracting one partition, because its units may also
        // belong to others that remain. It is therefore built anew from those left.
        if (slotChanged) {
            ClearSet(m_slotEinheiten[s]);
            for (std::size_t p = 1; p <= m_partitionen.size(); ++p)
                if (IsSetMember(p, m_slotPartitionen[s]))
                    UniteSets(m_slotEinheiten[s], m_partitionen[p - 1].Einheiten, m_slotEinheiten[s]);
        }
    }
    return changed;
}

void Tpool::ApplyDayConditions()
{
    // For conditions with Art 4, a day used by one unit of the condition is to be used by the
    // others as well. Old reservations are cleared first, since they would otherwise count as use
    // of the day and keep renewing themselves.
    const tdaten2& plan = *m_plan;
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (m_einheiten[u])
            m_einheiten[u]->Tagesreservierung.fill(0);
    for (std::size_t c = 1; c < m_bedingungen.size(); ++c) {
        const TPoolVbed& b = m_bedingungen[c];
        if (b.Art != 4 || b.Einheiten.empty())
            continue;
        for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
            // A reservation made for a condition with a lower number counts as well, so one
            // condition can bring a day into play for the next through a shared unit.
            bool anyOnDay = false;
            for (std::uint16_t u : b.Einheiten) {
                const TUeRec* r = UnitRecord(u);
                anyOnDay = anyOnDay || (r && (r->VerplantAmTag[d] > 0 || r->Tagesreservierung[d] > 0)) ||
                           (!r && IsUnitPlacedOnDay(plan, u, d));
            }
            if (!anyOnDay)
                continue;
            for (std::uint16_t u : b.Einheiten) {
                TUeRec* r = UnitRecord(u);
                if (!r || r->OffeneStunden <= 0 || r->VerplantAmTag[d] > 0 || r->Tagesreservierung[d] > 0)
                    continue;
                // Reserved only if the day still offers room for a whole block. With blocks of 2,
                // one possible period in the morning and one in the afternoon add up to 2 and
                // pass. An existing higher Pflicht is kept by the max.
                if (r->MoeglichVorm[d] + r->MoeglichNachm[d] >= r->BlockSize()) {
                    // The reserved day must take a block now, so that the class records that
                    // follow count it among the day's compulsory hours.
                    r->Tagesreservierung[d] = 1;
                    r->Pflicht[d] = static_cast<std::uint8_t>(std::max<int>(r->Pflicht[d], r->BlockSize()));
                }
            }
        }
    }
}

void Tpool::RefreshUnitRecords(bool& problems)
{
    // Dependent units are refreshed along with the chosen ones, because the classes' slot lists
    // can contain both. For class records the matching method takes only the chosen.
    for (std::size_t u = 1; u < m_einheiten.size(); ++u)
        if (TUeRec* r = m_einheiten[u].get(); r && (r->Poolmarke & 6) != 0)
            r->Update(true, problems);
}

void Tpool::RefreshClassRecords(bool& problems)
{
    for (std::size_t k = 1; k < m_klassen.size(); ++k)
        if (TKlRec* r = m_klassen[k].get(); r && (r->Marke & 2))
            r->ComputePossibilities(false, problems);
}

void Tpool::FreeUnitRecords()
{
    // The flag must fall together with the list: while it is set, CreateUnitRecords builds
    // nothing.
    m_einheiten.clear();
    m_einheitenListe = false;
    m_ueZahl = 0;
}

void Tpool::FreeClassRecords()
{
    // Entries of -2, which ComputePossibilities counts as breaks, are turned back into free slots.
    // This has to happen before the list is cleared, as the records tell which classes are
    // concerned. Without a plan there is nothing to restore.
    if (m_plan)
        for (std::size_t k = 1; k < m_klassen.size(); ++k)
            if (m_klassen[k])
                for (std::size_t s = 1; s <= m_plan->SlotZahl; ++s)
                    if (m_plan->Klassen[k]->Plan[s] == -2)
                        m_plan->Klassen[k]->Plan[s] = 0;
    m_klassen.clear();
    m_klassenListe = false;
    m_klZahl = 0;
}

void Tpool::ReviewTeacherFreeDays()
{
    // State 2 leads to a message naming the teachers whose free days can no longer be kept. State
    // 1 means that the free days are settled; those teachers are collected and blocked only if the
    // user agrees.
    tdaten2& plan = *m_plan;
    std::string lost;
    std::string fixed;
    std::vector<std::size_t> fixedTeachers;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TAuswahlMenge days;
        const std::uint8_t state = CheckTeacherFreeDays(plan, t, days);
        if (state == 2)
            lost += "\r" + GetTeacherFullName(plan, t);
        else if (state == 1) {
            fixed += "\r" + GetTeacherFullName(plan, t);
            fixedTeachers.push_back(t);
        }
    }
    // The literals are split after the umlaut's hex escape because a following f would be read as
    // another hex digit. Keep the split when changing the text.
    if (!lost.empty())
        ShowPlainMessage("Die freien Tage k\xF6nnen bei folgenden Lehrkr\xE4" "ften\rnicht mehr eingehalten werden:\r" +
                         lost + "\rDie Zahl ihrer freien Tage in den Lehrerdaten verringern oder ihre Sperrzeiten lockern.");
    if (fixed.empty() ||
        !ConfirmYesNo("Bei den folgenden Lehrkr\xE4" "ften sind die\rfreien Tage nun festgelegt:\r" + fixed +
                      "\rSollen die freien Tage jetzt gesperrt werden?"))
        return;
    for (std::size_t t : fixedTeachers) {
        TAuswahlMenge days;
        // The first pass kept only the teachers' numbers, so the days are worked out again here. A
        // teacher whose state is no longer 1 by now is left alone.
        if (CheckTeacherFreeDays(plan, t, days) != 1)
            continue;
        for (std::size_t d = 1; d <= plan.TageZahl; ++d)
            if (IsSetMember(d, days))
                MarkTeacherFreeDay(plan, t, d, true, true);
    }
}

bool Tpool::ClosePool()
{
    // While the automatic is running the pool stays fully intact: the refusal comes before
    // anything is freed.
    if (Automatikzustand != 0) {
        ShowPlainMessage("Zuerst die Automatik beenden");
        return false;
    }
    FreeUnitRecords();
    FreeClassRecords();
    m_aktualisierungsprotokoll.clear();
    m_problemprotokoll.clear();
    m_ablaufprotokoll.clear();
    ClearSet(m_gewaehlteEinheiten);
    ClearSet(m_gepoolteEinheiten);
    ClearStepMarks();
    m_parallelgruppen.clear();
    m_open = false;
    programState().PoolAktiv = false;
    if (m_plan)
        for (std::size_t u = 1; u <= m_plan->LeiteinheitenZahl; ++u)
            m_plan->Einheiten[u]->Poolstatus = 0;
    // Sent last, when the records are gone and the flag is down, so that windows reacting to the
    // messages already find the pool closed. BuildPool sends the same message with 1 at the end.
    BroadcastFormMessage(MsgPoolZustand, 1, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    return true;
}

} // namespace korva
