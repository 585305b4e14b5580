#pragma once
// The layout wizard without its window: the four standard layouts (one plan per class, teacher
// or room; a list; a collective plan; a table of two axes) as fixed element trees whose parts
// the wizard knows by role, the recognition of those roles in a layout read from a file, and
// every edit the wizard's pages make through the roles: sizes, lines, text fields, list
// columns, filters, extra separators and backgrounds; saving, opening and handing the layout
// over to the layout it was opened from.

#include "printing/print_layout.h"
#include "printing/page_metrics.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

enum class WizardKind : std::uint8_t { None = 0, Plans = 1, List = 2, Collective = 3, Table = 4 };

inline constexpr int kWizardTextFieldCapacity = 32;
inline constexpr int kWizardColumnCapacity = 32;
inline constexpr int kWizardFilterCapacity = 32;

inline constexpr const char* kWizardCaption = "Druckformat-Assistent";
inline constexpr const char* kWizardSection = "DruckformatAssistent";
inline constexpr const char* kWizardCannotEdit = "Dieses Druckformat kann nicht mit dem Assistenten bearbeitet werden";
inline constexpr const char* kWizardSaveQuestion = "Das gegenw\xE4rtige Druckformat wurde ge\xE4ndert.\r\nSoll es gespeichert werden?";
inline constexpr const char* kWizardNothingInserted =
    "Das Druckformat des Assistenten passt nicht mehr in das aktuelle Druckformat (h\xF6" "chstens 400 Elemente). "
    "Es wurde nichts eingef\xFCgt.";

// The parts of a standard layout, as element indices of the layout.
struct WizardRoles {
    int outer = 0;        // Sortierung (plans) or Seite under the root
    int head = 0;         // "Kopfbereich"
    int main = 0;         // the page that holds the grid
    int tail = 0;         // "Fußbereich"
    int grid = 0;         // Tabelle, or Liste for a list
    int columnHeader = 0; // for a list: the first column
    int rowHeader = 0;
    int cell = 0;
    std::vector<int> listColumns; // the column heads of a list, at most 32
    int rowsMin = 1, rowsMax = 1, columnsMin = 1, columnsMax = 1; // entries per cell
};

// The selection letters offered on the second step and the label above them.
const char* WizardAxisLetters(WizardKind kind);
const char* WizardAxisLabel(WizardKind kind);
// The display names of those letters, in order.
std::vector<std::string> WizardAxisNames(WizardKind kind);

// The twelve elements of the kind under the root, sized to the root. False when memory runs
// out (the layout is then cut back to its root).
bool BuildWizardSkeleton(tdruckformat2& layout, WizardKind kind, WizardRoles& roles);
// The second step: the axis letters and the header texts that go with them. `column` counts
// only for a table.
void CompleteWizardSkeleton(tdruckformat2& layout, const WizardRoles& roles, WizardKind kind, char row, char column);
// Finds the roles in a layout (inserting missing header, footer and main pages); false when
// the wizard cannot edit it.
bool AnalyseWizardLayout(tdruckformat2& layout, WizardRoles& roles, WizardKind& kind);
// The Spaltenkopf daughters of the list, at most 32.
void CollectWizardListColumns(const tdruckformat2& layout, WizardRoles& roles);

// n plans one below the other on the paper: the outer element's height and its gap below.
void SetPlansPerPage(tdruckformat2& layout, const WizardRoles& roles, int n, int paperHeight);
// After the root changed: the outer element and its pages brought back inside it.
void FitWizardSkeletonToRoot(tdruckformat2& layout, const WizardRoles& roles);
// The root after a printer change: the margins kept (turned with the paper) as far as the
// printable area allows.
void AdjustRootToPrinter(tvformatelement2& root, const PageMetricsRecord& before, const PageMetricsRecord& after,
                         bool turned);

// What one tab of the page "Maße" shows.
struct WizardSizeRow {
    bool shown = false;
    double value = 0, minimum = 0, maximum = 0; // cm
};
struct WizardSizePage {
    int element = 0;
    std::string title;
    WizardSizeRow height, width, left, top;
    bool plansButtons = false; // "1", "2", "3"
    bool hideBox = false;      // "Ausblenden" offered
    bool hidden = false;       // and checked
    bool multiple = false;     // "Mehrfach ..." offered
};

