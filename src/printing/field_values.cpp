/*
 * Evaluates the code of one layout field, such as "kln", against a loop record and returns its
 * text or truth value. The evaluation is a state machine: kind_ says what is being looked at,
 * number_ which one, and a letter either moves on to another entity or ends the walk with a value.
 * The record's own letter may preset the state before the first step. Letters the plan does not
 * answer can go to the installed day data source, and the walk sets collection switches in the
 * shared PrintRun as it meets certain fields. Two helpers classify a teacher's free slot and
 * decode day numbers.
 */
#include "printing/field_values.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/unit_counts.h"
#include "printing/day_data_source.h"
#include "printing/print_layout.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace korva {

namespace {

// Entity kinds of the walk; the numbers are shared with the word tables of the field editor.
enum Kind : int {
    // A kind says how step() reads number_. The kFormat kinds and kCoupling print it without
    // reading another letter, and kKindEnd stops run(). Kinds without a case in step(), for
    // example kStatistics or kAbsenceReason, are answered by the day data source.
    kStart = 0, kClass = 1, kTeacher = 2, kSubject = 3, kRoom = 4, kUnit = 5, kSpecial = 6,
    kSystem = 7, kDate = 8, kSubstitution = 9, kDuty = 10, kDutyTime = 11, kPeriod = 12,
    kWeekday = 13, kStatistics = 14, kClock = 15, kFormatN = 16, kCoupling = 19, kFormatC = 21,
    kClassLosses = 22, kAbsenceLine = 23, kFormatR = 24, kFormatH = 25, kPupil = 26, kSchool = 28,
    kConsultation = 29, kAbsenceReason = 40, kSubstCategory = 41, kSubstType = 42, kKmStatistics = 43,
    kKindEnd = -1
};

// The codes hold one byte per umlaut. The cast keeps these constants equal to a char from the code
// even where char is signed and 228 reads as -28.
constexpr char kAe = static_cast<char>(228); // "ä"
constexpr char kUe = static_cast<char>(252); // "ü"
constexpr char kUE = static_cast<char>(220); // "Ü"

// An invalid slot gives day 0, which weekday() rejects, so such a field prints nothing.
// SlotPeriod() and period() work together in the same way.
std::size_t SlotDay(const tdaten2& plan, std::size_t slot) { return plan.isValidSlot(slot) ? plan.SlotTag[slot] : 0; }
std::size_t SlotPeriod(const tdaten2& plan, std::size_t slot) { return plan.isValidSlot(slot) ? plan.SlotStunde[slot] : 0; }

// Positions outside the grid and those without a slot read as 0, the same as a free period, so
// GetTeacherFreeSlotKind() can probe neighbours near the edge of the day.
int TeacherEntry(const tdaten2& plan, std::size_t teacher, std::size_t day, std::size_t period)
{
    if (day < 1 || day > kMaxTage || period < 1 || period > kMaxStunden)
        return 0;
    const std::size_t slot = plan.SlotNummer[day][period];
    return slot == 0 ? 0 : GetTeacherUnitAt(plan, teacher, slot);
}

// One walk over one field code, meant for a single run(), since pos_ and kind_ are not reset. A
// step either ends the walk or consumes a letter, so the loop in run() stops at the end of the
// code at the latest.
class Evaluation {
public:
    Evaluation(PrintRun& run, const TLoopRecord& record, const std::string& code)
        : run_(run), plan_(run.plan), rec_(record), code_(code)
    {
    }

    FieldValue run()
    {
        // Must be set before applyRecordLetter(), as several of its cases pass number_ on.
        number_ = rec_.Value;
        applyRecordLetter();
        while (kind_ != kKindEnd)
            step();
        return out_;
    }

private:
    PrintRun& run_;
    const tdaten2& plan_;
    TLoopRecord rec_; // a copy: the slot shortcut replaces its slot
    const std::string& code_;
    std::size_t pos_ = 0;
    int kind_ = kStart;
    std::int64_t number_ = 0;
    FieldValue out_;

    bool startsWith(char c) const { return pos_ < code_.size() && code_[pos_] == c; }
    bool take(char c)
    {
        if (!startsWith(c))
            return false;
        ++pos_;
        return true;
    }
    void go(int kind, std::int64_t number) { kind_ = kind; number_ = number; }
    void text(std::string t) { out_.text = std::move(t); kind_ = kKindEnd; }
    void yesNo(bool truth)
    {
        out_.truth = truth;
        out_.text = truth ? kTextTrue : kTextFalse;
        kind_ = kKindEnd;
    }
    void empty() { kind_ = kKindEnd; }
    void formatN(std::int64_t n) { go(kFormatN, n); }

    // Hands one letter to the installed day data; false when they leave it to the plan.
    bool apply(const DayFieldStep& step)
    {
        // A kGo answer continues the walk with the kind and number the source chose, so its fields
        // can lead back to plan entities.
        switch (step.outcome) {
        case DayFieldStep::kUnhandled: return false;
        case DayFieldStep::kEmpty: empty(); break;
        case DayFieldStep::kText: text(step.text); break;
        case DayFieldStep::kYesNo: yesNo(step.truth); break;
        case DayFieldStep::kGo: go(step.kind, step.number); break;
        }
        return true;
    }
    bool askDayData(char c)
    {
        // With no source installed the answer is false, and the caller falls back to the plan or
        // prints nothing.
        DayDataSource* source = CurrentDayDataSource();
        return source && apply(source->fieldStep(run_, rec_, kind_, number_, c));
    }
    // Unlike formatN(), this prints a zero even when run_.zeroAsEmpty is set.
    void formatR(std::int64_t n) { go(kFormatR, n); }

