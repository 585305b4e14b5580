/*
 * Lets the user pick a maximum and lists the couplings of the plan whose pupil total lies above
 * it. Each change of the maximum lists them again. The reduce button works on the plan it was
 * given, not on a copy, so closing the window takes nothing back. A successful reduction is
 * remembered in m_reduced, which ShowPupilReduction hands to its caller after the modal run.
 */
#include "distribution/qt_oversized_couplings_dialog.h"

#include "distribution/coupling_pupil_reduction.h"

#include "planviews/view_services.h"

#include "plandata/form_messages.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korva {

namespace {

QString pupilReductionQ(const std::string& text) { return platform::toQString(text); }

} // namespace

TSchKorrForm::TSchKorrForm(QWidget* owner, tdaten2& plan) : FormWindow(owner), m_plan(plan)
{
    setObjectName(QString::fromLatin1(kPupilReductionName));
    setWindowTitle(pupilReductionQ("Sch\xFClerzahl in Kopplungen reduzieren"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    // A hex escape swallows every hex digit that follows it, so \xFC directly before "be" would be
    // read as one larger number; the literal is split there. \xDF before "ig" needs no split,
    // since i is not a hex digit.
    auto* text = new QLabel(pupilReductionQ("Die Sch\xFClerzahl in Kopplungen kann durch nachtr\xE4gliches \n"
                              "Ankoppeln von Einheiten sehr gro\xDF werden.\n\n"
                              "Sie k\xF6nnen Gesamtsch\xFClerzahlen in Kopplungen verringern, \n"
                              "wenn diese die angegebene Grenze \xFC" "berschreiten.\n\n"
                              "Die Sch\xFClerzahl wird dann auf diesen Maximalwert reduziert; die \n"
                              "Sch\xFCler\n"
                              "werden auf die betroffenen Einheiten gleichm\xE4\xDFig verteilt."),
                            this);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(pupilReductionQ("Maximale Gesamtsch\xFClerzahl in Kopplungen:"), this));
    MaximumSpin = new QSpinBox(this);
    MaximumSpin->setObjectName(QStringLiteral("MaximumSpin"));
    // The range is set before valueChanged is connected, so the value's move from 0 to 25 lists
    // nothing while CountLabel and CouplingList are still null.
    MaximumSpin->setRange(25, 255);
    row->addWidget(MaximumSpin);
    row->addStretch();
    layout->addLayout(row);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    layout->addWidget(CountLabel);
    CouplingList = new QListWidget(this);
    CouplingList->setObjectName(QStringLiteral("CouplingList"));
    layout->addWidget(CouplingList, 1);
    auto* buttons = new QHBoxLayout;
    ReduceButton = new QPushButton(QStringLiteral("Reduzierung durchführen"), this);
    PrintButton = new QPushButton(QStringLiteral("Drucken"), this);
    CloseButton = new QPushButton(pupilReductionQ("Schlie\xDF" "en"), this);
    for (QPushButton* b : {ReduceButton, PrintButton, CloseButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(MaximumSpin, &QSpinBox::valueChanged, this, [this] { ListOversizedCouplings(); });
    connect(ReduceButton, &QPushButton::clicked, this, [this] {
        // Once one reduction has succeeded the flag stays set, even if a later click changes
        // nothing; the broadcast goes out for each click that succeeds.
        if (ReduceCouplingPupilTotals(m_plan, MaximumSpin->value())) {
            m_reduced = true;
            BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
        }
        ListOversizedCouplings();
    });
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        // The printout takes the lines as they stand in the list, so it matches the last listing;
        // the count in CountLabel is not among them.
        std::vector<std::string> lines;
        for (int i = 0; i < CouplingList->count(); ++i)
            lines.push_back(platform::fromQString(CouplingList->item(i)->text()));
        if (viewServices().printProtocol)
            viewServices().printProtocol(lines);
    });
    PrintButton->setEnabled(static_cast<bool>(viewServices().printProtocol));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // Every showing starts at the usual group size; setting it lists the couplings.
    MaximumSpin->setValue(33);
    ListOversizedCouplings();
}

void TSchKorrForm::ListOversizedCouplings()
{
    // The qualified name is needed: inside the member function the bare name finds the member
    // itself, which takes no arguments, and lookup stops there.
    const OversizedCouplings found = korva::ListOversizedCouplings(m_plan, MaximumSpin->value());
    CouplingList->clear();
    for (const std::string& line : found.lines)
        CouplingList->addItem(pupilReductionQ(line));
    CountLabel->setText(pupilReductionQ("Anzahl betroffener Kopplungen :" + std::to_string(found.count)));
}

bool ShowPupilReduction(QWidget* owner, tdaten2& plan)
{
    TSchKorrForm window(owner, plan);
    platform::ModalRequest request;
    request.name = kPupilReductionName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
    // The close button rejects the dialog, so its result code cannot tell whether the plan was
    // changed; the flag can.
    return window.reduced();
}

} // namespace korva
