#pragma once
// What the print-format assistant of the substitution planner decides, without its window: a
// layout composed of sections (subst_layout_sections) edited section by section. Every value
// a page shows is read from the elements and every change written back at once, in
// centimetres on the surface and tenths of a millimetre in the elements; the list columns of
// the current section, its lines, its texts, the overview's geometry and the files.

#include "printing/layout_wizard_logic.h"
#include "printing/print_layout.h"
#include "substlayouts/subst_layout_sections.h"

#include <filesystem>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr const char* kAssistantCaption = "Druckformat-Assistent";
inline constexpr const char* kAssistantSection = "DruckformatAssistent";
inline constexpr const char* kAssistantHelpPage = "v_druckformatassistent.html";
inline constexpr const char* kAssistantChangedQuestion =
    "Das aktuelle Druckformat wurde ge\xE4ndert.\r\nSoll es gespeichert werden?";
inline constexpr const char* kAssistantCloseQuestion = "Das Druckformat wurde ge\xE4ndert.\r\nSoll es gespeichert werden?";
inline constexpr const char* kAssistantDeleteHeading = "Soll die \xDC" "berschrift wirklich gel\xF6scht werden?";
inline constexpr const char* kAssistantDeleteFooter = "Soll der Fu\xDFtext wirklich gel\xF6scht werden?";
inline constexpr const char* kAssistantDeleteSection = "Abschnitt wirklich l\xF6schen?";
inline constexpr const char* kAssistantDeleteSectionTitle = "L\xF6schen eines Abschnitts";

inline constexpr int kAssistantZoomMin = 2;
inline constexpr int kAssistantZoomMax = 200;
inline constexpr int kAssistantZoomStart = 12;

// The section types in the order of the menus "Danach Anhängen" and "Davor Einfügen".
inline constexpr int kAssistantMenuOrder[11] = {1, 2, 3, 4, 6, 7, 8, 9, 5, 10, 11};

// The nine alignment buttons: their hints and the PosBezug each sets.
struct AssistantAlignment {
    const char* hint;
    std::uint16_t posBezug;
};
extern const AssistantAlignment kAssistantAlignments[9];

// One column of a section's list: column 1 is the list itself with its first "Textfeld" as
// heading and its "Zeilenkopf" as cell; the others a "Spaltenkopf" and its first
// "Tabellenfeld".
struct AssistantColumn {
    int heading = 0;
    int cell = 0;
};

// The length fields of the pages, in centimetres.
enum class AssistantLength {
    SectionTop,    // "Abstand oben:"
    SectionBottom, // "Abstand unten:"
    SectionIndent, // "Einrücken von links:"
    HeadingTop,    // "Abstand von oben:"
    HeadingLeft,
    HeadingHeight,
    FooterTop,     // "Abstand zum Listenende:"
    FooterLeft,
    FooterHeight,
    ListTop,       // "Abstand von Überschrift:"
    ListLeft,
    HeadHeight,    // "Höhe der Spaltenköpfe:"
    EntryHeight,   // "Höhe der Listeneinträge:"
    ColumnWidth,   // "Breite der c. Spalte:"
};

// The five lines of the page "Rahmen".
enum class AssistantLine { Section = 0, List = 1, ColumnSeparators = 2, RowSeparators = 3, FieldSeparators = 4 };
inline constexpr const char* kAssistantLineNames[5] = {"Rahmen um gesamte Sektion", "Rahmen um Liste",
                                                       "Spaltentrennlinien", "Zeilentrennlinien",
                                                       "Waagerechte Feldtrennlinien"};

// The texts of a section the pages edit.
enum class AssistantText { Heading, Footer, ColumnHeading, ColumnCell };

// One element's place in the overview, in pixels of the overview picture.
struct AssistantBox {
    int element = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct AssistantOverview {
    int width = 0, height = 0; // the page
    AssistantBox root;
    std::vector<AssistantBox> boxes;    // every element drawn, the root first
    std::vector<AssistantBox> sections; // [i] = section i + 1
};

class SubstLayoutAssistantLogic {
public:
    explicit SubstLayoutAssistantLogic(const tdaten2& plan);

    const tdaten2& plan() const { return m_plan; }
    tdruckformat2& layout() { return m_layout; }
    const tdruckformat2& layout() const { return m_layout; }
    bool modified() const { return m_modified; }
    void setModified(bool on = true) { m_modified = on; }

