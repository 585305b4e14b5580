#pragma once
// `TLoeschform`, "Pläne löschen": which plans of classes, teachers or rooms are emptied, in
// which slots, of which subjects and special hours, with or without locks, fixed lessons and
// supervision duties. "Pläne löschen" works only after "Einstellungen bestätigen".

#include "placement/plan_deletion.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace korva {

struct tdaten2;

inline constexpr const char* kDeletePlansDialogName = "TLoeschform";

class TLoeschform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // kind 1..3 selects the plan kind and chooses every special hour, slot and subject; any
    // other kind keeps the given options.
    TLoeschform(QWidget* owner, std::uint16_t options, const TAuswahlMenge& plans, std::uint8_t kind, tdaten2& plan);

    const PlanDeletionChoice& choice() const { return m_choice; }
    // The number of plans the last run deleted, -1 after a cancel, -2 before any run.
    int lastCount() const { return m_lastCount; }

    void cblesen();
    void LoeschBtnClick();
    void PlanKindChanged(int item);
    void EditPlans();
    void EditTimeFilter();
    void EditSubjects();
    void EditSpecialHours();
    void refreshMemos();

    QButtonGroup* Planart = nullptr; // ids 0..2
    QGroupBox* PlanartGroup = nullptr;
    QPlainTextEdit* AuswahlMemo = nullptr;
    QPlainTextEdit* ZeitfilterMemo = nullptr;
    QPlainTextEdit* FaecherMemo = nullptr;
    QPlainTextEdit* SonderMemo = nullptr;
    QGroupBox* SonderGroup = nullptr;
    QCheckBox* EinheitenCB = nullptr;
    QCheckBox* SperrungenCB = nullptr;
    QCheckBox* SonderCB = nullptr;
    QCheckBox* FixiertCB = nullptr;
    QCheckBox* NachfragenCB = nullptr;
    QCheckBox* AufsichtenCB = nullptr;
    QPushButton* AuswahlBtn = nullptr;
    QPushButton* ZeitfilterBtn = nullptr;
    QPushButton* VormittagBtn = nullptr;
    QPushButton* NachmittagBtn = nullptr;
    QPushButton* FaecherBtn = nullptr;
    QPushButton* SonderBtn = nullptr;
    QPushButton* BestaetigenBtn = nullptr;
    QPushButton* LoeschBtn = nullptr;
    QPushButton* SchliessenBtn = nullptr;
    QPushButton* HilfeBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showOptions();

    tdaten2& m_plan;
    PlanDeletionChoice m_choice;
    int m_lastCount = -2;
};

// The main window's "Klassenpläne ...", "Lehrerpläne ..." and "Raumpläne ..." (kind 1..3):
// the dialog modally through the dialog service, then every view refreshes.
void ShowDeletePlansDialog(QWidget* owner, tdaten2& plan, std::uint8_t kind);

} // namespace korva