    // Lets a loop record take its own letter directly. With a record of letter k, the code "kk"
    // consumes the first k and goes to the class numbered Value, where start() would read a
    // positive Value as a unit. If the code begins with some other letter, kind_ stays kStart and
    // start() evaluates it.
    void applyRecordLetter()
    {
        CollectionSwitches& s = run_.switches;
        char letter = rec_.Letter;
        // For this Kind, Value is the teacher number when the code starts with l, whatever the
        // record letter is.
        if (rec_.Kind == 0x48 && startsWith('l'))
            letter = 'l';
        // Without the cast, the letters 254 and 255 would be negative where char is signed and
        // miss their cases.
        switch (static_cast<unsigned char>(letter)) {
        case 'A': if (take('A')) { go(kAbsenceReason, rec_.Value); s.reasonLists = true; } break;
        case 'E': if (take('E')) { go(kSubstType, number_); s.reasonLists = true; } break;
        case 'e': if (take('e')) { go(kSubstCategory, number_); s.reasonLists = true; } break;
        case 'G':
            // Without the substitution planner's day data there is no entry to look at.
            number_ = 0;
            if (take('V')) go(kSubstitution, number_);
            break;
        case 'K': case 'M': case 'k': if (take('k')) go(kClass, rec_.Value); break;
        case 'L': case 'l': if (take('l')) go(kTeacher, rec_.Value); break;
        case 'R': case 'r': case 'p': if (take('r')) go(kRoom, rec_.Value); break;
        // Consumes no letter. Value is a chronological position; the slot found for it goes into
        // the copied record, where t and s in start() read day and period from it.
        case 'S': rec_.Slot = static_cast<std::uint8_t>(ChronologicalSlot(plan_, rec_.Value)); break;
        case 'T': if (take('T')) go(kStatistics, number_); break;
        case 'Z': case 'z': if (take('Z')) go(kDutyTime, rec_.Value); break;
        case 'a': if (take('a')) go(kDuty, rec_.Value); break;
        case 'c': if (take('c')) go(kPupil, rec_.Value); break;
        case 'f': case 'g': if (take('f')) go(kSubject, rec_.Value); break;
        case 'i': if (take('i')) go(kSchool, rec_.Value); break;
        case 'o': go(kCoupling, rec_.Value); break;
        case 's': if (take('s')) go(kPeriod, rec_.Value); break;
        case 't': if (take('t')) go(kWeekday, rec_.Value); break;
        // Prints the value less one whatever the code says: 3 gives 2, and 1 gives 0, or nothing
        // under zeroAsEmpty.
        case 'u': go(kFormatN, static_cast<std::int64_t>(rec_.Value) - 1); break;
        // Special hours count from 0, the loop value from 1.
        case 'x': if (take('x')) go(kSpecial, static_cast<std::int64_t>(rec_.Value) - 1); break;
        case 254: go(kSubstitution, rec_.Value); break;
        case 255: number_ = 0; break;
        default: break;
        }
        if (kind_ == kSpecial)
            s.specialHours = true;
    }

    // Slots admitted by the current loop levels, in chronological order.
    template <class F>
    bool allAdmittedSlots(F&& test)
    {
        // The loop filter gets the chronological position p, the test the slot number. The first
        // failing test stops the scan; when no slot is admitted the result is true.
        for (int p = 1; p <= plan_.SlotZahl; ++p)
            if (MatchesLoopLevels(run_, rec_, p, 'S') && !test(ChronologicalSlot(plan_, p)))
                return false;
        return true;
    }

    // The formats must come before the end-of-code test: "kz" has no letters left when its pupil
    // count is due, and would print nothing otherwise.
    void step()
    {
        switch (kind_) {
        case kFormatN:
            text(run_.zeroAsEmpty && number_ == 0 ? std::string() : std::to_string(number_));
            return;
        case kFormatC: text(number_ == 0 ? std::string() : std::to_string(number_)); return;
        case kFormatR: text(std::to_string(number_)); return;
        case kFormatH: text(FormatClockTime(static_cast<std::int32_t>(number_))); return;
        case kCoupling:
            if (number_ >= 0 && number_ <= plan_.KopplungenZahl)
                text(GetCouplingName(plan_, static_cast<std::size_t>(number_)));
            else
                empty();
            return;
        default: break;
        }
        // A code that ends on an entity, such as "kl", names no value and prints nothing.
        if (pos_ >= code_.size()) {
            empty();
            return;
        }
        const char c = code_[pos_++];
        switch (kind_) {
        case kStart: start(c); break;
        case kClass: schoolClass(c); break;
        case kTeacher: teacher(c); break;
        case kSubject: subject(c); break;
        case kRoom: room(c); break;
        case kUnit: unit(c); break;
        case kSpecial: special(c); break;
        case kSystem: system(c); break;
        case kDate: date(c); break;
        case kDuty: duty(c); break;
        case kDutyTime: dutyTime(c); break;
        case kPeriod: period(c); break;
        case kWeekday: weekday(c); break;
        case kClock: clock(c); break;
        case kPupil: pupil(c); break;
        case kSchool: school(c); break;
        case kConsultation: consultation(c); break;
        // The substitution planner's day data and codes tables answer through their source.
        default: if (!askDayData(c)) empty(); break;
        }
    }