// Where the page "Rahmen" reads and writes a line.
enum class WizardLineTab { Whole = 0, Grid = 1, Rows = 2, Columns = 3, Entries = 4 };
// Areas of the page "Inhalte" (a list has one header and one field tab per column).
// Tabs of the page "Hintergrund".
enum class WizardBackTab { Plan = 0, Head = 1, Tail = 2, GridHead = 3, RowHeader = 4, ColumnHeader = 5, Cell = 6 };

enum class WizardHandover { ReplaceAll = 1, ReplacePage = 2, InsertBefore = 3, InsertAfter = 4 };

// One element's place in the overview, in overview pixels.
struct WizardPreviewBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int splitX = 0, splitY = 0; // head-field corner of a grid; separator offset of a header
    int repeats = 0;            // repetitions of a column or row header that fit
};

// The position panel of a text field in centimetres: its values and the ranges of its edits.
struct WizardFieldPosition {
    double x = 0, y = 0, width = 0, height = 0;
};
struct WizardPositionRanges {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0, widthMax = 0, heightMax = 0;
};
// A field that may leave its area moves within 100 cm either way; one that may not is kept
// inside the area of `areaWidth` by `areaHeight`: a size is cut to the area, the position gives
// way to it, and each range leaves room for the other value.
WizardPositionRanges NarrowFieldPosition(double areaWidth, double areaHeight, bool mayLeave, WizardFieldPosition& v);

// Grab modes of the detail view.
inline constexpr int kGrabLeft = 1;
inline constexpr int kGrabBottom = 2;
inline constexpr int kGrabRight = 4;
inline constexpr int kGrabTop = 8;
inline constexpr int kGrabInside = 16;

class LayoutWizardLogic {
public:
    explicit LayoutWizardLogic(const tdaten2& plan);

    const tdaten2& plan() const { return m_plan; }
    tdruckformat2& layout() { return m_layout; }
    const tdruckformat2& layout() const { return m_layout; }
    const WizardRoles& roles() const { return m_roles; }
    WizardKind kind() const { return m_kind; }
    int state() const { return m_state; }
    bool modified() const { return m_modified; }
    void setModified(bool on = true) { m_modified = on; }
    bool hasSkeleton() const { return m_layout.Count > 0; }

    // Step 1 and 2. False (and nothing changed) when no kind is chosen or memory runs out.
    bool chooseKind(WizardKind kind);
    void chooseAxes(char row, char column);
    // The wizard started on an existing layout (its root stays the wizard's): false when it
    // cannot be edited; the layout is then cut back to its root.
    bool takeLayout(const tdruckformat2& source, int index);
    // "&Neues Druckformat".
    void newLayout();
    // Open a layout file; false (and a new layout) when it cannot be read or edited.
    bool open(const std::filesystem::path& file);
    bool save(const std::filesystem::path& file);
    // The tabs of the pages "Inhalte" and "Maße".
    std::vector<std::string> contentTabs() const;
    std::vector<std::string> sizeTabs() const;

    // Page "Maße"; a list's cell tabs start at 4 (column tab - 3).
    WizardSizePage sizePage(int tab) const;
    void applyWidth(int tab, double cm);
    void applyHeight(int tab, double cm);
    void applyLeftMargin(double cm);
    void applyTopMargin(double cm);
    void setPlansPerPage(int n);
    void setAreaHidden(int tab, bool hidden);
    // "Zeilen und Spalten pro Tabellenfeld": the counts written into the headers.
    void setCellCounts(int rowsMin, int rowsMax, int columnsMin, int columnsMax);

