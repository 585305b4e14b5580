#pragma once
// `Tneukop`, "Neue Kopplungsbezeichnung": what the window that names a coupling shows and the
// check of its OK. The window itself (qt_coupling_name_window) only lays this out; a test plays the user by
// calling `commit` on the object that the dialog service hands it as the modal window.

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

class TneukopLogic {
public:
    // Result codes of the window.
    static constexpr int kOk = 1;
    static constexpr int kAbort = 3;

    TneukopLogic(tdaten2& plan, std::size_t unit, bool cancelAllowed);

    const std::string& caption() const { return m_caption; }
    const std::string& prompt() const { return m_prompt; }
    // The units of the ring, the given one first.
    const std::vector<std::string>& unitLines() const { return m_unitLines; }
    // "Aktueller Bezeichner:" with the coupling's identifier, or "Vorschlag:" with a proposal.
    const std::string& editLabel() const { return m_editLabel; }
    const std::string& initialText() const { return m_initialText; }
    const std::string& takenLabel() const { return m_takenLabel; }
    // The identifiers of every other coupling.
    const std::vector<std::string>& takenIdentifiers() const { return m_taken; }
    bool cancelAllowed() const { return m_cancelAllowed; }

    // "Eingabe der Kopplungsbezeichner": 0 manual, 1 WinLd format, 2 year/subject/number.
    static const std::vector<std::string>& namingModeItems();
    int namingMode() const;
    // Stores the choice in the setting "Kopplungsbezeichner"; the proposal shown stays.
    void setNamingMode(int mode);

    // OK: the first 7 characters must differ from the identifier of every other coupling (the
    // empty coupling 0 included, so an empty text is refused); else "Die eingegebene Bezeichnung
    // existiert bereits!" and false. On success the coupling is named.
    bool commit(const std::string& text);

private:
    tdaten2& m_plan;
    std::size_t m_coupling = 0;
    bool m_cancelAllowed = false;
    std::string m_caption;
    std::string m_prompt;
    std::vector<std::string> m_unitLines;
    std::string m_editLabel;
    std::string m_initialText;
    std::string m_takenLabel;
    std::vector<std::string> m_taken;
};

// Shows the window for the logic and returns its result code. The window layer installs it;
// without one the window cannot open and counts as cancelled.
using TneukopRunner = int (*)(TneukopLogic& logic);
TneukopRunner SetTneukopRunner(TneukopRunner runner);

// Shows `Tneukop` through the dialog service (modal window "Tneukop"); true when it closed with OK.
bool ShowTneukop(tdaten2& plan, std::size_t unit, bool cancelAllowed);

} // namespace korva
