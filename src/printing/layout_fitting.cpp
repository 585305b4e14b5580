/*
 * Prepares a layout for output: rebuilds the automatic separator filters from the plan, makes list
 * heads and cells agree in size, and enlarges a cell's grid until its records find room.
 * FitLayoutSizes goes through the elements by rising index and relies on mothers standing before
 * their daughters. The grid functions work only on the counts and scales passed in, and the last
 * functions reset, save and restore the run state held in Zustand and Zaehler.
 */
#include "printing/layout_fitting.h"

#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/print_layout.h"

#include <algorithm>
#include <cmath>

namespace korva {

namespace {

// Rounds up for a not below 0: 7 records on 3 lines need (7 + 2) / 3 = 3 columns. A divisor of 0
// or less gives a back unchanged.
int CeilDiv(int a, int b) { return b <= 0 ? a : (a + b - 1) / b; }
int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

} // namespace

// Recomputes the filter from the special bits in the low four bits of YNach. Without such bits the
// function leaves the filter as it is, so a selection made by hand survives.
void BuildAutomaticFilterSet(const tdaten2& plan, tdruckformat2& layout, int index)
{
    tvformatelement2* e = layout.element(index);
    if (!e || (e->Art != kArtFilter && e->Art != kArtZeilenSpaltenfilter))
        return;
    const char L = e->Sort;
    // Older layouts kept the separators in W_art.
    const std::uint16_t old = e->W_art & 0x300;
    if (old) {
        std::int16_t bits = 0;
        if (old == 0x100 && (L == 'S' || L == 's')) bits = kFilterPause;
        else if (old == 0x100 && L == 'k') bits = kFilterKlassenstufe;
        else if (old == 0x200 && (L == 'S' || L == 's')) bits = kFilterMittagspause;
        else if (old == 0x300 && L == 'S') bits = kFilterTageswechsel;
        // Moves the old form over once: the low four bits of YNach are replaced, its other bits
        // stay, and the mark in W_art is cleared so that later calls skip this block.
        e->YNach = static_cast<std::int16_t>((e->YNach & ~0xF) | bits);
        e->W_art = static_cast<std::uint16_t>(e->W_art & ~0x300);
    }
    const int bits = e->YNach & 0xF;
    if (bits == 0)
        return;
    const tvformatelement2* mother = layout.element(e->Mutter);
    // A separator between positions 5 and 6 belongs to 6 when the loop runs upward but to 5 when
    // it runs downward, so for a descending mother each position is lowered by one.
    const int d = mother && !mother->Aufsteigend ? 1 : 0;
    ClearSet(e->Filter);
    const auto add = [&](int m) {
        if (m >= 0)
            IncludeSetMember(static_cast<std::size_t>(m), e->Filter);
    };
    // Turns a chronological position into a slot number, with 0 for a position outside the plan.
    const auto slotAt = [&](int p) -> std::size_t { return p >= 1 && p <= plan.SlotZahl ? plan.SlotChronologisch[static_cast<std::size_t>(p)] : 0; };
    if ((bits & kFilterKlassenstufe) && L == 'k') {
        // The first class starts a group in any case. Grades 5, 5, 6 give the members 1 and 3, or
        // 0 and 2 when descending.
        add(1 - d);
        for (std::size_t c = 2; c <= plan.KlassenZahl; ++c)
            if (plan.schoolClass(c) && plan.schoolClass(c - 1)
                && plan.schoolClass(c)->Jahrgangsstufe != plan.schoolClass(c - 1)->Jahrgangsstufe)
                add(static_cast<int>(c) - d);
    }
    if (bits & kFilterPause) {
        if (L == 'S') {
            for (int p = 1; p <= plan.SlotZahl; ++p) {
                const std::size_t s = slotAt(p);
                const std::size_t day = plan.SlotTag[s], period = plan.SlotStunde[s];
                // Pausen holds one bit per period, with period 1 in bit 0. The tests on day and
                // period come first because period 0 would give an invalid shift.
                if (day >= 1 && day <= kMaxTage && period >= 1 && (plan.Tage[day].Pausen >> (period - 1) & 1u))
                    add(p - d);
            }
        } else if (L == 's') {
            // Here the loop runs over periods without a day, so day 1 stands for the whole week.
            for (int p = 1; p <= plan.StundenProTag; ++p)
                if (plan.Tage[1].Pausen >> (p - 1) & 1u)
                    add(p - d);
        }
    }
    if (bits & kFilterMittagspause) {
        if (L == 'S') {
            for (int p = 2; p <= plan.SlotZahl; ++p) {
                const std::size_t a = slotAt(p - 1), b = slotAt(p);
                // Only neighbours on the same day are compared; otherwise the step from the last
                // period of one day to the first of the next could count as a midday break. Kinds
                // 1, 1, 2 within a day mark the third position.
                if (plan.SlotTag[a] == plan.SlotTag[b]
                    && plan.Stundenart[plan.SlotTag[b]][plan.SlotStunde[b]] != plan.Stundenart[plan.SlotTag[a]][plan.SlotStunde[a]])
                    add(p - d);
            }
        } else if (L == 's') {
            for (int p = 2; p <= plan.StundenProTag && p <= static_cast<int>(kMaxStunden); ++p)
                if (plan.Stundenart[1][static_cast<std::size_t>(p)] != plan.Stundenart[1][static_cast<std::size_t>(p - 1)])
                    add(p - d);
        }
    }
    if (bits & kFilterTageswechsel) {
        if (L == 'S') {
            add(1 - d);
            for (int p = 2; p <= plan.SlotZahl; ++p)
                if (plan.SlotTag[slotAt(p)] != plan.SlotTag[slotAt(p - 1)])
                    add(p - d);
        } else if (L == 'Z') {
            // Positions run through the supervision times day by day: with 4 times a day the days
            // begin at 1, 5 and 9.
            for (int day = 1; day <= plan.TageZahl; ++day)
                add((day - 1) * plan.AufsichtszeitenZahl + 1);
        }
    }
}

void FitLayoutSizes(const tdaten2& plan, tdruckformat2& layout)
{
    ConstrainElementHeights(layout, 0);
    ConstrainElementWidths(layout, 0);
    // The order matters: a list adjusts the minimum sizes of its heads and cell, and when their
    // own turn comes at a higher index, these are copied to the maximum.
    for (int i = 1; i <= layout.Count; ++i) {
        BuildAutomaticFilterSet(plan, layout, i);
        tvformatelement2* e = layout.element(i);
        if (!e)
            continue;
        switch (e->Art) {
        case kArtListe: {
            e->YSizeMax = e->YSizeMin;
            tvformatelement2* h = layout.element(FindChildElement(layout, i, i, kArtSpaltenkopf));
            tvformatelement2* r = layout.element(FindChildElement(layout, i, i, kArtZeilenkopf));
            tvformatelement2* c = layout.element(FindChildElement(layout, i, i, kArtTabellenfeld));
            if (h && r && c) {
                // The column head fills the list's height below its own position. With a list of
                // 20, position 5 leaves 15, and position 25 is pulled back to 20 and leaves 0.
                h->YPos = std::min(h->YPos, e->YSizeMin);
                h->YSizeMin = static_cast<std::int16_t>(e->YSizeMin - h->YPos);
                r->XPos = std::min(r->XPos, e->XSizeMin);
                r->XSizeMin = static_cast<std::int16_t>(e->XSizeMin - r->XPos);
                // The cell must stay inside the row head's height and the column head's width.
                // With a row head at 0 of height 10, a cell at 4 with height 8 is cut to 6.
                c->YPos = static_cast<std::int16_t>(std::min<int>(c->YPos, r->YSizeMax + r->YPos));
                c->YSizeMin = static_cast<std::int16_t>(std::min<int>(c->YSizeMin, r->YSizeMax + r->YPos - c->YPos));
                c->XPos = static_cast<std::int16_t>(std::min<int>(c->XPos, h->XSizeMax + h->XPos));
                c->XSizeMin = static_cast<std::int16_t>(std::min<int>(c->XSizeMin, h->XSizeMax + h->XPos - c->XPos));
            }
            break;
        }
        case kArtSpaltenkopf: e->YSizeMax = e->YSizeMin; break;
        case kArtZeilenkopf: e->XSizeMax = e->XSizeMin; break;
        case kArtTabellenfeld:
            e->YSizeMax = e->YSizeMin;
            e->XSizeMax = e->XSizeMin;
            break;
        default: break;
        }
    }
}

// Here k is the number of columns, l the lines and n the records. Nothing changes if the records
// already fit or the cell allows no adjustment.
void FitCellGrid(const tvformatelement2& c, double w, double h, int& k, double& sx, double& sy, int n, int& l)
{
    const bool wide = (c.W_art & kWartBreiteAnpassen) != 0;
    const bool high = (c.W_art & kWartHoeheAnpassen) != 0;
    if ((!wide && !high) || k * l >= n)
        return;
    if (wide && !high) {
        k = CeilDiv(n, std::max(1, l));
        // With 10 records on 3 lines k becomes 4. For XSizeMin 20, XPos 5 and width 170 the scale
        // is at most 170 / 85 = 2; a smaller one is kept.
        sx = std::min(sx, w / (k * c.XSizeMin + c.XPos));
        return;
    }
    if (high && !wide) {
        l = CeilDiv(n, std::max(1, k));
        sy = std::min(sy, h / (l * c.YSizeMin + c.YPos));
        return;
    }
    // Adds a column or a line, whichever leaves the larger scale, then recounts the other
    // direction at that scale. For a 100 by 60 frame, cells of 10 by 10 at position 0, a 5 by 3
    // grid and 20 records, a sixth column gives 1.67 and 6 by 3; then a fourth line gives 1.5 and
    // 6 by 4, which is enough.
    while (k * l < n) {
        const double e = w / ((k + 1) * c.XSizeMin + c.XPos);
        const double g = h / ((l + 1) * c.YSizeMin + c.YPos);
        if (e > g) {
            ++k;
            // A size that rounds to 0 would be the divisor below, so the search stops with the
            // scales of the previous round.
            if (RoundToInt(e * c.YSizeMin) <= 0)
                return;
            l = static_cast<int>((h - RoundToInt(e * c.YPos)) / RoundToInt(e * c.YSizeMin));
            sx = sy = e;
        } else {
            ++l;
            if (RoundToInt(g * c.XSizeMin) <= 0)
                return;
            k = static_cast<int>((w - RoundToInt(g * c.XPos)) / RoundToInt(g * c.XSizeMin));
            sx = sy = g;
        }
    }
}

// Scales are ratios of the old count to the new one, s1 for lines and s2 for columns. Going from 2
// to 4 columns limits s2 to 0.5. Counts below 1 are left alone, as they would be divisors here.
void FitCellGridCount(const tvformatelement2& c, int& k, int& l, double& s1, double& s2, int n)
{
    const bool wide = (c.W_art & kWartBreiteAnpassen) != 0;
    const bool high = (c.W_art & kWartHoeheAnpassen) != 0;
    if ((!wide && !high) || k * l >= n || k < 1 || l < 1)
        return;
    if (wide && !high) {
        const int k2 = CeilDiv(n, l);
        s2 = std::min(s2, static_cast<double>(k) / k2);
        k = k2;
        return;
    }
    if (high && !wide) {
        const int l2 = CeilDiv(n, k);
        s1 = std::min(s1, static_cast<double>(l) / l2);
        l = l2;
        return;
    }
    const int k0 = k, l0 = l;
    // Compares against the starting counts and takes the direction that shrinks less; on a tie a
    // line is added. Rounding up the other count makes the product reach n.
    while (k * l < n) {
        const double a = static_cast<double>(k0) / (k + 1);
        const double b = static_cast<double>(l0) / (l + 1);
        double scale;
        if (a > b) {
            ++k;
            l = CeilDiv(n, k);
            scale = a;
        } else {
            ++l;
            k = CeilDiv(n, l);
            scale = b;
        }
        s1 = s2 = scale;
    }
}

// Positions count from 1: in a descending run of 5, position 2 becomes 4. Applying it twice gives
// the position back.
int MirrorIndex(int position, int count, bool ascending) { return ascending ? position : count - position + 1; }

// Clears the element and everything below it; for index 0 the root itself keeps its state. The
// search for daughters starts behind the element, which is enough only while mothers stand before
// them, and it also ensures that the recursion ends.
void ResetElementRunState(tdruckformat2& layout, int index)
{
    if (index != 0)
        if (tvformatelement2* e = layout.element(index)) {
            e->Zustand = 0;
            e->Zaehler = 0;
        }
    for (int j = index + 1; j <= layout.Count; ++j)
        if (const tvformatelement2* d = layout.element(j); d && d->Mutter == index)
            ResetElementRunState(layout, j);
}

// Element i uses places 2i and 2i + 1, so element 3 is at 6 and 7. Empty slots keep their zeros,
// so the places of later elements do not shift.
void SaveElementPositions(const tdruckformat2& layout, std::vector<std::int16_t>& state)
{
    state.assign(static_cast<std::size_t>(layout.Count + 1) * 2, 0);
    for (int i = 0; i <= layout.Count; ++i)
        if (const tvformatelement2* e = layout.element(i)) {
            state[static_cast<std::size_t>(i) * 2] = e->Zustand;
            state[static_cast<std::size_t>(i) * 2 + 1] = e->Zaehler;
        }
}

void RestoreElementPositions(tdruckformat2& layout, const std::vector<std::int16_t>& state)
{
    // Stops at the shorter of the two, so elements beyond the saved state keep their current
    // values. The pairs are matched by index alone, so the element order must be unchanged since
    // saving.
    for (int i = 0; i <= layout.Count && static_cast<std::size_t>(i) * 2 + 1 < state.size(); ++i)
        if (tvformatelement2* e = layout.element(i)) {
            e->Zustand = state[static_cast<std::size_t>(i) * 2];
            e->Zaehler = state[static_cast<std::size_t>(i) * 2 + 1];
        }
}

} // namespace korva
