#pragma once
// What the field and condition dialog decides: the user builds a field, or a whole condition,
// by picking words from a list, so that no field word is ever typed by hand. The dialog window
// only shows the list, the text built so far and, for conditions, the two edit fields; every
// step is taken here.

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct SelectionWord;

// Mode bits of the dialog.
inline constexpr std::uint8_t kFieldDialogField = 1;
inline constexpr std::uint8_t kFieldDialogCondition = 2;
inline constexpr std::uint8_t kFieldDialogTimetable = 4;
inline constexpr std::uint8_t kFieldDialogSubstitution = 8;
inline constexpr std::uint8_t kFieldDialogSubCondition = 128;

// Stage flags.
inline constexpr std::uint8_t kFieldStageComparison = 64;
inline constexpr std::uint8_t kFieldStageAndOr = 128;

// The mode the layout editor passes: a field or a condition, for the program's data.
std::uint8_t FieldDialogMode(bool condition, bool dayData);

class FieldDialogLogic {
public:
    // `allowedLetters` are the top-level letters that may be offered (at most 30 are kept).
    FieldDialogLogic(std::string allowedLetters, std::uint8_t mode);

    std::uint8_t mode() const { return m_mode; }
    bool conditionMode() const { return (m_mode & kFieldDialogCondition) != 0; }
    bool subCondition() const { return (m_mode & kFieldDialogSubCondition) != 0; }
    int stage() const { return m_stage; }
    std::uint8_t stageFlags() const { return m_stageFlags; }

    std::string caption() const;
    // "Infofeld:" or "Bedingung:".
    std::string label0() const;
    const std::string& label1() const { return m_label1; }
    const std::string& label2() const { return m_label2; }
    // "OK" or "Weiter".
    const std::string& okCaption() const { return m_okCaption; }
    bool panelsVisible() const { return m_panelsVisible; }
    bool listVisible() const { return m_listVisible; }
    // The words the list offers (Windows-1252).
    const std::vector<std::string>& items() const { return m_items; }
    // The text built so far (read-only in the window).
    const std::string& built() const { return m_built; }

    // The two edit fields of a condition; the window keeps them in step.
    std::string edit1;
    std::string edit2;

    // Takes list item `index` (0-based); nothing when the list is hidden or the index is wrong.
    void takeItem(int index);
    // OK: true when the dialog closes with `result()`.
    bool ok(int selectedItem = -1);
    const std::string& result() const { return m_result; }

    // The mode of the nested dialog behind one of the four small buttons (1..4).
    std::uint8_t nestedMode(int button) const;
    const std::string& allowedLetters() const { return m_allowed; }

private:
    void fillList(int state);
    void complete();

    std::string m_allowed;
    std::uint8_t m_mode;
    int m_stage = 0;
    std::uint8_t m_stageFlags = 0;
    const SelectionWord* m_table = nullptr;
    int m_state = 0;
    std::vector<std::string> m_items;
    bool m_listVisible = true;
    bool m_panelsVisible = false;
    std::string m_built;
    std::string m_label1 = "Falls Bedingung erf\xFCllt:";
    std::string m_label2 = "Falls Bedingung nicht erf\xFCllt:";
    std::string m_okCaption = "OK";
    std::string m_result;
};

} // namespace korva
