/*
 * Turns the imported rows into finished grids of text and colours, and the unmatched names into
 * memo lines. The three grid functions share one local builder: it sizes the grid, colours the
 * title row, then takes titles, column colours and finally the cells, with imported row i landing
 * in grid row i + 1. The plan is only read, to show the matched teacher beside the import and, in
 * two of the grids, values that teacher has now. The result is a snapshot, so after a change to
 * the plan or to the rows the grid must be built again.
 */
#include "exchange_admin/upz_import_grid_model.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva::exchange {

namespace {

// Bit mask tested against TLehrer::Flags, not a teacher number or a count.
constexpr std::uint16_t kTeacherFlagReducible = 2;

// Collects one grid while it is being filled. Both colour tables are indexed [column][row], and
// none of the helpers checks its indices, so callers must stay within the size given to the
// constructor.
struct GridBuilder {
    platform::GridSnapshot g;

    GridBuilder(int columns, int rows, const std::vector<int>& widths, int rowHeight)
    {
        g.resize(columns, rows, 64, rowHeight);
        g.fixedRows = 1;
        g.fixedColumns = 0;
        // Columns without an entry in `widths`, or with an entry of 0 or less, keep the 64 set by
        // resize. The detail grid relies on this: it gives widths for 2 of its 21 columns.
        for (int c = 0; c < columns && c < static_cast<int>(widths.size()); ++c)
            if (widths[static_cast<std::size_t>(c)] > 0)
                g.columnWidths[static_cast<std::size_t>(c)] = widths[static_cast<std::size_t>(c)];
        g.textColours.assign(static_cast<std::size_t>(columns), std::vector<std::uint32_t>(static_cast<std::size_t>(rows), 0));
        g.backgrounds.assign(static_cast<std::size_t>(columns),
                             std::vector<std::uint32_t>(static_cast<std::size_t>(rows), kUpzWhite));
        for (int c = 0; c < columns; ++c)
            background(c, 0, kUpzButtonFace);
    }
    void set(int c, int r, std::string text) { g.setCell(c, r, std::move(text)); }
    void set(int c, int r, std::int32_t n) { g.setCell(c, r, std::to_string(n)); }
    void background(int c, int r, std::uint32_t colour)
    {
        g.backgrounds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = colour;
    }
    void text(int c, int r, std::uint32_t colour) { g.textColours[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = colour; }
    void columnBackground(int c, std::uint32_t colour)
    {
        // Starts at row 1 so that the title row keeps its own colour. It overwrites what the cells
        // had before, so column colours belong before the cell colours.
        for (int r = 1; r < g.rows; ++r)
            background(c, r, colour);
    }
    void columnText(int c, std::uint32_t colour)
    {
        for (int r = 1; r < g.rows; ++r)
            text(c, r, colour);
    }
    void titles(const std::vector<const char*>& t)
    {
        for (std::size_t c = 0; c < t.size(); ++c)
            set(static_cast<int>(c), 0, t[c]);
    }
    // The plan teacher in green, "???" on red without one.
    void planTeacher(int c, int r, const tdaten2& plan, const UpzImportRow& row)
    {
        // Planlehrer 0 stands for "no teacher matched". The match is marked in the text colour and
        // the missing match in the background, so the two cases never touch the same colour table.
        if (row.Planlehrer != 0) {
            set(c, r, GetEntityShortName(plan, EntityKind::Teachers, row.Planlehrer));
            text(c, r, kUpzGreen);
        } else {
            set(c, r, "???");
            background(c, r, kUpzRed);
        }
    }
};

// Gives null when the row has no teacher or its number lies beyond the plan's teachers, so callers
// must test the result before reading from it.
const TLehrer* teacherOf(const tdaten2& plan, const UpzImportRow& row)
{
    return row.Planlehrer != 0 && row.Planlehrer <= plan.LehrerZahl ? plan.teacher(row.Planlehrer) : nullptr;
}

int rowCount(const std::vector<UpzImportRow>& rows)
{
    // One more than the imported rows, for the title row; an empty import still gives a grid with
    // its titles.
    return static_cast<int>(rows.size()) + 1;
}

// Puts a blank after each name, the last one included: "AB" and "CD" give "AB CD ". An empty list
// gives an empty string.
std::string names(const std::vector<std::string>& list)
{
    std::string s;
    for (const std::string& n : list)
        s += n + " ";
    return s;
}

} // namespace

platform::GridSnapshot WinLdUpzGrid(const tdaten2& plan, const std::vector<UpzImportRow>& rows, int rowHeight)
{
    GridBuilder b(11, rowCount(rows), {64, 100, 50, 50, 50, 50, 50, 50, 50, 50, 50}, rowHeight);
    b.titles({"LD-K\xFCrz.", "Name", "KORVA", "UPZ", "AZK", "Erm", "Anr/Erm", "Mehr", "Mind", "REDUZ", "SUMME"});
    for (int c : {0, 3, 10})
        b.columnBackground(c, kUpzButtonFace);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UpzImportRow& row = rows[i];
        const int r = static_cast<int>(i) + 1;
        b.set(0, r, row.Kuerzel.str());
        b.set(1, r, row.Name.str());
        b.planTeacher(2, r, plan, row);
        b.set(3, r, row.UPZ);
        b.set(4, r, row.AZK);
        b.set(5, r, row.Erm);
        b.set(6, r, row.Anr);
        b.set(7, r, row.Mehr);
        b.set(8, r, row.Mind);
        const TLehrer* t = teacherOf(plan, row);
        // The mark comes from the plan teacher, the number from the import. With the flag set, an
        // imported obligation of 27 or 28 shows a plain "JA", while 24 shows "JA" on red. Without
        // the flag or without a teacher the cell stays empty.
        if (t && (t->Flags & kTeacherFlagReducible)) {
            b.set(9, r, "JA");
            if (row.UPZ < 27 || row.UPZ > 28)
                b.background(9, r, kUpzRed);
        }
        // Mind is added like Mehr, so it lowers the total only when its value is negative.
        // Example: UPZ 27, AZK 1, Mehr 0, Mind -1, Erm 2, Anr 3 give 27 + 1 + 0 - 1 - 2 - 3 = 22.
        b.set(10, r, row.UPZ + row.AZK + row.Mehr + row.Mind - row.Erm - row.Anr);
    }
    return b.g;
}