    // Page "Rahmen".
    int lineElement(WizardLineTab tab) const;
    Rahmenlinie readLine(WizardLineTab tab) const;
    void applyLine(WizardLineTab tab, const Rahmenlinie& line);
    // "Zusätzlich ..." / "Weitere ...": the next extra separator of the tab, or a new one after
    // the last; the current one when it has nothing chosen yet. 0 when none could be made.
    int nextSeparator(WizardLineTab tab);
    int separator() const { return m_separator; }
    void clearSeparator() { m_separator = 0; }
    void setSeparatorGap(WizardLineTab tab, double mm);
    // A special filter bit of the separator; its set follows the special filters.
    void setSeparatorSpecialFilter(std::int16_t bit, bool on);
    // The special filters the separator's letter offers.
    std::vector<std::int16_t> separatorSpecialFilters() const;

    // Page "Inhalte": the area of a tab and its text fields.
    int contentArea(int tab) const;
    std::vector<int> textFields(int area) const;
    std::string contentAreaWord(int tab) const;
    // A new text field after `after` (0: at the end); 0 when refused.
    int newTextField(int area, int after);
    void deleteTextField(int field);
    // 2, 3 (side by side), -2 (one above the other) or 4 (2 by 2) text fields.
    bool arrangeTextFields(int area, int mode);
    void fillAreaWidth(int field);
    void setAlignment(int field, int horizontal, int vertical);
    void setText(int field, const std::string& codeText);
    // "Überschreiten der Feldgrenzen erlaubt": on when the field may or already does leave its
    // area. Setting it changes no printed output by itself, so the layout stays unmodified.
    bool fieldMayLeaveArea(int field) const;
    void setFieldMayLeaveArea(int field, bool on);
    // The position panel's values written to the field (size: the largest size only).
    void setFieldPosition(int field, const WizardFieldPosition& v);
    // The panel's OK on content tab `tab`: head, foot and cell fields (tabs 0, 1 and 5) take
    // their values for the smallest size too; every field takes both alignments.
    void commitFieldPosition(int field, int tab, const WizardFieldPosition& v, int horizontal, int vertical);
    // The standard fields offered for the field, by name.
    std::vector<std::string> standardFields(int field) const;
    bool applyStandardField(int field, const std::string& name);

    // List columns.
    int insertColumnAfter(int header);
    int appendColumn();
    bool deleteColumn(int current);

    // Page "Filter".
    std::vector<int> filters() const;
    bool newFilter();
    bool deleteFilter(int number);
    void setFilterLetter(int number, char letter);

    // Page "Hintergrund".
    int backgroundElement(WizardBackTab tab) const;
    std::string backgroundTitle(WizardBackTab tab) const;
    void setBackground(WizardBackTab tab, bool none, std::uint32_t color);
    void setFieldBackground(int field, bool none, std::uint32_t color);

    // The ending entries; false when nothing could be inserted (the caller stays open and says so).
    bool handOver(WizardHandover how, tdruckformat2& caller, int target);
    // Header and footer of height 0 and filters with an empty set removed.
    void prepareHandover();

    // Overview geometry at `scale` tenths of a millimetre per pixel; index = element.
    std::vector<WizardPreviewBox> layoutPreview(int scale) const;
    // The part of the overview under a point: its name ("" for nothing) and its element.
    std::pair<std::string, int> overviewHit(const std::vector<WizardPreviewBox>& boxes, int x, int y) const;

    // The field's text as the detail view shows it: its fields filled in for the first member
    // of every loop above it.
    std::string sampleText(int field) const;
    // Detail view of an area at `s` tenths of a millimetre per pixel: the text field and edge
    // under a point, starting with the current field for edges and after it for the inside.
    std::pair<int, int> detailHit(const std::vector<int>& fields, int current, double s, int x, int y) const;
    // Dragging an edge of a text field to a point of a detail view of the given size.
    void dragEdge(int field, int mode, double s, int x, int y, int width, int height);

private:
    void reanalyse();
    void spreadDayColumns();
    void setWidth(int index, int value);
    void setHeight(int index, int value);
    int firstCell(int mother) const;
    int listColumnOfTab(int tab) const;
    void shiftRoles(int by);

    const tdaten2& m_plan;
    tdruckformat2 m_layout;
    WizardRoles m_roles;
    WizardKind m_kind = WizardKind::None;
    int m_state = 0;
    bool m_modified = false;
    int m_separator = 0;
};

} // namespace korva
