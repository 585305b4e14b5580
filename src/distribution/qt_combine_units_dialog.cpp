/*
 * Lets the user tick units of one teacher in one class and merge them into a single replacement
 * unit, working on the copy held by the logic object. A new teacher, class or subject, or a
 * successful merge, leads to refill, which redraws the names and the list from the logic. A
 * changed tick leads to showSum, which decides whether merging is offered. Taking over asks the
 * logic to accept, broadcasts a refresh and closes with Accepted, which the opening function
 * reports to its caller as true.
 */
#include "distribution/qt_combine_units_dialog.h"

#include "planviews/qt_selection_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kCombineSection = "UEZusammenfassen";

QString combineQ(const std::string& text) { return platform::toQString(text); }

} // namespace

TUEZusammenfassenform::TUEZusammenfassenform(QWidget* owner, tdaten2& plan, std::size_t klasse, std::size_t teacher)
    : FormWindow(owner), m_logic(plan, klasse, teacher)
{
    setObjectName(QString::fromLatin1(kCombineUnitsWindowName));
    setWindowTitle(QStringLiteral("Unterrichte einer Lehrkraft in einer Klasse zusammenfassen"));
    resize(540, 320);
    auto* layout = new QVBoxLayout(this);
    auto* names = new QFormLayout;
    TeacherLabel = new QLabel(this);
    TeacherLabel->setObjectName(QStringLiteral("LehrerLabel"));
    ClassLabel = new QLabel(this);
    ClassLabel->setObjectName(QStringLiteral("KlasseLabel"));
    for (QLabel* l : {TeacherLabel, ClassLabel}) {
        l->setToolTip(QStringLiteral("Mit Doppelklick bearbeiten"));
        l->setFrameShape(QFrame::StyledPanel);
        // QLabel has no signal for a double click, so the window watches these labels itself;
        // eventFilter turns the click into chooseEntity.
        l->installEventFilter(this);
    }
    names->addRow(QStringLiteral("Lehrkraft:"), TeacherLabel);
    names->addRow(QStringLiteral("Klasse:"), ClassLabel);
    layout->addLayout(names);
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* note = new QLabel(QStringLiteral("Es werden nur ungekoppelte Einheiten ohne Raum- oder Zeitvorgaben angezeigt."), this);
    note->setWordWrap(true);
    left->addWidget(note);
    UnitList = new QListWidget(this);
    UnitList->setObjectName(QStringLiteral("UnitList"));
    UnitList->setToolTip(combineQ("Einheiten ausw\xE4hlen"));
    left->addWidget(UnitList, 1);
    middle->addLayout(left, 1);
    auto* box = new QGroupBox(QStringLiteral("Neue Ersatzeinheit"), this);
    auto* bl = new QFormLayout(box);
    SubjectLabel = new QLabel(box);
    SubjectLabel->setObjectName(QStringLiteral("FachLabel"));
    SubjectLabel->setToolTip(QStringLiteral("Mit Doppelklick bearbeiten"));
    SubjectLabel->setFrameShape(QFrame::StyledPanel);
    SubjectLabel->installEventFilter(this);
    bl->addRow(QStringLiteral("Neues Fach:"), SubjectLabel);
    HoursLabel = new QLabel(QStringLiteral("Neue Stundenzahl: 0"), box);
    HoursLabel->setObjectName(QStringLiteral("StundenLabel"));
    bl->addRow(HoursLabel);
    MaxDaysSpin = new QSpinBox(box);
    MaxDaysSpin->setRange(0, 7);
    MaxDaysSpin->setValue(5);
    MaxPerDaySpin = new QSpinBox(box);
    MaxPerDaySpin->setRange(1, 24);
    MaxPerDaySpin->setValue(6);
    bl->addRow(QStringLiteral("Maximale Anzahl an Tagen mit Mehrfachverplanung"), MaxDaysSpin);
    bl->addRow(QStringLiteral("Maximale Stundenzahl pro Tag"), MaxPerDaySpin);
    DeleteOldBox = new QCheckBox(combineQ("Alte Einheiten l\xF6schen"), box);
    DeleteOldBox->setChecked(true);
    bl->addRow(DeleteOldBox);
    CombineButton = new QPushButton(combineQ("Ausgew\xE4hlte Einheiten zusammenfassen"), box);
    CombineButton->setObjectName(QStringLiteral("ZusammenfassenButton"));
    // Merging waits for ticked units with a sum above zero (showSum), taking over for a first
    // successful merge (combineCommand), so both buttons start disabled.
    CombineButton->setEnabled(false);
    bl->addRow(CombineButton);
    middle->addWidget(box);
    layout->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // The literal is split because a hex escape swallows every hex digit after it, and the "b" of
    // the next letters would count as one.
    TakeOverButton = new QPushButton(combineQ("\xDC" "bernehmen"), this);
    TakeOverButton->setObjectName(QStringLiteral("UebernehmenButton"));
    TakeOverButton->setEnabled(false);
    CancelButton = new QPushButton(combineQ("Abbrechen ohne \xDC" "bernahme"), this);
    CancelButton->setObjectName(QStringLiteral("AbbrechenButton"));
    // In a dialog, push buttons are auto-default, so Enter could otherwise start a merge or close
    // the window by accident.
    for (QPushButton* b : {CombineButton, TakeOverButton, CancelButton})
        b->setAutoDefault(false);
    bottom->addWidget(TakeOverButton);
    bottom->addWidget(CancelButton);
    layout->addLayout(bottom);

    connect(UnitList, &QListWidget::itemChanged, this, [this] { showSum(); });
    connect(CombineButton, &QPushButton::clicked, this, [this] { combineCommand(); });
    // When the logic refuses, the window stays open with its state intact. The refresh is
    // broadcast only after the logic has accepted, so listeners redraw from the plan as it is
    // then.
    connect(TakeOverButton, &QPushButton::clicked, this, [this] {
        if (!m_logic.accept())
            return;
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
        UnitList->clear();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // This comes after the resize, so a stored placement can replace the default size, which
    // remains when there is no settings file.
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kCombineSection);
    // The first filling has to come last, since it writes to the labels, the list and the merge
    // button.
    refill();
}

// Redraws everything that depends on the logic. A name stays empty when there is no copy or its
// number is 0, meaning not chosen. The list is built anew, so earlier ticks are lost.
void TUEZusammenfassenform::refill()
{
    const tdaten2* c = m_logic.copy();
    TeacherLabel->setText(c && m_logic.teacher() ? combineQ(GetEntityShortName(*c, EntityKind::Teachers, m_logic.teacher())) : QString());
    ClassLabel->setText(c && m_logic.klasse() ? combineQ(GetEntityShortName(*c, EntityKind::Classes, m_logic.klasse())) : QString());
    SubjectLabel->setText(c && m_logic.subject() ? combineQ(GetEntityShortName(*c, EntityKind::Subjects, m_logic.subject())) : QString());
    // Setting flags and check state on an item already in the list emits itemChanged, which would
    // run showSum for every half-built line. The signals are blocked and the sum is brought up to
    // date once at the end.
    const QSignalBlocker block(UnitList);
    UnitList->clear();
    for (const std::string& text : m_logic.unitTexts()) {
        auto* item = new QListWidgetItem(combineQ(text), UnitList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    showSum();
}

// Gives one flag per list line, in the order of the logic's unitTexts, since the logic matches
// flags to units by position. With the first and third of three lines ticked the result is true,
// false, true. Sorting or filtering the list would break this match.
std::vector<bool> TUEZusammenfassenform::ticked() const
{
    std::vector<bool> on;
    for (int i = 0; i < UnitList->count(); ++i)
        on.push_back(UnitList->item(i)->checkState() == Qt::Checked);
    return on;
}

void TUEZusammenfassenform::showSum()
{
    const int sum = m_logic.hasCopy() ? m_logic.sumOfHours(ticked()) : 0;
    HoursLabel->setText(QStringLiteral("Neue Stundenzahl: %1").arg(sum));
    CombineButton->setEnabled(sum > 0);
}

// Does nothing without a copy, when the selection is cancelled or when it yields 0. Any kind other
// than teacher or class is stored as the subject.
void TUEZusammenfassenform::chooseEntity(int kind)
{
    tdaten2* c = m_logic.copy();
    if (!c)
        return;
    std::uint16_t n = 0;
    if (!SelectOneEntity(*c, static_cast<TKLRArt>(kind), n) || n == 0)
        return;
    if (kind == EntityKind::Teachers)
        m_logic.setTeacher(n);
    else if (kind == EntityKind::Classes)
        m_logic.setClass(n);
    else
        m_logic.setSubject(n);
    refill();
}

// A failed merge leaves the list and its ticks as they are. After the first success taking over
// stays enabled, even if another teacher or class is chosen later.
void TUEZusammenfassenform::combineCommand()
{
    CombineOptions options;
    options.maxDays = MaxDaysSpin->value();
    options.maxPerDay = MaxPerDaySpin->value();
    options.deleteOld = DeleteOldBox->isChecked();
    if (m_logic.combine(ticked(), options)) {
        refill();
        TakeOverButton->setEnabled(true);
    }
}

bool TUEZusammenfassenform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == TeacherLabel || watched == ClassLabel || watched == SubjectLabel) {
            chooseEntity(watched == TeacherLabel ? EntityKind::Teachers : watched == ClassLabel ? EntityKind::Classes : EntityKind::Subjects);
            return true;
        }
    }
    return FormWindow::eventFilter(watched, event);
}

// Accepting and rejecting both end here, so the placement is saved either way; m_saved keeps a
// repeated call from writing it again.
void TUEZusammenfassenform::done(int result)
{
    if (!m_saved) {
        m_saved = true;
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kCombineSection);
    }
    FormWindow::done(result);
}

// The answer is read from the window's own result, which is Rejected until taking over succeeds,
// and not from the value the dialog service returns.
bool ShowCombineTeacherUnits(QWidget* owner, tdaten2& plan, std::size_t klasse, std::size_t teacher)
{
    TUEZusammenfassenform window(owner, plan, klasse, teacher);
    platform::ModalRequest request;
    request.name = kCombineUnitsWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
    return window.result() == QDialog::Accepted;
}

} // namespace korva