platform::GridSnapshot AsvUpzGrid(const tdaten2& plan, const std::vector<UpzImportRow>& rows, int rowHeight)
{
    GridBuilder b(14, rowCount(rows), {40, 100, 40, 30, 25, 55, 55, 55, 55, 40, 40, 40, 40, 40}, rowHeight);
    b.titles({"ASV-K\xFCrz.", "Name", "KORVA", "TZ", "Reduz.", "UPZ neu", "UPZ_alt", "SollUs neu", "SollUs alt", "Erm",
              "Anr", "AZK", "Mehr", "Mind"});
    b.columnBackground(0, kUpzButtonFace);
    b.columnBackground(5, kUpzLightBlue);
    b.columnBackground(7, kUpzLightBlue);
    b.columnText(6, kUpzGrey);
    b.columnText(8, kUpzGrey);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UpzImportRow& row = rows[i];
        const int r = static_cast<int>(i) + 1;
        const TLehrer* t = teacherOf(plan, row);
        b.set(0, r, row.Kuerzel.str());
        b.set(1, r, row.Name.str());
        b.planTeacher(2, r, plan, row);
        b.set(3, r, row.Vollzeit ? "" : "TZ");
        b.set(4, r, row.Vollzeit ? "R" : "");
        // Full-time rows show the maximum instead of their own obligation: UPZ 24 with UPZmax 27
        // shows 27 for full time and 24 for part time.
        b.set(5, r, row.Vollzeit ? row.UPZmax : row.UPZ);
        // The old value is read from the plan at this moment. The explicit std::string gives both
        // branches of the conditional the same type.
        b.set(6, r, t ? std::to_string(t->UPZ) : std::string(" --"));
        // Credited hours are taken off the target, but never below zero: 20 - 3 shows 17, and 2 -
        // 3 shows 0.
        b.set(7, r, std::max(0, row.SollUs - row.Anr));
        b.set(8, r, t ? std::to_string(t->SollStunden) : std::string(" --"));
        b.set(9, r, row.Erm);
        b.set(10, r, row.Anr);
        b.set(11, r, row.AZK);
        b.set(12, r, row.Mehr);
        b.set(13, r, row.Mind);
    }
    return b.g;
}

