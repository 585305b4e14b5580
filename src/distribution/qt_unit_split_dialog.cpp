/*
 * Builds the three-step window and passes the user's input to m_logic, which works on a trial copy
 * of the plan. Ticking a unit, editing a cell, choosing a subject or splitting goes to the logic
 * first; rebuild() then refills the unit list and the subject grid from it. While it does so,
 * m_filling keeps the widgets' change signals from being taken for user input. The take-over
 * button closes the window only when the logic accepts, and done() stores the window placement.
 */
#include "distribution/qt_unit_split_dialog.h"

#include "checks/qt_unit_filter_dialog.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

// Used both to restore and to save the placement, so the two calls must keep naming the same
// section.
constexpr const char* kUnitSplitSection = "UETeilung";
constexpr const char* kUnitSplitManualPage = "k_uvt_teilung.html";

QString unitSplitQ(const std::string& text) { return platform::toQString(text); }

} // namespace

TUebearbeitenForm::TUebearbeitenForm(QWidget* owner, tdaten2& plan) : FormWindow(owner), m_logic(plan)
{
    setObjectName(QString::fromLatin1(kSplitUnitsWindowName));
    setWindowTitle(QStringLiteral("Unterrichseinheiten teilen"));
    auto* layout = new QVBoxLayout(this);
    auto* steps = new QHBoxLayout;
    auto* first = new QGroupBox(QStringLiteral("1.Schritt:"), this);
    auto* fl = new QVBoxLayout(first);
    ChooseButton = new QPushButton(unitSplitQ("Einheiten ausw\xE4hlen"), first);
    ChooseButton->setObjectName(QStringLiteral("AuswahlButton"));
    UnitList = new QListWidget(first);
    UnitList->setObjectName(QStringLiteral("UnitList"));
    fl->addWidget(ChooseButton);
    fl->addWidget(UnitList, 1);
    steps->addWidget(first, 2);
    auto* second = new QGroupBox(QStringLiteral("2.Schritt: "), this);
    auto* sl = new QVBoxLayout(second);
    // The literal is broken after \xE4 because a hex escape takes in every hex digit that follows:
    // the "c" of "cher" would become part of the number. The same holds before the "b" of
    // "bertragen" and "bernehmen".
    sl->addWidget(new QLabel(unitSplitQ("Zweitf\xE4" "cher und Stunden erg\xE4nzen"), second));
    SubjectGrid = new QTableWidget(0, 3, second);
    SubjectGrid->setObjectName(QStringLiteral("FachGrid"));
    SubjectGrid->setHorizontalHeaderLabels({QStringLiteral("Fach"), QStringLiteral("Fach2"), QStringLiteral("WS 2")});
    SubjectGrid->verticalHeader()->hide();
    // The grid stays hidden and disabled until rebuild() finds rows to show.
    SubjectGrid->setEnabled(false);
    SubjectGrid->hide();
    sl->addWidget(SubjectGrid, 1);
    steps->addWidget(second, 1);
    auto* third = new QGroupBox(QStringLiteral("3. Schritt:"), this);
    auto* tl = new QVBoxLayout(third);
    SplitButton = new QPushButton(QStringLiteral("Teilung ausf\u00FChren"), third);
    SplitButton->setObjectName(QStringLiteral("TeilenButton"));
    TransferBox = new QCheckBox(unitSplitQ("Kopplungen \xFC" "bertragen"), third);
    TransferBox->setObjectName(QStringLiteral("KopplungBox"));
    TransferBox->setChecked(true);
    tl->addWidget(SplitButton);
    tl->addWidget(TransferBox);
    tl->addStretch(1);
    steps->addWidget(third);
    layout->addLayout(steps, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    TakeOverButton = new QPushButton(unitSplitQ("\xDC" "bernehmen"), this);
    TakeOverButton->setObjectName(QStringLiteral("UebernehmenButton"));
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelButton->setObjectName(QStringLiteral("AbbrechenButton"));
    for (QPushButton* b : {ChooseButton, SplitButton, TakeOverButton, CancelButton}) {
        // A dialog lets Enter press an auto-default button. Switched off, Enter that ends a cell
        // edit does not also split or close.
        b->setAutoDefault(false);
    }
    bottom->addWidget(TakeOverButton);
    bottom->addWidget(CancelButton);
    layout->addLayout(bottom);

    connect(ChooseButton, &QPushButton::clicked, this, [this] { chooseUnits(); });
    connect(SplitButton, &QPushButton::clicked, this, [this] { splitCommand(); });
    connect(TakeOverButton, &QPushButton::clicked, this, [this] {
        // When the logic refuses, the window stays open with the trial copy as it is.
        if (m_logic.accept())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(UnitList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // itemChanged also fires for changes made by code, such as setCheckState in rebuild();
        // without this test each refilled line would start another refill.
        if (m_filling)
            return;
        // The list row serves as index into the logic's lines, which works because rebuild() adds
        // the items in exactly that order.
        m_logic.setTicked(static_cast<std::size_t>(UnitList->row(item)), item->checkState() == Qt::Checked);
        rebuild();
    });
    connect(SubjectGrid, &QTableWidget::cellChanged, this, [this](int row, int column) { takeCell(row, column); });
    connect(SubjectGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // Only the second-subject column opens the picker; the first is fixed and the hours are
        // typed.
        if (column != 1 || !m_logic.copy())
            return;
        std::uint16_t subject = 0;
        // Cancelling or choosing subject 0 leaves the row's subject as it was.
        if (SelectOneEntity(*m_logic.copy(), EntityKind::Subjects, subject) && subject != 0)
            m_logic.setRowSubject(static_cast<std::size_t>(row), subject);
        rebuild();
    });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowManualTopic(kUnitSplitManualPage); });
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kUnitSplitSection);
    // Without a trial copy there is nothing to choose, split or take over, but Abbrechen stays
    // usable.
    if (!m_logic.hasCopy())
        for (QWidget* w : std::initializer_list<QWidget*>{ChooseButton, SplitButton, TakeOverButton})
            w->setEnabled(false);
}