    // Finds the class behind a record, 0 for none. A positive Value of a plan record is a unit
    // number, and the unit names the class. With a Value of 0 or less, high() holds the class if
    // the two low Kind bits are 2. Otherwise a Kind with both bits of 0x88 carries the class in
    // the low 16 bits.
    std::int64_t recordClass()
    {
        const std::int32_t t = rec_.Value;
        if (t <= 0)
            return (rec_.Kind & 3) == 2 ? rec_.high() : 0;
        if (!(rec_.Kind & kRecordDayData) && t <= plan_.EinheitenZahl)
            return plan_.unit(static_cast<std::size_t>(t)) ? plan_.unit(static_cast<std::size_t>(t))->Klasse : 0;
        if ((rec_.Kind & 0x88) == 0x88)
            return t & 0xFFFF;
        return 0;
    }

    // Counterpart of recordClass() with other marks: the low Kind bits must be 1 for high(), and
    // all three bits of 0x68 mark a teacher number, which must also lie within LehrerZahl.
    std::int64_t recordTeacher()
    {
        const std::int32_t v = rec_.Value;
        if (v <= 0)
            return (rec_.Kind & 3) == 1 ? rec_.high() : 0;
        if (!(rec_.Kind & kRecordDayData) && v <= plan_.EinheitenZahl)
            return plan_.unit(static_cast<std::size_t>(v)) ? plan_.unit(static_cast<std::size_t>(v))->Lehrer : 0;
        if ((rec_.Kind & 0x68) == 0x68 && v <= plan_.LehrerZahl)
            return v;
        return 0;
    }

    // Handles the first letter when applyRecordLetter() has not chosen an entity. Several switches
    // are set before it is known whether a value exists, so they can be on although the field
    // prints nothing.
    void start(char c)
    {
        CollectionSwitches& s = run_.switches;
        const std::size_t slot = rec_.Slot;
        // For day data records the source is asked first about class, teacher and room; the plan
        // reading below applies if it declines.
        if ((rec_.Kind & kRecordDayData) && (c == 'k' || c == 'M' || c == 'l' || c == 'r')) {
            if (c == 'k' || c == 'M')
                s.classField = true;
            else if (c == 'l')
                s.teacherField = true;
            if (DayDataSource* source = CurrentDayDataSource(); source && apply(source->startStep(run_, rec_, c)))
                return;
        }
        switch (c) {
        case 'k': case 'M':
            s.classField = true;
            // Looks ahead only: the a stays in the code, and schoolClass() turns it into
            // kClassLosses.
            if (startsWith('a'))
                s.classLosses = true;
            go(kClass, recordClass());
            break;
        case 'l':
            s.teacherField = true;
            if (startsWith('X'))
                s.statistics = s.absenceLines = true;
            go(kTeacher, recordTeacher());
            break;
        case 'f':
            s.subjectField = true;
            if (rec_.Value >= 1 && rec_.Value <= plan_.EinheitenZahl && plan_.unit(static_cast<std::size_t>(rec_.Value)))
                go(kSubject, plan_.unit(static_cast<std::size_t>(rec_.Value))->Fach);
            else
                empty();
            break;
        case 'r': {
            if (rec_.Kind & kRecordDayData) {
                empty();
                break;
            }
            // Three Kind bits tell where the room number sits: shapes 0 and 1 use low(), shape 3
            // uses high(), and any other shape has no room.
            const int shape = rec_.Kind & 0x0B;
            if (shape == 0 || shape == 1) {
                s.roomField = true;
                go(kRoom, rec_.low());
            } else if (shape == 3) {
                s.roomField = true;
                go(kRoom, rec_.high());
            } else {
                empty();
            }
            break;
        }
        case 't': s.slotField = true; go(kWeekday, SlotDay(plan_, slot)); break;
        case 's': s.slotField = true; go(kPeriod, SlotPeriod(plan_, slot)); break;
        case 'v':
            s.unitField = true;
            if (rec_.Value >= 1) go(kUnit, rec_.Value); else empty();
            break;
        case 'x':
            // Special hours are stored with the sign turned, so -3 selects entry 3 and 0 entry 0;
            // positive values are not special hours.
            if (rec_.Value <= 0) { go(kSpecial, -static_cast<std::int64_t>(rec_.Value)); s.specialHours = true; }
            else empty();
            break;
        case 'a': s.supervisions = true; go(kDuty, rec_.Duty); break;
        case 'Z':
            // Packs day and duty time into one number, which dutyTime() unpacks. With 4 times per
            // day, day 3 and time 2 give (3 - 1) * 4 + 2 = 10.
            if (const TAufsicht* d = rec_.Duty >= 1 && rec_.Duty <= plan_.AufsichtenZahl
                                         ? &plan_.Aufsichten[static_cast<std::size_t>(rec_.Duty)] : nullptr)
                go(kDutyTime, static_cast<std::int64_t>(SlotDay(plan_, d->Slot) - 1) * plan_.AufsichtszeitenZahl + d->Zeit);
            else
                empty();
            break;
        case 'O':
            if (rec_.Value >= 1 && rec_.Letter == 'O' && plan_.supervisionPlace(static_cast<std::size_t>(rec_.Value)))
                text(plan_.supervisionPlace(static_cast<std::size_t>(rec_.Value))->Name);
            else
                empty();
            break;
        case 'y': go(kSystem, number_); break;
        case 'c': s.pupilField = true; go(kPupil, rec_.Value); break;
        case 'i': go(kSchool, rec_.Value); break;
        case 'V': s.dayData = true; go(kSubstitution, rec_.Value); break;
        case 'T': s.statistics = true; go(kStatistics, number_); break;
        // These letters get a value in applyRecordLetter() from a record of the same letter; here
        // they just raise the switch.
        case 'A': case 'E': case 'e': s.reasonLists = true; empty(); break;
        default: empty(); break; // "N" and "P" need the substitution planner's day and exam data
        }
    }

