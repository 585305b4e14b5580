#pragma once
// What the layout editor decides, without its window: the edited layout and the private
// clipboard of whole subtrees, the current element and the modified flag, navigation, cut,
// copy and paste, new elements, the setters of the property pages, and opening and saving the
// layout under its own file name. Also the little the new-element and line dialogs decide.

#include "printing/print_layout.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// Which size and position controls mean something for an element.
struct SizeFieldsShown {
    bool position = false;  // x- and y-position
    bool minWidth = false;
    bool minHeight = false;
    bool maxWidth = false;
    bool maxHeight = false;
    bool distances = false; // "Abstand rechts", "Abstand unten"
    bool references = false;
    bool alignment = false;
};
SizeFieldsShown SizeFieldsOf(const tdruckformat2& layout, int index);

// Bounds of the size fields in centimetres.
struct EditLimits {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double widthMin = 0, widthMax = 0, heightMin = 0, heightMax = 0;
    double distanceRightMax = 0, distanceBottomMax = 0;
};
EditLimits ComputeEditLimits(const tdruckformat2& layout, int index);

// A length in centimetres as stored (1/10 mm), limited to the 16-bit field instead of wrapping.
std::int16_t TenthsFromCm(double cm);

// The check boxes of the "Parameter" page and "Schriftfarbe=Fachfarbe".
struct FlagBox {
    const char* name;
    const char* caption;
    std::uint16_t bit;
};
const std::vector<FlagBox>& FlagBoxes();
bool FlagBoxShown(const tdruckformat2& layout, int index, std::uint16_t bit);

// The kinds a new element may have under the mother, in kind order.
std::vector<std::uint8_t> InsertableKinds(const tdruckformat2& layout, int mother);
// Inserts a new element of the kind at the position under the mother, with the companions a
// Liste or Tabelle needs. False, with the layout as it was, when it does not fit.
bool InsertNewElement(tdruckformat2& layout, int position, int mother, std::uint8_t kind);

// The special-filter boxes a Zeilen/Spaltenfilter offers for its head's letter, and the bits of
// YNach it keeps.
struct SpecialFilterOffer {
    std::int16_t shown = 0;
    std::int16_t kept = 0;
};
SpecialFilterOffer SpecialFiltersFor(char letter);

// The names of the selection types the running program offers, in table order.
std::vector<std::string> OfferedSelectionTypes(bool dayData);

// Pen width in pixels of a border of `width` 1/10 mm, rounded up.
int BorderPenPixels(int pixelsPerInch, int width);

enum class EditorStep { LowerLevel, Previous, Next, HigherLevel };
enum class NewElementPlace { Before, Daughter, After };
enum class BorderSide { Left, Right, Top, Bottom, All };

class LayoutEditorLogic {
public:
    // `dayData` is the switch that makes records come from the substitution planner's day data.
    LayoutEditorLogic(const tdaten2& plan, bool dayData);

    tdruckformat2& layout() { return m_layout; }
    const tdruckformat2& layout() const { return m_layout; }
    const tdruckformat2& clipboard() const { return m_clipboard; }
    const tdaten2& plan() const { return m_plan; }
    bool dayData() const { return m_dayData; }
    int current() const { return m_current; }
    tvformatelement2* currentElement() { return m_layout.element(m_current); }
    bool modified() const { return m_modified; }
    void setModified() { m_modified = true; }
    // The file this layout was opened from or saved to; empty for a new layout.
    const std::filesystem::path& fileName() const { return m_fileName; }
    std::string title() const;
    std::string header() const;

    // Selects without any check of pending edits (the window commits them first).
    bool select(int index);
    // The element the step button selects; -1 when none qualifies.
    int stepTarget(EditorStep step) const;
    // The part of the tree that cut, copy and paste as sister act on.
    int unitOf(int index) const;

    bool canCut() const { return m_current > 0; }
    bool canPasteSister() const { return m_current > 0 && m_clipboard.Count > 0; }
    bool canPasteDaughter() const { return m_clipboard.Count > 0; }
    void cutOrCopy(bool cut);
    // False when the paste is refused ("Einfügen nicht möglich").
    bool pasteSister(bool after);
    bool pasteDaughter();
    // Where a new element goes: the position and its mother; nothing for a sister of the root.
    std::optional<std::pair<int, int>> newElementPlace(NewElementPlace place) const;
    // After the new-element dialog inserted it.
    void newElementInserted(int position);

    bool open(const std::filesystem::path& file);
    // Saves to the layout's own file; false when it has none yet (the caller asks for one) or
    // the write failed.
    bool needsFileName() const;
    bool save();
    bool saveAs(const std::filesystem::path& file);

    // Property setters on the current element; each marks the layout modified on a change.
    void SetMinWidth(int value);
    void SetMinHeight(int value);
    void SetMaxWidth(int value);
    void SetMaxHeight(int value);
    void SetXPos(int value);
    void SetYPos(int value);
    void SetXNach(int value);
    void SetYNach(int value);
    void setReference(bool vertical, int index);
    void setAlignment(bool vertical, int index);
    // The text in word form, stored in code form.
    void setText(const std::string& words);
    std::string textWords() const;
    void setFont(const std::string& name, int size, std::uint8_t style, std::uint32_t color);
    void setBorder(BorderSide side, const Rahmenlinie& line);
    void setBackground(std::uint32_t color, std::uint8_t style);
    void setFlag(std::uint16_t bit, bool on);
    void setSortLetter(char letter);
    void setAscending(bool ascending);
    // Keeps daughters and companions inside the sizes just entered.
    void applyConstraints();

private:
    bool pasteAt(int mother, int position);
    // Runs a size change of the current element; one that would leave a daughter without
    // room is taken back with a warning.
    void changeSize(bool vertical, const std::function<void(tvformatelement2&)>& change);

    const tdaten2& m_plan;
    bool m_dayData;
    tdruckformat2 m_layout;
    tdruckformat2 m_clipboard;
    int m_current = 0;
    bool m_modified = false;
    std::filesystem::path m_fileName;
};

} // namespace korva
