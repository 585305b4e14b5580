// The page "Parametertests" of the teaching analysis: the tests of the units' settings and
// their lines.

#include "distribution/qt_analysis_window.h"
#include "distribution/qt_analysis_window_parts.h"

#include "distribution/qt_teachers_in_couplings_window.h"
#include "distribution/qt_oversized_couplings_dialog.h"
#include "distribution/qt_index_card.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_colour_grid.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

using namespace analysis_parts;

// Builds the page that runs one of three parameter tests over the plan's units and lists the
// resulting lines. The run button reads the checked test and the pupil limit, passes both to
// RunParameterTest and puts the lines into ParameterList through the shared fillLines. A double
// click reads the line's tag as a unit number and opens the card of that unit. Switching the test
// changes which controls can be used but leaves the old lines in the list until the button is
// pressed.
QWidget* TUvAnalyse::buildParameterPage()
{
    auto [page, layout] = newPage<QVBoxLayout>("ParameterTab");
    auto* top = new QHBoxLayout;
    auto* which = new QGroupBox(analysisQ("Welcher Test ?"), page);
    auto* wl = new QVBoxLayout(which);
    const char* const tests[] = {"Doppelstundeneinstellungen", "Fachraum-, Lehrerraumeinstellungen",
                                 "Sch\xFClerzahl \xFC" "ber "};
    QButtonGroup* group = makeRadioGroup(ParameterTests, tests, which, wl, page, "ParameterTest");
    // Checked before the toggle handler is connected, so the handler does not run here. The
    // disabled limit field and the hidden pupil panel are therefore set by hand to match test 0.
    ParameterTests[0]->setChecked(true);
    top->addWidget(which);
    PupilLimitEdit = new QLineEdit(QStringLiteral("33"), page);
    PupilLimitEdit->setObjectName(QStringLiteral("SchuelerzahlEdit"));
    PupilLimitEdit->setEnabled(false);
    PupilLimitEdit->setMaximumWidth(60);
    top->addWidget(PupilLimitEdit);
    QPushButton* run = makeButton("Anzeige des Testergebnisses", page, "TestergebnisButton");
    connect(run, &QPushButton::clicked, this, [this] { RunParameterTestCommand(); });
    top->addWidget(run);
    top->addStretch();
    layout->addLayout(top);
    ParameterHint = new QLabel(analysisQ("Bearbeiten der Parameter durch Doppelklick auf einen Listeneintrag"), page);
    ParameterHint->setObjectName(QStringLiteral("ParameterHinweis"));
    layout->addWidget(ParameterHint);
    PupilPanel = new QWidget(page);
    PupilPanel->setObjectName(QStringLiteral("SchuelerzahlPanel"));
    auto* pp = new QHBoxLayout(PupilPanel);
    QPushButton* reduce = makeButton("Zu hohe Sch\xFClerzahlen in Kopplungen pauschal reduzieren", PupilPanel,
                                     "ReduzierenButton");
    connect(reduce, &QPushButton::clicked, this, [this] { ShowPupilReduction(this, m_plan); });
    pp->addWidget(reduce);
    pp->addStretch();
    PupilPanel->setVisible(false);
    layout->addWidget(PupilPanel);
    // A switch fires this twice, once for the button going off and once for the one going on. From
    // test 0 to test 2, (0, false) is dropped and (2, true) enables the limit, shows the reduction
    // panel and hides the double-click hint.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        PupilLimitEdit->setEnabled(id == 2);
        ParameterHint->setVisible(id != 2);
        PupilPanel->setVisible(id == 2);
    });
    ParameterList = new TFListbox(page);
    ParameterList->setObjectName(QStringLiteral("ParameterListe"));
    connect(ParameterList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ParameterLineDoubleClicked(ParameterList->row(item)); });
    layout->addWidget(ParameterList, 1);
    return page;
}

// --- parameter tests

void TUvAnalyse::RunParameterTestCommand()
{
    const int test = checkedIndex(ParameterTests, 0);
    const int limit = PupilLimitFromText(platform::fromQString(PupilLimitEdit->text()));
    fillLines(*ParameterList, RunParameterTest(m_plan, test, limit, m_sets.defaults[0]));
}

void TUvAnalyse::ParameterLineDoubleClicked(int row)
{
    // Guards the tag lookup against a row outside the list, such as -1 for an item that is not
    // found.
    if (row < 0 || row >= ParameterList->Count())
        return;
    // Tags below 1 name no unit. They are tested before the cast, because a negative value would
    // turn into a huge std::size_t.
    const std::int32_t unit = ParameterList->GetItemTag(row);
    if (unit >= 1 && m_plan.unit(static_cast<std::size_t>(unit)))
        ShowLessonUnitCard(this, m_plan, static_cast<std::size_t>(unit), 1, false);
}

} // namespace korva