    // Values end the walk here, while l, L, r, M, a and i go on to another entity: "kln" takes the
    // class, its Klassenleiter and then that teacher's name.
    void schoolClass(char c)
    {
        // Negative numbers become 0 before the cast, which would otherwise turn -1 into a huge
        // index.
        const std::size_t n = number_ >= 1 ? static_cast<std::size_t>(number_) : 0;
        const tkla2* k = plan_.schoolClass(n);
        if (!k) {
            empty();
            return;
        }
        switch (c) {
        case 'k': text(k->Kuerzel); break;
        case 'K': text(k->Planname); break;
        case 'n': text(k->Langname); break;
        case 'A': text(k->ASVName); break;
        case 'l': go(kTeacher, k->Klassenleiter); break;
        case 'L': go(kTeacher, k->Klassenleiter2); break;
        case 'r': go(kRoom, k->Klassenraum); break;
        // Stays in the class state with the main class, so a further class letter must follow, as
        // in "kMk".
        case 'M': go(kClass, static_cast<std::int64_t>(GetMainClass(plan_, n))); break;
        case 'a': go(kClassLosses, number_); break;
        case 'z': formatN(k->Schuelerzahl); break;
        case 'w': formatN(k->SchuelerzahlWeiblich); break;
        case 'm': formatN(k->SchuelerzahlMaennlich); break;
        case 'R': formatN(k->SchuelerzahlRK); break;
        case 'E': formatN(k->SchuelerzahlEv); break;
        case 'S': formatN(k->SchuelerzahlSonst); break;
        case 'F': formatN(k->Fahrschueler); break;
        case 'D': formatN(k->Deputatstunden); break;
        case 's': formatN(k->Wochenstunden); break;
        case 'h': formatN(k->VerplanteStunden); break;
        case 'u': formatN(k->Jahrgangsstufe); break;
        case 't': text(plan_.schoolType(k->Schultyp) ? plan_.schoolType(k->Schultyp)->Name.str() : std::string()); break;
        case 'B': text(k->Bemerkung); break;
        case 'C': text(k->Zusatzinfo); break;
        case 'o': yesNo(IsCourseLevelClass(plan_, n)); break;
        case 'p': yesNo((k->Klassenflags & ClassFlag::Pseudo) != 0); break;
        case kUe: yesNo((k->Klassenflags & ClassFlag::GapsAllDay) != 0); break;
        case 'I': yesNo((k->Klassenflags & ClassFlag::Intensive) != 0); break;
        case 'W': yesNo((k->Klassenflags & ClassFlag::Elective) != 0); break;
        case '0':
            // Slots past the end of the class's Plan count as free.
            yesNo(allAdmittedSlots([&](std::size_t slot) { return slot >= k->Plan.size() || k->Plan[slot] == 0; }));
            break;
        case 'i': go(kSchool, HighestSchool(k->Schulen)); break;
        default: empty(); break;
        }
    }

    // The highest school s (1 .. number of schools) whose bit s-1 is set; 0 when none. Classes
    // and teachers keep their part schools in the same mask layout.
    std::int64_t HighestSchool(unsigned mask) const
    {
        // Bits beyond SchulenZahl are ignored: mask 5 gives school 3 with three schools, but
        // school 1 with two.
        for (int s = plan_.SchulenZahl; s >= 1; --s)
            if (mask & (1u << (s - 1)))
                return s;
        return 0;
    }

