#pragma once
// The instead-lesson dialog `TStattstunde` ("Stattstunde"): the substitute's week plan with the
// week's changes, the chosen source lesson highlighted; a click on another lesson of the same
// classes or "&Nächste" / "&Vorherige" picks it, the status bar says where it comes from. The
// logic is instead_lesson_logic.

#include "substdialogs/instead_lesson_logic.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace korva {

class SubstitutionSettings;
class teinfachplan3;
struct tdaten2;

class TStattstunde : public QDialog {
    Q_OBJECT
public:
    TStattstunde(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry,
                 SubstitutionSettings& settings);
    ~TStattstunde() override;

    InsteadLessonChoice& choice() { return m_choice; }
    teinfachplan3* plan() const { return m_plan; }
    QString statusText() const;
    // A click on the plan cell of the week slot.
    void clickSlot(std::size_t slot);
    void NachClick(bool forward);
    void okbuttClick();

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void highlight(bool on);
    void showStatus();

    SubstContext& m_ctx;
    TTagesplan& m_day;
    SubstitutionSettings& m_settings;
    InsteadLessonChoice m_choice;
    std::unique_ptr<tdaten2> m_weekPlan;
    teinfachplan3* m_plan = nullptr;
    QLabel* m_status = nullptr;
    bool m_selectEnabled = false;
};

} // namespace korva
