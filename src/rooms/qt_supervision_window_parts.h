/*
 * Translates between a plan's slot numbers and its day and period, and supplies the constants,
 * captions and table cells that pages are built from. Slot 0 stands for no slot: slotOf returns it
 * for a period or slot it rejects, so a caller can test for it before touching the plan. The name
 * lookups answer an unknown period or teacher with empty text, which can go straight into a cell.
 * The weight tables pair a caption with a pointer to a member, so one loop can read and write
 * settings without naming them.
 */
#pragma once
// What the files of the supervision window `TAufform` share: the settings section, colours,
// texts and field tables of its pages, and small helpers for cells and slots. One file per
// page: qt_supervision_window (the frame, menus and settings), qt_supervision_window_lists (places, times, duties),
// qt_supervision_window_grid (the duty grid), qt_supervision_window_teachers (teacher list and weights) and
// qt_supervision_window_presence (standby hours).

#include "plandata/display_colors.h"
#include "plandata/basic_helpers.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "rooms/supervisions.h"
#include "rooms/presence_hours.h"

#include "platform/qt_text.h"

#include <QTableWidget>
#include <QHeaderView>

#include <string>
#include <vector>

namespace korva::supervision_window {

using platform::toQString;

// The slot helpers of plandata clash with Qt's keyword macro; these few suffice here.
inline int dayOfSlot(const tdaten2& plan, std::size_t slot)
{
    // Slot kMaxSlots itself is still looked up; a larger number gives day 0 instead of indexing
    // beyond that limit.
    return slot <= kMaxSlots ? plan.SlotTag[slot] : 0;
}
inline int periodOfSlot(const tdaten2& plan, std::size_t slot)
{
    return slot <= kMaxSlots ? plan.SlotStunde[slot] : 0;
}
inline std::size_t slotOf(const tdaten2& plan, std::size_t day, int period)
{
    // The range is tested while the period is still signed; cast first, a period of -1 would turn
    // into a huge unsigned number.
    if (period < 1 || period > static_cast<int>(kMaxStunden))
        return 0;
    const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(period));
    // slotAt may give a number that is no valid slot of this plan, so it is checked here and
    // callers need to test only for 0.
    return plan.isValidSlot(s) ? s : 0;
}

inline constexpr const char* kSection = "Aufsichten";
// Red sits in the low byte and blue in the high one, the reverse of the usual RRGGBB notation.
inline constexpr Color kRed{0x0000FF}, kBlue{0xFF0000}, kMaroon{0x000080}, kNavy{0x800000};
// A literal is split wherever a hex escape is followed by a letter from a to f: without the gap in
// "\xE4" "fte", the f would be read as another digit of the escape.
inline constexpr const char* kPresenceInfoText =
    "F\xFCr den Notfall sollen eine oder mehrere Lehrkr\xE4" "fte pr\xE4sent sein, was in deren Stundenpl\xE4nen vermerkt ist.\n\n"
    "Es wird empfohlen, als Sonderstunde hierf\xFCr die VERF\xDCGUNGSSTUNDE zu verwenden.\n\n"
    "Legen Sie f\xFCr jede Planstunde die Zahl der n\xF6tigen Pr\xE4senzlehrkr\xE4" "fte und die Gewichtung der "
    "Verf\xFCgungsstunde fest.\n"
    "Die Gewichtung richtet sich nach der vermutlichen Belastung der eingesetzten Lehrkraft.\n"
    "(W\xE4hlen Sie die entspr. Darstellungsart in obigerm Plan und bearbeiten Sie die Zellen )\n\n"
    "Geben Sie dann die maximale Zahl der Verf\xFCgungsstunden f\xFCr jede Lehrkraft ein.\n"
    "(2. Spalte in der rechten Lehrerliste)\n\n"
    "Lassen Sie die Verf\xFCgungsstunden automatisch vergeben.\n\n"
    "Verbessern Sie die Verteilung manuell.";