    // The letters listed for strchr go to the day data source first and have no case below, so
    // without an answer they print nothing. The test for '\0' is needed because strchr also finds
    // the terminator of its list.
    void teacher(char c)
    {
        // The extra-work statistics of the teacher come from the substitution planner's data.
        if (c != '\0' && std::strchr("jJYmMy123GTxX", c) && askDayData(c))
            return;
        const std::size_t n = number_ >= 1 ? static_cast<std::size_t>(number_) : 0;
        const TLehrer* t = plan_.teacher(n);
        if (!t) {
            empty();
            return;
        }
        switch (c) {
        case 'k': text(t->Kuerzel); break;
        case 'K': text(t->Planname); break;
        case 'n': text(t->Name); break;
        case 'v': text(t->Vorname); break;
        case 't': text(t->Anrede == 1 ? "Frau" : t->Anrede == 2 ? "Herr" : ""); break;
        case 'D': formatN(t->Deputatstunden); break;
        // This figure and those down to Q use formatR(), so their zeros stay visible even under
        // zeroAsEmpty.
        case 'u': formatR(t->UPZ); break;
        case 'O': formatR(t->Arbeitszeitkonto); break;
        case '+': formatR(t->Mehrung); break;
        case '-': formatR(t->Minderung); break;
        case 'e': formatR(t->Ermaessigungen); break;
        case 'c': formatR(t->Anrechnungen); break;
        case 'W': formatR(SumTeacherHoursByLevel(plan_, n, 1)); break;
        case 'N': formatR(SumTeacherHoursByLevel(plan_, n, 0)); break;
        case 'q': formatR(SumTeacherHoursInOwnClasses(plan_, n, 1)); break;
        case 'Q': formatR(SumTeacherHoursInOwnClasses(plan_, n, 0)); break;
        case 's': formatN(t->SollStunden); break;
        case 'h': formatN(t->VerplanteStunden); break;
        case 'a': {
            int count = 0;
            for (std::size_t i = 1; i <= 10; ++i)
                count += t->Aufsichten[i] != 0;
            formatN(count);
            break;
        }
        case 'A': formatN(t->MaxAufsichten); break;
        case kUe: formatN(t->Lueckengewicht); break;
        case 'o': formatN(t->Doppellueckengewicht); break;
        case 'b': formatN(t->Blockgewicht); break;
        case 'g': formatN(t->Verteilungsgewicht); break;
        case 'f': formatN(t->Fruehgewicht); break;
        case kAe: formatN(t->Spaetgewicht); break;
        case 'F': formatN(t->FreieTage); break;
        case 'd': yesNo((t->Funktion & 1) != 0); break;
        case 'p': yesNo((t->Funktion & 2) != 0); break;
        case 'I': yesNo((t->Funktion & 4) != 0); break;
        case 'z': yesNo((t->Funktion & 8) != 0); break;
        case 'B': text(t->Bemerkung); break;
        case 'C': text(t->Zusatzinfo); break;
        case 'U': go(kRoom, t->Lehrerraum); break;
        case 'S': {
            // The first slot, by slot number, with the entry -4 goes to consultation(), which
            // gives its day or period.
            std::int64_t found = 0;
            for (std::size_t slot = 1; slot <= plan_.SlotZahl && !found; ++slot)
                if (GetTeacherUnitAt(plan_, n, slot) == -4)
                    found = static_cast<std::int64_t>(slot);
            if (found) go(kConsultation, found); else empty();
            break;
        }
        case 'L': {
            std::int64_t found = 0;
            for (std::size_t k = 1; k <= plan_.KlassenZahl && !found; ++k)
                if (plan_.schoolClass(k) && plan_.schoolClass(k)->Klassenleiter == n)
                    found = static_cast<std::int64_t>(k);
            if (found) go(kClass, found); else empty();
            break;
        }
        case 'l': {
            // Lists classes in number order, those with the teacher as Klassenleiter2 in
            // parentheses and without a space before them. Leading 5a and 6b, and being second in
            // a 5c stored between them, gives "5a(5c) 6b".
            std::string result;
            for (std::size_t k = 1; k <= plan_.KlassenZahl; ++k) {
                const tkla2* cl = plan_.schoolClass(k);
                if (!cl)
                    continue;
                if (cl->Klassenleiter == n) {
                    if (!result.empty())
                        result += ' ';
                    result += cl->Kuerzel.str();
                }
                if (cl->Klassenleiter2 == n)
                    result += "(" + cl->Kuerzel.str() + ")";
            }
            text(result);
            break;
        }
        case 'r': {
            std::string result;
            // The callback returns true so that all admitted slots are visited; each visit
            // replaces result, and the text of the last slot is printed.
            allAdmittedSlots([&](std::size_t slot) {
                result = FormatTeacherRoomsAtSlot(plan_, n, slot, false);
                return true;
            });
            text(result);
            break;
        }
        // With no admitted slot this answer and the next two are true, because nothing refutes
        // them. H and R ask for kinds 3 and 4 of GetTeacherFreeSlotKind().
        case '0': yesNo(allAdmittedSlots([&](std::size_t slot) { return GetTeacherSlotState(plan_, n, 0, slot) == 0; })); break;
        case 'H': yesNo(allAdmittedSlots([&](std::size_t slot) { return GetTeacherFreeSlotKind(plan_, n, slot) == 3; })); break;
        case 'R': yesNo(allAdmittedSlots([&](std::size_t slot) { return GetTeacherFreeSlotKind(plan_, n, slot) == 4; })); break;
        case 'w': {
            // The rest of the code is the key itself, must match Schluessel exactly and is
            // consumed whole. If several entries share the key, the last one wins. A Wert below
            // -100000 prints as empty.
            const std::string key = code_.substr(pos_);
            pos_ = code_.size();
            std::string result;
            for (std::size_t i = 1; i <= 4; ++i)
                if (t->Infos[i].Schluessel.str() == key)
                    result = t->Infos[i].Wert < -100000 ? std::string() : std::to_string(t->Infos[i].Wert);
            text(result);
            break;
        }
        case kUE: {
            int key = 0;
            // Reads an entry number, then one letter: 2n gives the key of entry 2, and 2w its
            // value. Stopping once key reaches 1000 keeps long digit runs from overflowing it, and
            // such a number fails the range test below.
            while (pos_ < code_.size() && code_[pos_] >= '0' && code_[pos_] <= '9' && key < 1000)
                key = key * 10 + (code_[pos_++] - '0');
            if (key < 1 || key > 4 || pos_ >= code_.size()) {
                empty();
                break;
            }
            const TLehrerInfo& info = t->Infos[static_cast<std::size_t>(key)];
            const char what = code_[pos_++];
            if (what == 'n')
                text(info.Schluessel);
            else if (what == 'w')
                text(info.Wert < -100000 ? std::string() : std::to_string(info.Wert));
            else
                empty();
            break;
        }
        case 'i': go(kSchool, HighestSchool(t->Schulen)); break;
        default: empty(); break; // the statistics codes need the substitution planner's data
        }
    }

    void subject(char c)
    {
        const TFach* f = number_ >= 1 ? plan_.subject(static_cast<std::size_t>(number_)) : nullptr;
        if (!f) {
            empty();
            return;
        }
        switch (c) {
        case 'k': text(f->Kuerzel); break;
        case 'K': text(f->Planname); break;
        case 'n': text(f->Langname); break;
        case 'z': formatN(f->Fachflags & 3); break;
        case 'd': yesNo((f->Fachflags & 0x40) != 0); break;
        case 'w': yesNo(f->Wissenschaftlich != 0); break;
        // Moves to the group's subject but keeps the kind, so "fgk" prints the Kuerzel of the
        // group. A subject without a group stays current, and the next letter is read from it.
        case 'g': if (f->Fachgruppe != 0) number_ = f->Fachgruppe; break;
        default: empty(); break;
        }
    }

