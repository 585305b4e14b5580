// The page "Auswertungen" of the teaching analysis: the evaluations of the distribution and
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
#include "plandata/ini_file.h"
#include "platform/dialog_service.h"
#include "platform/files.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

using namespace analysis_parts;

// Builds the evaluations page and runs its commands. Each evaluation button carries a command
// number, which RunEvaluationCommand hands to RunEvaluation together with the window's teacher,
// class and subject filters. The resulting lines replace the contents of the list, and selecting a
// line passes its tag and text to showTags. The list can also be sent to the print service.
QWidget* TUvAnalyse::buildEvaluationPage()
{
    auto [page, row] = newPage<QHBoxLayout>("AuswertenTab");
    auto* column = new QVBoxLayout;
    // The array order is the order on the page, which is why 10 comes last. The number also ends
    // the object name, as in "Auswertung11".
    const std::pair<int, const char*> buttons[] = {
        {11, "Alle Lehrerw\xFCnsche anzeigen"}, {12, "Nicht erf\xFCllte W\xFCnsche anzeigen"},
        {13, "Abweichungen von der Deputatvorgabe"}, {14, "Mehrere F\xE4" "cher in einer Klasse"},
        {15, "Lehrkr\xE4" "fte mit freien Tagen pro Klasse"}, {16, "Lehrkr\xE4" "fte mit freien Tagen in Kopplung"},
        {17, "Referendare in der Klasse"}, {18, "1. Klassenleiter testen"}, {19, "2. Klassenleiter testen"},
        {10, "Lehrkr\xE4" "fte vs. Klassenleitungen"}};
    for (const auto& [command, caption] : buttons) {
        QPushButton* b = makeButton(caption, page);
        b->setObjectName(QStringLiteral("Auswertung%1").arg(command));
        // The init capture gives each button its own copy of the number; before C++20 a structured
        // binding cannot be captured by its name alone.
        connect(b, &QPushButton::clicked, this, [this, command = command] { RunEvaluationCommand(command); });
        EvaluationButtons.push_back(b);
        column->addWidget(b);
    }
    QPushButton* printList = makeButton("Liste drucken", page, "ListeDruckenButton");
    connect(printList, &QPushButton::clicked, this, [this] {
        // The print service is optional, and without one the button does nothing. The texts are
        // read at the click, so the list is printed as it then stands.
        if (viewServices().printProtocol)
            viewServices().printProtocol(EvaluationList->Texts());
    });
    column->addWidget(printList);
    column->addStretch();
    row->addLayout(column);
    EvaluationList = new TFListbox(page);
    EvaluationList->setObjectName(QStringLiteral("AuswertungsListe"));
    EvaluationList->setFont(QFont(QStringLiteral("Courier New")));
    // This signal also follows the keyboard, and it reports -1 when no row is current, for example
    // after the list is emptied.
    connect(EvaluationList, &QListWidget::currentRowChanged, this, [this](int r) { EvaluationLineClicked(r); });
    row->addWidget(EvaluationList, 1);
    return page;
}

// --- evaluations

void TUvAnalyse::RunEvaluationCommand(int command)
{
    EvaluationSets sets;
    sets.teachers = m_sets.evalTeachers;
    sets.classes = m_sets.evalClasses;
    sets.subjects = m_sets.evalSubjects;
    bool wishesMissing = false;
    // The flag starts as false, so an evaluation that does not set it gets the "nothing found"
    // line when its result is empty.
    AnalysisLines lines = RunEvaluation(m_plan, command, sets, &wishesMissing);
    // An empty list would look like an evaluation that did not run; a missing wish file was
    // already told in a message.
    if (lines.empty() && !wishesMissing)
        lines.push_back(AnalysisLine{"== nichts gefunden =="});
    fillLines(*EvaluationList, lines);
}

void TUvAnalyse::EvaluationLineClicked(int row)
{
    // Refilling the list can bring in row -1, which has no tag to look up.
    if (row < 0 || row >= EvaluationList->Count())
        return;
    showTags(static_cast<std::uint32_t>(EvaluationList->GetItemTag(row)), EvaluationList->Text(row));
}

} // namespace korva
