// The comments of the substitution grid: their kinds, a typed comment stored with what it
// names ("anstelle Klasse ", "zusammen mit ", "statt "), the pick list and its place.
#include "substui/day_grids_model.h"
#include "substui/day_grids_model_parts.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/presence_tests.h"
#include "substdata/relocation_chains.h"
#include "substdata/subst_context.h"
#include "substdata/undo_journal.h"

#include <algorithm>

namespace korva {

using namespace day_grids;

// --- comments ---

int MatchCommentKind(const SubstContext& ctx, std::string_view text)
{
    // The result is an index into the comment table and at the same time the kind; 0 means free
    // text. The search runs from the end, so where two beginnings both fit, the later table entry
    // wins. Counting down to 1 also keeps the unsigned index from wrapping below 0.
    const std::size_t last = std::min<std::size_t>(ctx.Listen.KommentarMax, kMaxKommentare);
    for (std::size_t k = last; k >= 1; --k) {
        const std::string_view t = ctx.Listen.KommentarTabelle[k].Text.view();
        // The text's last character may be left out, so that "statt" typed without its
        // trailing blank is still "statt "; a one-letter text must be typed whole.
        if (t.empty())
            continue;
        // For "statt " n is 5, so "statt" is recognised and "stat" is not. Only these n characters
        // are compared, case included; what follows is left to the planner.
        const std::size_t n = std::max<std::size_t>(t.size() - 1, 1);
        if (text.size() >= n && text.substr(0, n) == t.substr(0, n))
            return static_cast<int>(k);
    }
    return 0;
}

namespace {

bool typeIs(const TVertretungseintrag& e, char letter)
{
    // The range test comes first because Art is used directly as an index into the type table.
    return e.Art < Vertretungsarten.size() && Vertretungsarten[e.Art].Zeichen == letter;
}

} // namespace

// For 'T' the steps are: undo what the old kind set up, store the text, set up the new kind,
// rebook the extra work, rebuild the stored text and journal. False means that the entry was
// invalid, or was lost or moved on the way. A kind that isn't possible here shows a warning,
// becomes a plain empty comment and still returns true.
bool StoreComment(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::string_view text, char code,
                  SubstituteAsk* ask)
{
    if (!valid(day, entry))
        return false;
    // Copied before anything changes, since the journal calls below need the entry as it was when
    // the comment was typed.
    const TVertretungseintrag previous = day.Eintraege[entry];
    if (code == 'Z') {
        // The second comment has no kind, so nothing needs setting up or undoing. Only a real
        // difference marks the entry as an addendum.
        if (text != day.Eintraege[entry].Kommentar2.view()) {
            day.Eintraege[entry].Kommentar2 = text.substr(0, 60);
            day.Eintraege[entry].Flags |= EntryFlag::Nachtrag;
        }
        journal(ctx, day, previous, entry);
        return true;
    }
    const EntryKind oldKind = day.Eintraege[entry].kind();
    EntryKind newKind = static_cast<EntryKind>(MatchCommentKind(ctx, text));
    // The classes of the lesson an "anstelle" entry gives up; part of its stored comment.
    std::string lessonText;
    std::uint16_t insteadReference = 0;
    // Retyping a special kind that is already set skips this block and changes only the text
    // behind its fixed beginning. Free text goes through it even when it replaces free text.
    if (newKind != oldKind || newKind == EntryKind::None) {
        // Leaving the old kind undoes what it had set up. The new text comes in afterwards: what
        // is undone is journalled as the entry was, so that the undo finds it whole.
        bool textStored = false;
        // A change between the two Entfaellt kinds leaves the type as it is. Otherwise type 'e'
        // goes back to '0', but only if it is still 'e', so a type set differently in the meantime
        // survives.
        if ((oldKind == EntryKind::Entfaellt || oldKind == EntryKind::EntfaelltInfo) &&
            newKind != EntryKind::Entfaellt && newKind != EntryKind::EntfaelltInfo) {
            if (typeIs(day.Eintraege[entry], 'e'))
                SetEntrySubstitutionType(day, entry, '0', false);
        } else if (oldKind == EntryKind::ZusammenMit && newKind != oldKind) {
            // The teacher is noted before he is removed, as he is put back afterwards. The removal
            // gets the index by reference and may shift it; 0 means the entry is gone, and the
            // undo group is closed here because the journal call at the end is not reached.
            const std::size_t teacher = day.Eintraege[entry].Vertreter;
            std::size_t index = entry;
            RemoveSubstituteTeacher(ctx, day, index, true);
            if (!index) {
                if (ctx.Journal)
                    ctx.Journal->CloseUndoGroup();
                return false;
            }
            entry = index;
            // Before he is put back as a plain substitute (a busy one through the conflict
            // question): a solution may describe the entry anew, with a kind of its own.
            day.Eintraege[entry].Kommentar = text.substr(0, 60);
            // With the kind bits cleared, a kind found after the teacher is put back can only have
            // been set by that step. That is how the test below recognises a row described anew.
            day.Eintraege[entry].Flags &= ~EntryFlag::KindMask;
            textStored = true;
            if (teacher)
                SetEntrySubstituteTeacher(ctx, day, entry, teacher, ask);
            // Putting the teacher back may change the day's entries, so the index is checked again
            // before it is used.
            if (!valid(day, entry)) {
                if (ctx.Journal)
                    ctx.Journal->CloseUndoGroup();
                return false;
            }
            // Held together with his own lesson again, or covered in it: the row keeps the
            // comment it shows, and its kind.
            if (day.Eintraege[entry].kind() != EntryKind::None) {
                journal(ctx, day, previous, entry);
                return true;
            }
        } else if (oldKind == EntryKind::AnstelleKlasse && newKind != oldKind) {
            const TVertretungseintrag& e = day.Eintraege[entry];
            // Looks for the record that the set-up of "anstelle" books further down, built from
            // the same substitute, class, slot and flags 0x50. Both places must change together,
            // or the search would no longer describe the record that was added.
            if (ctx.Optionen.MitMeMinus && e.Vertreter) {
                TMehrarbeitseintrag record;
                record.Lehrer = e.Vertreter;
                record.Klasse = e.Klasse;
                record.Slot = static_cast<std::uint8_t>(e.Slot);
                record.Flags = 0x50;
                if (const std::size_t found = FindExtraWorkRecord(ctx, day, record))
                    RemoveExtraWorkRecord(ctx, day, found);
            }
            SetEntrySubstitutionType(day, entry, '0', false);
        } else if (oldKind == EntryKind::Statt && newKind != oldKind) {
            std::size_t index = entry;
            // Runs while the entry still has its old kind and reference. The index may shift, and
            // 0 means that the entry no longer exists.
            SyncRelocationCounterpart(ctx, day, index, false, true);
            if (!index)
                return false;
            entry = index;
        }
        if (!textStored)
            day.Eintraege[entry].Kommentar = text.substr(0, 60);
        TVertretungseintrag& e = day.Eintraege[entry];
        const tdaten2* plan = day.Plan;
        // The three kinds below need a slot, a substitute and the plan. If one is missing, their
        // searches are skipped and the result is the same warning as for a search that finds
        // nothing.
        const bool placed = e.Slot && e.Vertreter && plan;
        if (newKind == EntryKind::AnstelleKlasse) {
            int balance = 0;
            // Two things must be found: a slot in which the substitute was freed, and his lesson
            // there. With classes "7b" and period "3" the comment becomes "anstelle Klasse 7b (3.
            // Std.)". Its second part is kept in lessonText because the stored text is rebuilt at
            // the end.
            const std::size_t freed = placed ? FindFreedLessonOfTeacher(ctx, day, entry, e.Vertreter, balance, false) : 0;
            const int unit = freed ? FindTeacherLessonInSlot(ctx, day, e.Vertreter, freed) : 0;
            if (freed && unit != 0) {
                lessonText = FormatUnitClasses(*plan, unit) + " (" + periodName(*plan, freed) + ". Std.)";
                e.Kommentar = ("anstelle Klasse " + lessonText).substr(0, 60);
                if (ctx.Optionen.MitMeMinus) {
                    TMehrarbeitseintrag record;
                    record.Lehrer = e.Vertreter;
                    record.Klasse = e.Klasse;
                    record.Slot = static_cast<std::uint8_t>(e.Slot);
                    record.Flags = 0x50;
                    AddExtraWorkRecord(ctx, day, record, true);
                }
                SetEntrySubstitutionType(day, entry, 'a', false);
            } else {
                ShowWarning("Anstelle nicht m\xF6glich!");
                newKind = EntryKind::None;
                day.Eintraege[entry].Kommentar = "";
            }
        } else if (newKind == EntryKind::ZusammenMit) {
            std::string joined;
            // His own lesson in this slot comes first. Failing that, the loop looks for another
            // class he covers in the same slot; it doesn't stop at a hit, so the last matching
            // entry names the class. Absences are left out because their Vertreter holds a mode
            // rather than a teacher.
            const int own = placed ? FindTeacherLessonInSlot(ctx, day, e.Vertreter, e.Slot) : 0;
            if (own > 0) {
                joined = "zusammen mit " +
                         FormatLessonClassesText(ctx, day, static_cast<std::size_t>(own), e.Slot, e.BisDatum,
                                                 e.VonDatum) +
                         "(" + GetUnitSubjectPrintName(*plan, static_cast<std::size_t>(own)) + ")";
            } else if (placed) {
                for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
                    const TVertretungseintrag& o = day.Eintraege[j];
                    if (j != entry && o.Slot == e.Slot && o.Vertreter == e.Vertreter && o.Klasse &&
                        !(o.Flags & (EntryFlag::Absence | EntryFlag::Supervision)))
                        joined = ("zusammen mit " + shortName(plan, EntityKind::Classes, o.Klasse)).substr(0, 25);
                }
            }
            if (!joined.empty()) {
                e.Kommentar = joined.substr(0, 60);
                SetEntrySubstitutionType(day, entry, 'z', false);
            } else {
                ShowWarning("Zusammenlegen nicht m\xF6glich!");
                newKind = EntryKind::None;
                e.Kommentar = "";
            }
        } else if (newKind == EntryKind::Statt) {
            std::uint32_t flags = 0;
            const std::uint16_t reference =
                placed ? FindInsteadLessonForTeacher(ctx, day, entry, e.Vertreter, flags) : std::uint16_t{0};
            TVertretungseintrag& x = day.Eintraege[entry];
            if (reference) {
                SetEntrySubstitutionType(day, entry, 'e', false);
                // A lesson that isn't at the edge of the day is still accepted; the planner is
                // only told about it.
                if (flags & InsteadLessonFlag::AnyLesson)
                    ShowWarning("Stattstunde ist keine Randstunde!");
                // Kept aside because VerlegtVon is written once for all kinds further down, where
                // 0 clears the reference of an earlier "statt ".
                insteadReference = reference;
            } else {
                ShowWarning("Stattstunde nicht m\xF6glich!");
                newKind = EntryKind::None;
                x.Kommentar = "";
            }
        }
        // A lesson that does not take place here has nobody covering it. "verlegt auf " is one
        // of them, with or without its target: kept beside a substitute, the row printed as
        // covered and moved at once, while his extra work went.
        if (newKind == EntryKind::Selbstbeschaeftigung || newKind == EntryKind::VerlegtAuf ||
            newKind == EntryKind::Hitzefrei || newKind == EntryKind::Entfaellt || newKind == EntryKind::EntfaelltInfo ||
            newKind == EntryKind::Bibliotheksarbeit) {
            std::size_t index = entry;
            RemoveSubstituteRoom(ctx, day, index, true);
            RemoveSubstituteTeacher(ctx, day, index, true);
            // If the removals have moved or dropped the row, entry no longer points to it, and
            // going on would change another lesson.
            if (index != entry)
                return false;
            SetEntrySubstitutionType(day, entry, 'e', false);
        }
        const char letter = ctx.Listen.KommentarTabelle[kindBits(newKind)].Artzeichen;
        const bool userKind = isUserComment(newKind);
        TVertretungseintrag& x = day.Eintraege[entry];
        // A comment the user has defined brings its own type letter from the table. '0' and 'm'
        // are left to the extra-work steps below.
        if (userKind && letter != '0' && letter != 'm')
            SetEntrySubstitutionType(day, entry, letter, false);
        // Called with false before type and flags change and with true after them, so that the
        // booking for the old state is not mixed with that for the new one.
        BookEntryExtraWork(ctx, day, entry, false, true);
        if (newKind != EntryKind::None && newKind != EntryKind::Raumaenderung && letter != '0' && letter != 'm') {
            x.Flags &= ~EntryFlag::ExtraWork;
            if (typeIs(x, 'm'))
                SetEntrySubstitutionType(day, entry, '0', false);
        }
        // Free text, or a comment with letter 'm', makes the row extra work when someone else
        // covers it: teacher 5 with substitute 9 gets 'm', teacher 5 covering his own lesson
        // doesn't. Absences are excluded, as a mode in Vertreter would pass for a substitute.
        if ((newKind == EntryKind::None || letter == 'm') && x.Vertreter && x.Vertreter != x.Lehrer &&
            !(x.Flags & (EntryFlag::Absence | EntryFlag::Exam))) {
            x.Flags |= EntryFlag::ExtraWork;
            SetEntrySubstitutionType(day, entry, 'm', false);
        }
        // User comments get no kind bits, so the entry counts as free text from then on and the
        // comment is recognised only by its wording. CommentPickList relies on this.
        x.Flags = (x.Flags & ~EntryFlag::KindMask) | (userKind ? 0 : kindBits(newKind)) | EntryFlag::Nachtrag;
        x.VerlegtVon = insteadReference;
        if (newKind == EntryKind::Statt) {
            std::size_t index = entry;
            // Must follow the two lines above: the counterpart is set up from an entry that
            // already has the "statt " kind and its reference.
            SyncRelocationCounterpart(ctx, day, index, true, true);
            if (!index)
                return false;
            entry = index;
        }
        BookEntryExtraWork(ctx, day, entry, true, true);
    }
    // The built-in beginnings of these kinds are kept exactly; the rest is the planner's text.
    // The slot references of "verlegt auf " and "statt " are shown from the entry, not stored.
    TVertretungseintrag& x = day.Eintraege[entry];
    // Read from the entry, not from newKind, so it also covers a comment whose kind hasn't
    // changed.
    const EntryKind stored = x.kind();
    std::string begin;
    std::string keep;
    if (stored == EntryKind::VerlegtAuf) {
        keep = "verlegt auf ";
        begin = keep + FormatSlotReference(ctx, day, x.VerlegtNach);
    } else if (stored == EntryKind::Statt) {
        keep = "statt ";
        begin = keep + FormatSlotReference(ctx, day, x.VerlegtVon);
    } else if (stored == EntryKind::AnstelleKlasse) {
        // For a kind that was already set lessonText is empty, so only the 16 characters of
        // "anstelle Klasse " count as the beginning and the lesson named after them is kept as
        // part of the rest.
        begin = keep = "anstelle Klasse " + lessonText;
    } else if (stored == EntryKind::Selbstbeschaeftigung || stored == EntryKind::Entfaellt ||
               stored == EntryKind::EntfaelltInfo || stored == EntryKind::Bibliotheksarbeit) {
        begin = keep = std::string(ctx.Listen.KommentarTabelle[kindBits(stored)].Text.view());
    }
    if (!keep.empty()) {
        // begin is what the cell showed, keep is what is stored. If "statt " is shown with a
        // 4-character slot reference, 10 characters are skipped and up to 40 of the rest go behind
        // the stored "statt ". A text no longer than begin leaves keep alone, and the whole is cut
        // at 60.
        const std::string_view rest = text.size() > begin.size() ? text.substr(begin.size(), 40) : std::string_view();
        x.Kommentar = (keep + std::string(rest)).substr(0, 60);
    }
    journal(ctx, day, previous, entry);
    return true;
}