    void room(char c)
    {
        // If the source declines, T has no case below and the field stays empty.
        if (c == 'T' && askDayData(c))
            return;
        const std::size_t n = number_ >= 1 ? static_cast<std::size_t>(number_) : 0;
        const TRaum* r = plan_.room(n);
        if (!r) {
            empty();
            return;
        }
        switch (c) {
        case 'k': text(r->Kuerzel); break;
        case 'K': text(r->Planname); break;
        case 'n': text(r->Langname); break;
        case 'i': text(r->Info); break;
        case 'g': formatN(r->Platzzahl); break;
        case 'a': formatN(r->Lage); break;
        case 'v': formatN(r->VonJahrgang); break;
        case 'b': formatN(r->BisJahrgang); break;
        case 'f': yesNo((r->Verwendung & 4) != 0); break;
        case 'o': yesNo((r->Verwendung & 2) != 0); break;
        case 's': yesNo((r->Verwendung & 8) != 0); break;
        case 'z': {
            const std::uint16_t k = FindClassByHomeRoom(plan_, n);
            if (k) go(kClass, k); else empty();
            break;
        }
        case '0': yesNo(allAdmittedSlots([&](std::size_t slot) { return GetRoomOccupant(plan_, n, slot, 1) == 0; })); break;
        default: empty(); break; // "T" reads the exam data of the substitution planner
        }
    }

    // K, L and F prefer the unit's own Bezeichner and turn to the linked classes, teacher or
    // subject when it is empty, so an entered name overrides the usual one.
    void unit(char c)
    {
        const std::size_t n = number_ >= 1 ? static_cast<std::size_t>(number_) : 0;
        const TEinheit* u = plan_.unit(n);
        if (!u) {
            empty();
            return;
        }
        switch (c) {
        case 'k': go(kClass, u->Klasse); break;
        case 'l': go(kTeacher, u->Lehrer); break;
        case 'f': go(kSubject, u->Fach); break;
        case 'K': text(!u->KlassenBezeichner.empty() ? u->KlassenBezeichner.str() : FormatUnitClasses(plan_, static_cast<int>(n))); break;
        case 'L': text(!u->LehrerBezeichner.empty() ? u->LehrerBezeichner.str()
                       : plan_.teacher(u->Lehrer) ? plan_.teacher(u->Lehrer)->Planname.str() : std::string()); break;
        case 'F': text(!u->FachBezeichner.empty() ? u->FachBezeichner.str()
                       : plan_.subject(u->Fach) ? plan_.subject(u->Fach)->Planname.str() : std::string()); break;
        case 'o': go(kCoupling, u->Kopplung); break;
        case 'S': formatN(u->Schuelerzahl); break;
        case 's': formatN(u->Schuelersumme); break;
        case 'z': formatN(u->Wochenstunden); break;
        case 'Z': formatN(u->Verplant); break;
        case 'd': formatN(u->MinDoppelstunden); break;
        case 'D': formatN(u->MaxDoppelstunden); break;
        case 'e': formatN(u->LehrerDeputat); break;
        case 'a': formatN(u->KlassenDeputat); break;
        case 'r': if (u->Raum) go(kRoom, u->Raum); else empty(); break;
        case 'R': yesNo((u->Flags & 1) != 0); break;
        case 'p': yesNo((u->Flags & 0x80) != 0); break;
        case 'B': yesNo((u->Flags & 0x100) != 0); break;
        case 'b': yesNo((u->Flags & 0x200) != 0); break;
        // 0x300 joins the two bits tested by B and b. Betreut[1] is again a unit number, so the
        // next letter is answered by this method for that unit.
        case 'u': if (u->Flags & 0x300) go(kUnit, u->Betreut[1]); else empty(); break;
        case 'Q': {
            char buffer[32];
            // One decimal, with a comma in place of the point: 3.5 prints as "3,5".
            std::snprintf(buffer, sizeof buffer, "%.1f", ComputeUnitAverageHour(plan_, n));
            std::string t = buffer;
            for (char& ch : t)
                if (ch == '.')
                    ch = ',';
            text(t);
            break;
        }
        case 'P': text(FormatWeekLetters(u->Perioden)); break;
        default: empty(); break;
        }
    }

    void special(char c)
    {
        // Entry 0 is valid here, unlike in the tables counted from 1. The fixed limit still holds
        // if SonderstundenMax is larger; period(), weekday() and school() check two upper limits
        // likewise.
        if (number_ < 0 || number_ > plan_.SonderstundenMax || number_ > static_cast<std::int64_t>(kMaxSonderstunden)) {
            empty();
            return;
        }
        const TSonderstunde& h = plan_.Sonderstunden[static_cast<std::size_t>(number_)];
        switch (c) {
        case 'k': text(h.Kuerzel); break;
        case 'n': text(h.Name); break;
        case 'K': yesNo((h.Flags & kSonderK) != 0); break;
        case 'L': yesNo((h.Flags & kSonderL) != 0); break;
        case 'R': yesNo((h.Flags & kSonderR) != 0); break;
        case 'D': yesNo((h.Flags & kSonderD) != 0); break;
        case 'P': yesNo((h.Flags & kSonderP) != 0); break;
        default: empty(); break;
        }
    }