    // A copy of the given layout (its root and all below); without a root a new layout sized
    // to the printer page. Section 1 becomes current when there is one.
    void takeLayout(const tdruckformat2& source);
    // "Neues Druckformat": everything but the root goes.
    void newLayout();
    // A file that cannot be read leaves an empty layout that keeps the page settings (false).
    bool open(const std::filesystem::path& file);
    bool save(const std::filesystem::path& file);

    // --- sections ---
    void analyse();
    const std::vector<SubstSection>& sections() const { return m_sections; }
    int current() const { return m_current; }
    const SubstSection* section() const;
    // Makes section n current (0 = none), column 1 its current column; a list without a
    // "Textfeld" gets its column-1 heading now.
    void selectSection(int n);
    // After or before the current section; false when nothing was added.
    bool addSection(bool after, int type);
    // The current section with everything below it; the current one stays, or becomes the last.
    bool deleteSection();

    // --- page "Allgemeine Parameter" ---
    bool hasHeading() const;
    bool hasFooter() const;
    bool elementHasText(int element) const;
    // Makes or deletes the heading or footer; false when nothing changed (layout full).
    bool setHeading(bool on);
    bool setFooter(bool on);
    bool onlyIfNotEmpty() const;
    void setOnlyIfNotEmpty(bool on);
    bool multiColumn() const;
    void setMultiColumn(bool on);

    // --- lengths of every page ---
    WizardSizeRow length(AssistantLength which) const;
    // Stores round(cm × 100), limited to the field's range.
    void setLength(AssistantLength which, double cm);

    // --- page "Liste" ---
    const std::vector<AssistantColumn>& columns() const { return m_columns; }
    int column() const { return m_column; }
    void stepColumn(int by);
    // "Spalte danach einfügen": false when the list has 32 columns or the layout is full.
    bool insertColumnAfter();
    // "Spalte löschen" (not column 1); afterwards column 1 is current.
    bool deleteColumn();
    // "Einträge sortiert nach": the names offered, and the current one (the column-2 cell's).
    static std::vector<std::string> sortNames();
    std::string sortName() const;
    void setSortName(const std::string& name);

    // --- texts, alignment, fonts ---
    // The element that holds a text of the current section and column; 0 when there is none.
    int textElement(AssistantText which) const;
    // In code form.
    std::string text(AssistantText which) const;
    void setText(AssistantText which, const std::string& code);
    void setAlignment(int element, std::uint16_t posBezug);
    // The font a dialog chose (a name of at most 32 characters).
    void setFont(int element, const std::string& name, int size, std::uint8_t style, std::uint32_t colour);

    // --- page "Rahmen" ---
    bool lineOffered(AssistantLine which) const;
    Rahmenlinie line(AssistantLine which) const;
    void applyLine(AssistantLine which, const Rahmenlinie& line);

    // After the page settings changed: every element shrunk to the root.
    void fitToRoot();

    // --- overview ---
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    // The picture of a page of the size (tenths of a millimetre) at the current zoom.
    AssistantOverview overview(int paperWidth, int paperHeight) const;
    // The hint at a point: a page margin or the section whose vertical range holds it.
    std::string overviewHint(const AssistantOverview& picture, int x, int y) const;
    // The section at a height, 1-based; 0 when none.
    static int sectionAt(const AssistantOverview& picture, int y);

private:
    tvformatelement2* el(int index) { return index > 0 ? m_layout.element(index) : nullptr; }
    const tvformatelement2* el(int index) const { return index > 0 ? m_layout.element(index) : nullptr; }
    void collectColumns();
    // Adds the section's heading (yBezug 0, at the top) or footer (yBezug 1, at the bottom): a text
    // field across the section's width at `at`; or, with `on` false, deletes `existing`.
    bool setBandText(bool on, int sectionElement, int existing, int at, std::uint8_t yBezug);
    void changed(bool differs)
    {
        if (differs)
            m_modified = true;
    }
    int rowHeader() const;
    int usedAbove(int element) const;
    int sectionSpace() const;

    const tdaten2& m_plan;
    tdruckformat2 m_layout;
    std::vector<SubstSection> m_sections;
    int m_current = 0;
    std::vector<AssistantColumn> m_columns;
    int m_column = 1;
    int m_zoom = kAssistantZoomStart;
    bool m_modified = false;
};

} // namespace korva