CommentChoices CommentPickList(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    // An invalid entry gives an empty list, with selected left at its default.
    CommentChoices choices;
    if (!valid(day, entry))
        return choices;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const std::size_t last = std::min<std::size_t>(ctx.Listen.KommentarMax, kMaxKommentare);
    for (std::size_t b = 0; b <= last; ++b) {
        if (!IsCommentApplicable(ctx, day, entry, b, code))
            continue;
        const std::string_view text = ctx.Listen.KommentarTabelle[b].Text.view();
        // A user comment has no kind bits, so entry 0 matches first and the entry with exactly its
        // text replaces it later, as the last hit counts. The second comment is compared by its
        // beginning, so an empty table text fits everything until a longer one matches.
        const bool chosen = code == 'T' ? (b == kindBits(e.kind()) || text == e.Kommentar.view())
                                        : e.Kommentar2.view().substr(0, text.size()) == text;
        if (chosen)
            choices.selected = static_cast<int>(choices.texts.size());
        choices.texts.emplace_back(text);
    }
    return choices;
}

ListPlace PlaceCommentList(int cellTop, int cellHeight, int windowHeight)
{
    ListPlace place;
    // The list takes half the window less one cell and goes above the cell if there is room,
    // otherwise below. In a window of 600 with cells of 20 it is 280 high: a cell at 300 puts it
    // at 20, a cell at 100 puts it at 120. A cell at exactly 280 still goes below, where the list
    // ends at 580, inside the window.
    place.height = windowHeight / 2 - cellHeight;
    place.top = cellTop > place.height ? cellTop - place.height : cellTop + cellHeight;
    return place;
}

} // namespace korva