    void system(char c)
    {
        // None of these letters has a case below, so without an answer from the source the field
        // is empty.
        if ((c == 'Z' || c == 'F' || c == 'X' || c == 'a' || c == 'b' || c == 'M') && askDayData(c))
            return;
        switch (c) {
        case 'z': go(kDate, run_.today); break;
        case 'u': go(kClock, run_.secondsOfDay); break;
        case 't': text(plan_.PlanTitel1); break;
        case 'T': text(plan_.PlanTitel2); break;
        case 'B': text(plan_.PlanInfo); break;
        case 'n': text(plan_.PlanText); break;
        case 'N': text(run_.schoolName); break;
        case 'D': text(run_.planFileName.empty() ? "(-)" : run_.planFileName); break;
        case 'd': text(run_.layoutFileName); break;
        // The remaining code is the text itself: "yEabc" prints abc.
        case 'E': text(code_.substr(pos_)); break;
        case '0': if (rec_.Kind == kRecordMember) formatN(rec_.low()); else empty(); break;
        // number_ is unchanged since the start: the record value, or 0 where applyRecordLetter()
        // reset it.
        case '1': formatN(number_); break;
        default: empty(); break;
        }
    }

    void date(char c)
    {
        if (c == 'p' && askDayData(c))
            return;
        int y = 0, m = 0, d = 0;
        // A day number outside the calendar prints nothing rather than an invented date.
        if (!DecodeDayNumber(static_cast<std::int32_t>(number_), y, m, d)) {
            empty();
            return;
        }
        switch (c) {
        case 'x': {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", d, m, y);
            text(buffer);
            break;
        }
        case 'd': formatN(d); break;
        case 'm': formatN(m); break;
        case 'j': formatN(y); break;
        case 't': {
            // 30.12.1899 was a Saturday.
            const std::int64_t iso = ((number_ + 5) % 7 + 7) % 7 + 1;
            // Monday is 1. Day 0 gives 5 + 1 = 6, Saturday. The second remainder keeps negative
            // day numbers in range: day -6 gives -1, then 6, then 7, Sunday. weekday() prints
            // nothing for a day above TageZahl, such as Saturday in a five-day plan.
            go(kWeekday, iso);
            break;
        }
        case 'w': formatN(GetWeekNumber(static_cast<std::int32_t>(number_))); break;
        default: empty(); break; // "p" reads the teaching phases of the substitution planner
        }
    }

    // A letter without a case is consumed and the duty stays current, so the next letter is still
    // read from it. dutyTime() and pupil() do the same, while the other entity methods end with an
    // empty field.
    void duty(char c)
    {
        const TAufsicht* d = number_ >= 1 && number_ <= plan_.AufsichtenZahl
                                 ? &plan_.Aufsichten[static_cast<std::size_t>(number_)] : nullptr;
        if (!d) {
            empty();
            return;
        }
        const std::size_t n = static_cast<std::size_t>(number_);
        switch (c) {
        case 't': if (plan_.isValidSlot(d->Slot)) go(kWeekday, SlotDay(plan_, d->Slot)); else empty(); break;
        case 's': if (plan_.isValidSlot(d->Slot)) go(kPeriod, SlotPeriod(plan_, d->Slot)); else empty(); break;
        case 'o': text(GetSupervisionPlaceName(plan_, n)); break;
        case 'z': text(FormatSupervisionTime(plan_, n)); break;
        case 'l': go(kTeacher, d->Lehrer); break;
        case 'v': yesNo(d->Lage == 0); break;
        case 'w': yesNo(d->Lage == 1); break;
        case 'a': yesNo(d->Lage == 2); break;
        default: break; // the weight and unknown letters are skipped
        }
    }

    void dutyTime(char c)
    {
        const std::int64_t times = plan_.AufsichtszeitenZahl;
        // The test of times keeps the remainder and the division below from a zero divisor.
        if (number_ < 1 || times == 0) {
            empty();
            return;
        }
        // Undoes the packing of start(): with 4 times per day, 10 gives time 9 % 4 + 1 = 2 on day
        // 9 / 4 + 1 = 3. Subtracting 1 first keeps the last time on its own day: 8 is time 4 of
        // day 2.
        const TAufsichtszeit* t = plan_.supervisionTime(static_cast<std::size_t>((number_ - 1) % times + 1));
        const std::int64_t day = (number_ - 1) / times + 1;
        if (!t) {
            empty();
            return;
        }
        switch (c) {
        case 't': go(kWeekday, day); break;
        case 's': go(kPeriod, t->Stunde); break;
        case 'z': text(t->Name); break;
        case 'B': go(kFormatH, t->Beginn); break;
        case 'E': go(kFormatH, t->Ende); break;
        case 'v': yesNo(t->Lage == 0); break;
        case 'w': yesNo(t->Lage == 1); break;
        case 'a': yesNo(t->Lage == 2); break;
        default: break;
        }
    }

    void period(char c)
    {
        if (number_ < 1 || number_ > plan_.StundenProTag || number_ > static_cast<std::int64_t>(kMaxStunden)) {
            empty();
            return;
        }
        const std::size_t p = static_cast<std::size_t>(number_);
        const TStunde& s = plan_.Stunden[p];
        // Read as bits, so one period may satisfy several of v, a and m, unlike the Lage of a
        // duty, which has one value.
        const std::uint8_t kind = plan_.Stundenart[1][p];
        switch (c) {
        case 'k': text(s.Kuerzel); break;
        case 'n': text(s.Name); break;
        case 'B': go(kFormatH, s.Beginn); break;
        case 'E': go(kFormatH, s.Ende); break;
        case 'v': yesNo((kind & 1) != 0); break;
        case 'a': yesNo((kind & 2) != 0); break;
        case 'm': yesNo((kind & 4) != 0); break;
        default: empty(); break;
        }
    }

    void weekday(char c)
    {
        if (number_ < 1 || number_ > plan_.TageZahl || number_ > static_cast<std::int64_t>(kMaxTage)) {
            empty();
            return;
        }
        const TTag& d = plan_.Tage[static_cast<std::size_t>(number_)];
        if (c == 'k') text(d.Kuerzel);
        else if (c == 'n') text(d.Name);
        else empty();
    }