void TUebearbeitenForm::chooseUnits()
{
    if (!m_logic.copy())
        return;
    TAuswahlMenge units{};
    if (SelectLessonUnitsOfEverySubject(*m_logic.copy(), units))
        addUnits(units);
}

void TUebearbeitenForm::addUnits(const TAuswahlMenge& units)
{
    m_logic.listUnits(units);
    rebuild();
}

void TUebearbeitenForm::rebuild()
{
    // Must be set before the first widget change and reset after the last, since filling items and
    // cells raises the same signals as user input.
    m_filling = true;
    UnitList->clear();
    for (const SplitLine& line : m_logic.lines()) {
        auto* item = new QListWidgetItem(unitSplitQ(line.text), UnitList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(line.ticked ? Qt::Checked : Qt::Unchecked);
        if (line.failed)
            item->setBackground(QColor(255, 0, 0));
    }
    const auto& rows = m_logic.rows();
    SubjectGrid->setRowCount(static_cast<int>(rows.size()));
    // This can be null when there is no copy. It is dereferenced only inside the loop, so the
    // logic must not hold rows without a copy.
    const tdaten2* c = m_logic.copy();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const SplitRow& row = rows[static_cast<std::size_t>(r)];
        auto* name = new QTableWidgetItem(unitSplitQ(GetEntityShortName(*c, EntityKind::Subjects, row.subject)));
        // The first column names the subject being divided; it is read-only and has the button
        // colour to show that.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        name->setBackground(palette().color(QPalette::Button));
        SubjectGrid->setItem(r, 0, name);
        // Second subject 0 means none chosen yet and shows as an empty cell.
        SubjectGrid->setItem(r, 1, new QTableWidgetItem(row.secondSubject ? unitSplitQ(GetEntityShortName(*c, EntityKind::Subjects, row.secondSubject)) : QString()));
        SubjectGrid->setItem(r, 2, new QTableWidgetItem(QString::number(row.hours)));
    }
    SubjectGrid->setEnabled(!rows.empty());
    SubjectGrid->setVisible(!rows.empty());
    m_filling = false;
}

void TUebearbeitenForm::takeCell(int row, int column)
{
    // Column 0 cannot be edited, so only columns 1 and 2 carry input for the logic.
    if (m_filling || row < 0 || column < 1)
        return;
    const std::string text = platform::fromQString(SubjectGrid->item(row, column)->text().trimmed());
    if (column == 1)
        m_logic.takeRowSubjectText(static_cast<std::size_t>(row), text);
    else
        m_logic.takeRowHoursText(static_cast<std::size_t>(row), text);
    // The refill shows what the logic kept, which need not be the text that was typed.
    rebuild();
}

void TUebearbeitenForm::splitCommand()
{
    // A cell still being edited counts.
    if (QTableWidgetItem* item = SubjectGrid->currentItem())
        SubjectGrid->closePersistentEditor(item);
    const std::string report = m_logic.split(TransferBox->isChecked());
    // Refilled before the message appears, so lines that failed are already red behind it.
    rebuild();
    if (!report.empty())
        ShowPlainMessage(report);
}

void TUebearbeitenForm::done(int result)
{
    // Accepting and rejecting both end in done(); the flag keeps a second call from writing the
    // placement again.
    if (!m_saved) {
        m_saved = true;
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kUnitSplitSection);
    }
    FormWindow::done(result);
}

bool ShowSplitUnitsDialog(QWidget* owner, tdaten2& plan)
{
    TUebearbeitenForm window(owner, plan);
    platform::ModalRequest request;
    request.name = kSplitUnitsWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
    // A new QDialog has result 0, which is Rejected, so true needs the window to have been closed
    // by accepting it.
    return window.result() == QDialog::Accepted;
}

} // namespace korva