inline constexpr const char* kHelpPages[] = {"k_aufsichten_liste.html#ort", "k_aufsichten_liste.html#zeit",
                                             "k_aufsichten_liste.html#aufsicht", "k_aufsichten_gitter.html",
                                             "k_aufsichten_lehrerliste.html", "k_aufsichten_parameter.html",
                                             "k_praesenzen.html"};

// The member pointer is applied to a SupervisionRules object as rules.*field, so a new weight
// needs just another row in the table.
struct WeightField {
    const char* caption;
    int SupervisionRules::*field;
};
inline constexpr WeightField kWeightFields[] = {
    {"Anzahl der weiteren Aufsichten", &SupervisionRules::dutyCount},
    {"Anzahl weiterer Aufsichten am gleichen Tag", &SupervisionRules::dutyCountDay},
    {"Stundenzahl am gleichen Tag (5 und mehr)", &SupervisionRules::lessonCount},
    {"Hat davor oder danach Unterricht", &SupervisionRules::beforeOrAfter},
    {"Hat au\xDF" "erdem davor und danach Unterricht", &SupervisionRules::beforeAndAfter},
    {"Entfernung der Aufsicht vom Unterrichtsort", &SupervisionRules::distance},
    {"\xDC" "berschreitung der vorgesehenen Maximalzahl", &SupervisionRules::tooMany},
    {"Lehrkraft hat Klassenleitung", &SupervisionRules::classLeader},
    {"Lehrkraft ist Direktoratsmitglied", &SupervisionRules::management},
    {"Aufsicht bisher ohne Lehrkraft", &SupervisionRules::noTeacher},
};

// The weights of a presence hour, with the ranges the rating stays sensible in.
struct PresenceWeightField {
    const char* caption;
    int PresenceWeights::*field;
    int min;
    int max;
};
// Five of the eight upper limits are 0, so a value kept within its range can lower the rating
// there but not raise it.
inline constexpr PresenceWeightField kPresenceWeightFields[] = {
    {"Abstand zur ersten Stunde", &PresenceWeights::before, -100, 10},
    {"Abstand zur letzten Stunde (vormittag)", &PresenceWeights::afterMorning, -100, 0},
    {"Abstand zur letzten Stunde (nachmittag)", &PresenceWeights::afterLate, -100, 0},
    {"Verf.st. lieber in kleine L\xFC" "cke", &PresenceWeights::gap, -100, 50},
    {"wenig Stunden am Tag", &PresenceWeights::fewLessons, -10, 50},
    {"viele Stunden am Tag", &PresenceWeights::manyLessons, -100, 0},
    {"zu viele Verf\xFCgungsstunden", &PresenceWeights::overMaximum, -200, 0},
    {"Mehrere Verf.std. am Tag", &PresenceWeights::sameDay, -100, 0},
};

inline QTableWidgetItem* item(const std::string& text, bool editable = false)
{
    // The item has no owner until it is put into a table with setItem, which then deletes it when
    // it is replaced or the table goes.
    auto* i = new QTableWidgetItem(toQString(text));
    // Qt makes new items editable, so the flag has to be taken away for plain display cells.
    if (!editable)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

inline QTableWidget* makeTable(QWidget* parent, const std::vector<const char*>& headers)
{
    // The table belongs to the parent widget; rows are left to the caller, since their number
    // depends on the plan.
    auto* t = new QTableWidget(parent);
    t->setColumnCount(static_cast<int>(headers.size()));
    QStringList labels;
    for (const char* h : headers)
        labels << toQString(h);
    t->setHorizontalHeaderLabels(labels);
    t->verticalHeader()->setVisible(false);
    return t;
}

inline std::string clockText(int minutes)
{
    // Minutes below 10 get a leading zero, hours do not: 485 gives 8 and 5, shown as 8:05.
    const int h = minutes / 60, m = minutes % 60;
    return std::to_string(h) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

inline std::string periodName(const tdaten2& plan, std::size_t period)
{
    // Periods count from 1, so 0 gives empty text just like a number above kMaxStunden.
    return period >= 1 && period <= kMaxStunden ? plan.Stunden[period].Name.str() : std::string{};
}

inline std::string shortName(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    return t ? t->Kuerzel.str() : std::string{};
}

} // namespace korva::supervision_window