platform::GridSnapshot AsvUpzDetailGrid(const tdaten2& plan, const std::vector<UpzImportRow>& rows, int rowHeight)
{
    GridBuilder b(21, rowCount(rows), {40, 100}, rowHeight);
    b.titles({"ASV-K\xFCrz.", "Name", "KORVA", "UPZ", "UPZmax", "UPZmin", "UPZvorl", "AZK", "Erm", "Anr", "Mehr", "Mind",
              "Mehrarb.", "Abord", "And.ges", "And_wiss", "Reduz.", "TZ", "Ausf", "SWs", "SWS_B"});
    for (int c : {4, 5, 6})
        b.columnText(c, kUpzSilver);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UpzImportRow& row = rows[i];
        const int r = static_cast<int>(i) + 1;
        b.set(0, r, row.Kuerzel.str());
        b.set(1, r, row.Name.str());
        b.planTeacher(2, r, plan, row);
        const std::int32_t values[] = {row.UPZ,  row.UPZmax, row.UPZmin, row.UPZvorl,    row.AZK,   row.Erm,
                                       row.Anr,  row.Mehr,   row.Mind,   row.Mehrarbeit, row.Abord, row.AndGes,
                                       row.AndWiss};
        // The 13 values fill columns 3 to 15 in the order of the titles, and the fixed columns go
        // on at 16. A value added or moved here needs the same change in the titles and in the
        // numbers below.
        int c = 3;
        for (std::int32_t v : values)
            b.set(c++, r, v);
        b.set(16, r, row.Reduzierbar ? "JA" : "");
        b.set(17, r, row.Vollzeit ? "" : "JA");
        b.set(18, r, row.Ausf);
        b.set(19, r, row.SollUs);
        // Unlike the sum of the WinLD grid, this one also counts Mehrarbeit: 27 + 2 + 1 + 0 + 0 -
        // 3 - 4 = 23.
        b.set(20, r, row.UPZ + row.Mehrarbeit + row.AZK + row.Mehr + row.Mind - row.Erm - row.Anr);
    }
    return b.g;
}

std::string UpzColumnHint(int column)
{
    // Some literals are split after a \x escape because the escape takes in every hex digit that
    // follows; the "b" of "bernommen" would otherwise become part of the character code.
    static const char* const hints[] = {
        "UPZ-Wert, der in KORVA \xFC" "bernommen werden soll",
        "Maximalwert der RegelUPz der Schulart (z.b: 27 am Gym.)",
        "Minimale RegelUPz der Schulart(z.B.bei nur wiss. Unterricht,23 am Gym.)",
        "UPZ-Wert in der vorl\xE4ufigen Unterrichgsplanung",
        "Arbeitszeitkonto Wochenstunden",
        "Summe der (anteiligen) Erm\xE4\xDFigungen laut ASV",
        "Summe der Anrechnungen",
        "Mehrungen (z. Ausgleich aus dem Vorjahr)",
        "Minderungen (z. Ausgleich aus dem Vorjahr)",
        "Mehrarbeit/Nebent\xE4tigkeit",
        "Reduzierung der UPZ je nach wiss. Anteil",
        "Teilzeit (oder NICHT-Vollzeit)",
        "Effektiv zu unterrichtende Wochenstundenzahl",
    };
    // The 13 hints belong to columns 3 to 15, so column 3 reads index 0 and column 15 index 12.
    // The bounds must follow the length of the table.
    if (column < 3 || column > 15)
        return {};
    return hints[column - 3];
}

std::vector<std::string> WinLdUpzMemo(const UpzUnmatched& u)
{
    std::vector<std::string> lines;
    // Each half appears only when it has something to report, so a complete match gives an empty
    // memo.
    if (!u.rowsWithoutTeacher.empty()) {
        lines.push_back(std::to_string(u.rowsWithoutTeacher.size()) + " Lehrkr\xE4" "fte der WinLd gibt es ");
        lines.push_back("in der Stundenplandatei noch nicht!");
        lines.push_back("");
    }
    if (!u.teachersWithoutRow.empty()) {
        lines.push_back("F\xFCr " + std::to_string(u.teachersWithoutRow.size()) + " Lehrkr\xE4" "fte der Stundenplandatei");
        lines.push_back("k\xF6nnen keine UPZ-Daten importiert werden.");
    }
    return lines;
}

std::vector<std::string> AsvUpzMemo(const UpzUnmatched& u)
{
    // Always seven lines, even when both counts are 0; the name lines are then empty.
    return {std::to_string(u.rowsWithoutTeacher.size()) + " Lehrkr\xE4" "fte der ASV gibt es ",
            "in der Stundenplandatei noch nicht!",
            names(u.rowsWithoutTeacher),
            "",
            "F\xFCr " + std::to_string(u.teachersWithoutRow.size()) + " Lehrkr\xE4" "fte der Stundenplandatei",
            "k\xF6nnen keine UPZ-Daten importiert werden.",
            names(u.teachersWithoutRow)};
}

} // namespace korva::exchange