    // number_ counts seconds, and hours wrap at 24: 29100 prints as 8:05 under x. The letters h, m
    // and s go through formatN(), so a zero can vanish there, while x keeps it.
    void clock(char c)
    {
        const std::int64_t s = number_;
        switch (c) {
        case 'h': formatN(s / 3600 % 24); break;
        case 'm': formatN(s / 60 % 60); break;
        case 's': formatN(s % 60); break;
        case 'x': {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%d:%02d", static_cast<int>(s / 3600 % 24), static_cast<int>(s / 60 % 60));
            text(buffer);
            break;
        }
        default: empty(); break;
        }
    }

    // There is no early exit for a missing pupil: n then prints the number itself and v an empty
    // text.
    void pupil(char c)
    {
        const TSchueler* p = number_ >= 1 ? plan_.pupil(static_cast<std::size_t>(number_)) : nullptr;
        switch (c) {
        case 'n': if (p) text(p->Name); else formatN(number_); break;
        case 'v': text(p ? p->Vorname : std::string()); break;
        case 'k': {
            // The pupil's class is given as a short name, not as a number, so it has to be
            // searched; 0 means not found.
            const std::uint16_t k = p ? FindEntityByShortName(plan_, EntityKind::Classes, p->Klasse.view()) : 0;
            if (k) go(kClass, k); else empty();
            break;
        }
        default: break;
        }
    }

    void school(char c)
    {
        if (number_ < 1 || number_ > plan_.SchulenZahl || number_ > static_cast<std::int64_t>(kMaxSchulen)) {
            empty();
            return;
        }
        const TSchule& s = plan_.Schulen[static_cast<std::size_t>(number_)];
        switch (c) {
        case 's': text(s.Zeichen); break;
        case 'k': text(s.Kuerzel); break;
        case 'n': text(s.Name); break;
        case 'i': text(s.Nummer); break;
        default: empty(); break;
        }
    }

    // number_ is a slot here, as found by S in teacher().
    void consultation(char c)
    {
        const std::size_t slot = number_ >= 1 ? static_cast<std::size_t>(number_) : 0;
        if (!plan_.isValidSlot(slot)) {
            empty();
            return;
        }
        if (c == 't') go(kWeekday, SlotDay(plan_, slot));
        else if (c == 's') go(kPeriod, SlotPeriod(plan_, slot));
        else empty();
    }
};

} // namespace

// The record is copied, so a changed slot does not reach the caller, but run is shared and keeps
// the switches set. code is held by reference, which suffices because the object ends with this
// statement.
FieldValue EvaluateFieldCode(PrintRun& run, const TLoopRecord& record, const std::string& code)
{
    return Evaluation(run, record, code).run();
}

// Returns 0 for teaching, 2 for a duty with Lage 1, 3 for a gap between occupied periods, 4 for a
// free slot beside an occupied period that is no such gap, and 5 for other free slots. An unknown
// teacher, an invalid slot or another negative entry gives -1. Negative entries in neighbouring
// periods count as occupied too.
int GetTeacherFreeSlotKind(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t || !plan.isValidSlot(slot))
        return -1;
    const int entry = GetTeacherUnitAt(plan, teacher, slot);
    if (entry > 0)
        return 0;
    if (entry < 0) {
        // A negative entry gives 2 only if one of the teacher's ten duty places names a duty in
        // this very slot with Lage 1.
        for (std::size_t i = 1; i <= 10; ++i) {
            const std::size_t d = t->Aufsichten[i];
            if (d >= 1 && d <= plan.AufsichtenZahl && plan.Aufsichten[d].Slot == slot && plan.Aufsichten[d].Lage == 1)
                return 2;
        }
        return -1;
    }
    const std::size_t day = SlotDay(plan, slot);
    const std::size_t b = SlotPeriod(plan, slot);
    const std::size_t periods = plan.StundenProTag;
    // Distance to the nearest occupied period before this one: 1 or 2, and 3 for none that close.
    // The tests of b keep the unsigned subtraction from wrapping.
    int before = 3;
    if (b >= 2 && TeacherEntry(plan, teacher, day, b - 1) != 0)
        before = 1;
    else if (b >= 3 && TeacherEntry(plan, teacher, day, b - 2) != 0)
        before = 2;
    int after = 3;
    if (b < periods && TeacherEntry(plan, teacher, day, b + 1) != 0)
        after = 1;
    else if (b + 1 < periods && TeacherEntry(plan, teacher, day, b + 2) != 0)
        after = 2;
    // A sum up to 3 is a gap of one or two free periods. With lessons in 2 and 5, period 3 has 1 +
    // 2 = 3 and is a gap; with lessons in 1 and 5 it has 2 + 2 = 4 and ends as 5.
    if (before + after <= 3)
        return 3;
    if (before == 1 || after == 1)
        return 4;
    return 5;
}

// Day 0 is 30.12.1899, so 2 is 1.1.1900 and 45000 is 15.3.2023. On failure y, m and d keep their
// old values, and date() relies on the result to print nothing.
bool DecodeDayNumber(std::int32_t dayNumber, int& y, int& m, int& d)
{
    using namespace std::chrono;
    // 1.1.1 and 31.12.9999 as day numbers from 30.12.1899.
    constexpr std::int32_t kFirst = -693593;
    constexpr std::int32_t kLast = 2958465;
    if (dayNumber < kFirst || dayNumber > kLast)
        return false;
    const year_month_day ymd{sys_days{year{1899} / December / 30} + days{dayNumber}};
    y = static_cast<int>(ymd.year());
    m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    return true;
}

} // namespace korva
