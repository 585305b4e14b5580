#pragma once
// `TVerschForm2`, "Verschiebungsvorschlag suchen": the modeless control panel of the move-chain
// search. The planner picks the start lesson and optionally a target slot (by typing them or by
// clicking into the main plan window, which reports its clicks while the panel is open), sets
// the rules and weights of the search and the temporary bans, and starts the search, whose
// proposals the proposal window shows. At most one panel exists.

#include "placement/move_search_dialog_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstddef>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTabWidget;

namespace korva {

class TStundenedit;

struct tdaten2;

class TVerschForm2 : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    explicit TVerschForm2(tdaten2& plan);
    ~TVerschForm2() override;

    // Prepares the panel for the start plan (kind 1 class, 2 teacher) and slot.
    void Vorbereiten(std::uint8_t kind, std::size_t entity, std::size_t slot);
    void EinstellungenLesen();
    void EinstellungenUebernehmen();
    void StartZielAnzeigen(bool advance);
    void MarkenSetzen();
    void MarkenLoeschen();
    // "Suche Starten" and the search it runs.
    void SucheStarten();
    void SucheAusfuehren();
    // The plan-data check after a search: its findings go to `errLB`, damage is announced.
    void Fehlerpruefung();
    void VerboteSchreiben();
    void PflichtstufenSchreiben();
    // The buttons that clear bans.
    void AlleVerboteEntfernen();
    void VerlegungenFreigeben();
    void LehrerKlassenFreigeben();
    // Double clicks on the banned teachers and classes, clicks on the two sets of "Sonstiges".
    void EditBannedTeachers();
    void EditBannedClasses();
    void EditDeletableSpecialHours();
    void EditAllowedClasses();
    // "&Schließen": ends the search mode of the program.
    void Verlassen();

    const MoveSearchStartTarget& startTarget() const { return m_st; }
    std::int32_t startEntry() const { return m_startEntry; }
    const std::string& helpPage() const { return m_helpPage; }
    // The lower edge of the main plan window, below which the panel opens.
    void setTop(int top) { m_top = top; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* StartPage = nullptr;
    QWidget* EinstPage = nullptr;
    QWidget* VerbotPage = nullptr;
    QWidget* ProtPage = nullptr;
    QSplitter* Splitter = nullptr;
    QRadioButton* StartBtn = nullptr;
    QRadioButton* ZielBtn = nullptr;
    TStundenedit* StartEdit = nullptr;
    TStundenedit* Zieledit = nullptr;
    QLabel* StartLabel = nullptr;
    QLabel* ZielLabel = nullptr;
    QLabel* SuchLabel = nullptr;
    QRadioButton* InteraktivBtn = nullptr;
    QRadioButton* BestBtn = nullptr;
    QSpinBox* ed_suchzeit = nullptr;
    QSpinBox* maxstufenEdit = nullptr;
    QCheckBox* doppelCB = nullptr;
    QCheckBox* vormittagCB = nullptr;
    QCheckBox* LueckBox = nullptr;
    QCheckBox* KStartBox = nullptr;
    QCheckBox* LStartBox = nullptr;
    QCheckBox* DoppelBox = nullptr;
    QCheckBox* ZweiTageBox = nullptr;
    QCheckBox* Doppel2Box = nullptr;
    QCheckBox* FRProblemBox = nullptr;
    QCheckBox* vraumfehlerCB = nullptr;
    QCheckBox* LehrerraumfehlerCB = nullptr;
    QCheckBox* FachRBox = nullptr;
    QCheckBox* VBeding_cb = nullptr;
    QCheckBox* weg_cb = nullptr;
    QPushButton* SuchBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* HilfeBtn = nullptr;
    QSpinBox* LPlanAend = nullptr;
    QSpinBox* LPlanGrenze = nullptr;
    QSpinBox* VBewMin = nullptr;
    QSpinBox* LPlanGewicht = nullptr;
    QSpinBox* VBewGewicht = nullptr;
    QSpinBox* KurzGewicht = nullptr;
    QSpinBox* SchnellGewicht = nullptr;
    QLabel* Solabel = nullptr;
    QLabel* klLabel = nullptr;
    QCheckBox* qualiCB = nullptr;
    QCheckBox* immerfarbigCB = nullptr;
    QCheckBox* PfeilCb = nullptr;
    QCheckBox* StartSperrenCB = nullptr;
    QCheckBox* NachmittagsverbotCB = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QListWidget* verbotlistbox = nullptr;
    QListWidget* Pflichtlistbox = nullptr;
    QCheckBox* errCB = nullptr;
    QListWidget* errLB = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tdaten2& m_plan;
    MoveSearchStartTarget m_st;
    std::int32_t m_startEntry = 0;
    bool m_loading = false;
    bool m_searching = false;
    bool m_left = false;
    int m_top = 0;
    int m_page = 0;
    std::string m_helpPage;

    void build();
    void connectControls();
    void connectFormMessages();
    void pageChanged(int index);
    void showBannedSets();
    void showSettingSets();
    void setStartMode(bool start);
    void typedStart();
    void typedTarget();
    bool chooseSet(std::uint8_t kind, TAuswahlMenge& set, const char* caption);
    std::string describe(std::uint8_t kind, const TAuswahlMenge& set) const;
};

// The one panel while it is open, else null.
TVerschForm2* MoveSearchDialog();

// Opens the panel for the start plan and slot (or prepares the open one anew) and, with
// startNow, starts the search at once. The program's search mode (`MoveSearchActive`) lasts
// until the panel is closed.
// The panel lies below the main plan window, whose lower edge is `top`.
void ShowMoveProposalDialog(tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t slot, bool startNow,
                            int top = 0);

} // namespace korva
