/*
 * Shows and edits the curriculum table of one school type at a time. `entered()` builds the axes
 * from the settings, fills the list and selects the first type; `selectType()` sets `m_current`
 * (counted from 1, 0 for none) and has `fillTable()` draw it. `m_subjects` and `m_grades`
 * translate table rows and columns back to plan indices, so a change of the axes must be followed
 * by a new fill. `m_filling` silences the signals of list and table while code writes to them. The
 * commands change the plan through the logic functions and then refill the widgets.
 */
#include "basedata/qt_school_types_page.h"

#include "basedata/alert_beep.h"
#include "basedata/base_data_columns.h"
#include "basedata/base_data_operations.h"
#include "basedata/qt_base_data_grid.h"
#include "basedata/qt_school_type_prompt.h"
#include "basedata/school_types_logic.h"

#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_text_input_dialog.h"

#include "plandata/entity_kinds.h"
#include "plandata/message_boxes.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"

#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"
#include "printing/qt_string_grid_print.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>


namespace korva {

namespace {

QString schoolTypesQ(const std::string& text)
{
    return platform::toQString(text);
}

} // namespace

SchoolTypesPage::SchoolTypesPage(tdaten2& plan, EditorSettings& settings, QWidget* parent)
    : QWidget(parent), m_plan(plan), m_settings(settings)
{
    setObjectName(QStringLiteral("Tafel_ts"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Schultypen_LB"));
    // Row 0 is type 1. Clearing the list can report row -1, and `selectType()` sets the row
    // itself; neither may start another selection.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            selectType(static_cast<std::size_t>(row) + 1);
    });
    left->addWidget(m_list, 1);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click below the last entry hits no item, and the menu then applies to the current row,
        // or to -1 when there is none.
        const QModelIndex index = m_list->indexAt(at);
        if (QMenu* menu = prepareListPopup(index.isValid() ? index.row() : m_list->currentRow()))
            menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    auto button = [&](const char* name, const char* caption, void (SchoolTypesPage::*run)()) {
        auto* b = new QPushButton(schoolTypesQ(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // The inner lambda copies `run`, because the helper's parameters are gone by the time of a
        // click.
        if (run)
            connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        left->addWidget(b);
        return b;
    };
    button("NeuerTyp_btn", "Neuer Schultyp", &SchoolTypesPage::newType);
    button("Button5", "Schultyp l\xF6schen", &SchoolTypesPage::deleteType);
    button("Button9", "Schultyp umbennen", &SchoolTypesPage::renameType);
    button("Tafelspeichern2btn", "\xDC" "bertragen auf einen anderen Schultyp", &SchoolTypesPage::copyTable);
    button("Button6", "Aus Datei importieren", &SchoolTypesPage::importFile);
    button("Button7", "In Datei exportieren", &SchoolTypesPage::exportFile);
    button("Button10", "Stundentafel drucken", &SchoolTypesPage::printTable);
    layout->addLayout(left);

    m_box = new QGroupBox(QStringLiteral("Stundentafel bearbeiten"), this);
    auto* boxLayout = new QVBoxLayout(m_box);
    auto* axes = new QHBoxLayout;
    // Flat buttons: the descriptions of the shown subjects and grades, a click chooses them.
    m_subjectsLabel = new QPushButton(m_box);
    m_subjectsLabel->setObjectName(QStringLiteral("Label9"));
    m_subjectsLabel->setFlat(true);
    m_subjectsLabel->setToolTip(schoolTypesQ("F\xE4" "cherauswahl f\xFC" "r die Anzeige (Mausklick)"));
    connect(m_subjectsLabel, &QPushButton::clicked, this, &SchoolTypesPage::chooseSubjects);
    m_gradesLabel = new QPushButton(m_box);
    m_gradesLabel->setObjectName(QStringLiteral("Label11"));
    m_gradesLabel->setFlat(true);
    m_gradesLabel->setToolTip(schoolTypesQ("Auswahl der Jahrgangsstufen f\xFC" "r die Anzeige"));
    connect(m_gradesLabel, &QPushButton::clicked, this, &SchoolTypesPage::chooseGrades);
    m_entriesOnly = new QCheckBox(schoolTypesQ("F\xE4" "cher mit Eintrag in der Stundentafel"), m_box);
    m_entriesOnly->setObjectName(QStringLiteral("CheckBox1"));
    connect(m_entriesOnly, &QCheckBox::toggled, this, &SchoolTypesPage::setEntriesOnly);
    axes->addWidget(new QLabel(schoolTypesQ("F\xE4" "cher:"), m_box));
    axes->addWidget(m_subjectsLabel, 1);
    axes->addWidget(new QLabel(QStringLiteral("Jahrgangsstufen:"), m_box));
    axes->addWidget(m_gradesLabel, 1);
    axes->addWidget(m_entriesOnly);
    boxLayout->addLayout(axes);
    m_table = new QTableWidget(m_box);
    m_table->setObjectName(QStringLiteral("Stundentafel_grid"));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->hide();
    // The signal also comes when code sets an item or its text; the flag lets just the user's
    // edits through to the plan.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling)
            commitCell(item->row(), item->column());
    });
    boxLayout->addWidget(m_table);
    layout->addWidget(m_box, 1);
}

void SchoolTypesPage::entered()
{
    // The axes come first, because `selectType()` draws the table with them.
    buildAxes();
    fillList();
    selectType(m_plan.SchultypenZahl > 0 ? 1 : 0);
}

void SchoolTypesPage::buildAxes()
{
    m_subjects.clear();
    TAuswahlMenge subjects{};
    DecodeSelectionSet(m_plan, m_settings.curriculumSubjects, EntityKind::Subjects, subjects);
    // A subject's number is also its member number in the set, unlike the grades below, which are
    // shifted by one.
    for (std::size_t s = 1; s <= std::min<std::size_t>(m_plan.FaecherZahl, kMaxFaecher); ++s)
        if (IsSetMember(s, subjects))
            m_subjects.push_back(s);
    m_subjectsLabel->setText(schoolTypesQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, subjects)));
    // The set holds numbers 0..254 as members 1..255; grade 0 is never shown.
    TAuswahlMenge grades{};
    DecodeSelectionSet(m_plan, m_settings.curriculumGrades, EntityKind::Numbers, grades);
    m_grades.clear();
    // Grade 5 is member 6, for example. Numbers above 15 in the set get no column.
    for (std::size_t g = 1; g <= 15; ++g)
        if (IsSetMember(g + 1, grades))
            m_grades.push_back(g);
    m_gradesLabel->setText(schoolTypesQ(DescribeSelectionSet(m_plan, EntityKind::Numbers, grades)));
}

void SchoolTypesPage::chooseSubjects()
{
    TAuswahlMenge subjects{};
    // The dialog starts from the stored setting, not from `m_subjects`, and works on a decoded
    // copy, so a cancel changes nothing.
    DecodeSelectionSet(m_plan, m_settings.curriculumSubjects, EntityKind::Subjects, subjects);
    if (!SelectEntitySetOwned(this, m_plan, subjects, EntityKind::Subjects))
        return;
    // The setting has to be written before `buildAxes()`, which reads the subjects back from it.
    m_settings.curriculumSubjects = EncodeSelectionSet(m_plan, subjects, EntityKind::Subjects);
    buildAxes();
    fillTable();
}

void SchoolTypesPage::chooseGrades()
{
    TAuswahlMenge grades{};
    DecodeSelectionSet(m_plan, m_settings.curriculumGrades, EntityKind::Numbers, grades);
    if (!SelectEntitySetOwned(this, m_plan, grades, EntityKind::Numbers))
        return;
    // As with the subjects, the setting is stored first and the axes are then derived from it.
    m_settings.curriculumGrades = EncodeSelectionSet(m_plan, grades, EntityKind::Numbers);
    buildAxes();
    fillTable();
}

void SchoolTypesPage::setEntriesOnly(bool on)
{
    // Only a tick chooses: taking it away leaves the subjects as they are.
    if (on && m_plan.schoolType(m_current)) {
        // The tick replaces the stored choice of subjects with a snapshot of the current type. A
        // subject that gets its first entry later, or a change to another type, does not alter the
        // rows until the box is ticked again.
        TAuswahlMenge subjects{};
        for (std::size_t s = 1; s <= std::min<std::size_t>(m_plan.FaecherZahl, kMaxFaecher); ++s)
            if (HasCurriculumEntry(m_plan, m_current, s))
                IncludeSetMember(s, subjects);
        m_settings.curriculumSubjects = EncodeSelectionSet(m_plan, subjects, EntityKind::Subjects);
        buildAxes();
    }
    fillTable();
}

QMenu* SchoolTypesPage::prepareListPopup(int row)
{
    delete m_popup;
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("Typenpopup"));
    // Without a chosen row a new school type goes first.
    const std::size_t position = row >= 0 ? static_cast<std::size_t>(row) + 1 : 1;
    // The actions keep the position by value, as it was when the menu was made: row 2 gives
    // position 3. A fresh menu for each request keeps it in step with the list.
    m_popup->addAction(schoolTypesQ("Schultyp einf\xFCgen"), this, [this, position] { insertTypeAt(position); });
    QAction* remove = m_popup->addAction(schoolTypesQ("Schultyp l\xF6schen"), this, [this, position] { deleteListedType(position); });
    // Without a chosen row `position` is 1, so the test of `row` keeps the menu from offering to
    // delete the first type.
    remove->setEnabled(row >= 0 && m_plan.schoolType(position) != nullptr);
    return m_popup;
}

void SchoolTypesPage::insertTypeAt(std::size_t position)
{
    // The limit is tested before the question, so that nobody types a name in vain.
    if (m_plan.SchultypenZahl >= kMaxSchultypen) {
        ShowWarning("Es sind nur " + std::to_string(kMaxSchultypen) + " Schultypen m\xF6glich!");
        return;
    }
    std::string name;
    std::uint16_t number = 0;
    bool answered = false;
    // The result is ignored, since a new type's name need not be known to the plan. A cancel ends
    // here, while a confirmed empty answer goes on to `InsertSchoolType()`, whose refusal text is
    // shown.
    AskSchoolTypeName(m_plan, name, number, &answered);
    if (!answered)
        return;
    if (const std::string refusal = InsertSchoolType(m_plan, position, name); !refusal.empty()) {
        ShowWarning(refusal);
        return;
    }
    fillList();
    // The new type is selected at its position; the limit keeps the number within the list.
    selectType(std::min<std::size_t>(position, m_plan.SchultypenZahl));
}

void SchoolTypesPage::deleteListedType(std::size_t type)
{
    const TSchultyp* t = m_plan.schoolType(type);
    if (!t || !ConfirmYesNo("Die Stundentafel " + t->Name.str() + " wirklich l\xF6schen?"))
        return;
    // The name was read for the question above; `t` must not be used after the deletion.
    DeleteSchoolType(m_plan, type);
    // The table shown may have belonged to the deleted type: start again from the first one.
    fillList();
    selectType(m_plan.SchultypenZahl > 0 ? 1 : 0);
}

void SchoolTypesPage::fillList()
{
    // Clearing drops the current row but leaves `m_current` alone, so each caller selects a type
    // after the fill.
    m_filling = true;
    m_list->clear();
    for (std::size_t t = 1; t <= m_plan.SchultypenZahl; ++t) {
        // One-digit numbers are padded to line up: type 7 gives " 7=" and type 12 gives "12="
        // before the name.
        const std::string number = (t < 10 ? " " : "") + std::to_string(t);
        m_list->addItem(schoolTypesQ(number + "=" + m_plan.schoolType(t)->Name.str()));
    }
    m_filling = false;
}

// Also serves as the redraw after a change of the plan: title and table are set anew even when the
// type stays the same, which `renameType()` relies on.
void SchoolTypesPage::selectType(std::size_t type)
{
    // A number the plan does not know becomes 0, the state without a table.
    m_current = m_plan.schoolType(type) ? type : 0;
    {
        m_filling = true;
        // Type 3 selects row 2, and type 0 gives row -1, which leaves no row current. Without the
        // flag the signal would call this method again.
        m_list->setCurrentRow(static_cast<int>(m_current) - 1);
        m_filling = false;
    }
    m_box->setTitle(m_current ? schoolTypesQ("Aktive Stundentafel Nr." + std::to_string(m_current) + "  = " +
                                  m_plan.schoolType(m_current)->Name.str())
                              : QStringLiteral("Stundentafel bearbeiten"));
    fillTable();
}

void SchoolTypesPage::fillTable()
{
    // Each `setItem` below reports a changed item; without the flag `commitCell()` would write the
    // values back during the fill.
    m_filling = true;
    m_table->clear();
    const TSchultyp* type = m_plan.schoolType(m_current);
    // `clear()` keeps the old row and column counts, so it is the hiding that tells `printTable()`
    // there is nothing to print.
    m_table->setVisible(type != nullptr);
    if (type) {
        // Row 0 and column 0 hold the headings as ordinary cells, since the widget's own headers
        // are hidden: 12 subjects and 9 grades make 13 rows and 10 columns.
        m_table->setRowCount(static_cast<int>(m_subjects.size()) + 1);
        m_table->setColumnCount(static_cast<int>(m_grades.size()) + 1);
        auto header = [&](int r, int c, const std::string& text) {
            auto* item = new QTableWidgetItem(schoolTypesQ(text));
            // Leaving out the editable flag keeps the headings from being typed over.
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(r == 0 && c == 0 ? QColor(0xC0, 0xDC, 0xC0) : palette().button().color());
            m_table->setItem(r, c, item);
        };
        header(0, 0, type->Name.str());
        for (std::size_t g = 0; g < m_grades.size(); ++g)
            header(0, static_cast<int>(g) + 1, std::to_string(m_grades[g]));
        for (std::size_t s = 0; s < m_subjects.size(); ++s) {
            header(static_cast<int>(s) + 1, 0, EntityShortName(m_plan, EntityKind::Subjects, m_subjects[s]));
            for (std::size_t g = 0; g < m_grades.size(); ++g) {
                // The hours are indexed by subject number and then grade, not by table position; 0
                // is shown as an empty cell.
                const std::uint16_t value = type->Stunden[m_subjects[s]][m_grades[g]];
                m_table->setItem(static_cast<int>(s) + 1, static_cast<int>(g) + 1,
                                 new QTableWidgetItem(value ? QString::number(value) : QString()));
            }
        }
        // Each grade column gets room for three digits and a margin of 8 pixels.
        const int number = fontMetrics().horizontalAdvance(QStringLiteral("999")) + 8;
        for (int c = 1; c < m_table->columnCount(); ++c)
            m_table->setColumnWidth(c, number);
        m_table->resizeColumnToContents(0);
        platform::WidenColumnsToHeaders(*m_table);
    }
    m_filling = false;
}

void SchoolTypesPage::commitCell(int row, int column)
{
    // Heading cells and positions outside the axes are dropped here, before 1 is subtracted for
    // the lookup.
    if (row <= 0 || column <= 0 || static_cast<std::size_t>(row) > m_subjects.size() ||
        static_cast<std::size_t>(column) > m_grades.size())
        return;
    // Row 3, column 2 means `m_subjects[2]` and `m_grades[1]`.
    const std::size_t subject = m_subjects[static_cast<std::size_t>(row) - 1];
    const std::size_t grade = m_grades[static_cast<std::size_t>(column) - 1];
    bool refused = false;
    // The outcome comes in two separate parts: `refused` leads to the beep, a text to the warning,
    // and either is handled without the other.
    const std::string message = SetCurriculumValue(m_plan, m_current, subject, grade,
                                                   platform::fromQString(m_table->item(row, column)->text()), refused);
    if (refused)
        Beep();
    if (!message.empty())
        ShowWarning(message);
    // The cell shows what the table holds: the cleaned value, or the old one after a refusal.
    const TSchultyp* type = m_plan.schoolType(m_current);
    const std::uint16_t value = type ? type->Stunden[subject][grade] : 0;
    // Setting the text reports a change again; the flag stops it from being committed a second
    // time.
    m_filling = true;
    m_table->item(row, column)->setText(value ? QString::number(value) : QString());
    m_filling = false;
}

void SchoolTypesPage::newType()
{
    if (m_plan.SchultypenZahl >= kMaxSchultypen) {
        ShowWarning("Es sind nur " + std::to_string(kMaxSchultypen) + " Schultypen m\xF6glich!");
        return;
    }
    std::string name;
    std::uint16_t number = 0;
    bool answered = false;
    AskSchoolTypeName(m_plan, name, number, &answered);
    if (!answered)
        return;
    if (const std::string refusal = AddSchoolType(m_plan, name); !refusal.empty()) {
        ShowWarning(refusal);
        return;
    }
    fillList();
    // This counts on `AddSchoolType()` appending: the new count is then the number of the new
    // type.
    selectType(m_plan.SchultypenZahl);
}

void SchoolTypesPage::deleteType()
{
    // Acts on the type whose table is shown, whereas `deleteListedType()` takes the list row of
    // the popup.
    const TSchultyp* type = m_plan.schoolType(m_current);
    if (!type)
        return;
    if (!ConfirmYesNo("Den Schultyp \r     " + type->Name.str() + "\r und die zugeh\xF6rige \r\nStundentafel wirklich l\xF6schen?"))
        return;
    DeleteSchoolType(m_plan, m_current);
    // The table shown belonged to the deleted type: the page starts again from the first one.
    fillList();
    selectType(m_plan.SchultypenZahl > 0 ? 1 : 0);
}

void SchoolTypesPage::renameType()
{
    const TSchultyp* type = m_plan.schoolType(m_current);
    if (!type) {
        ShowWarning("Zuerst eine Stundentafel ausw\xE4hlen!");
        return;
    }
    // `name` goes in with the present name and comes back with the answer; a cancel leaves the
    // plan unchanged.
    std::string name = type->Name.str();
    if (!AskForText("Schultyp", "Geben Sie die neue Bezeichung f\xFCr den Schultyp ein:", name))
        return;
    if (const std::string refusal = RenameSchoolType(m_plan, m_current, name); !refusal.empty())
        ShowWarning(refusal);
    // The refill also runs after a refusal, so list and title show the name the plan really holds.
    fillList();
    selectType(m_current);
}

void SchoolTypesPage::copyTable()
{
    if (!m_plan.schoolType(m_current))
        return;
    std::string name;
    std::uint16_t number = 0;
    bool answered = false;
    AskSchoolTypeName(m_plan, name, number, &answered);
    if (!answered)
        return;
    // The current type is the source and the answered name the target. Whether the prompt found
    // that name is not tested here; `CopyCurriculum()` receives it as it is and answers with a
    // refusal text or an empty one.
    if (const std::string refusal = CopyCurriculum(m_plan, m_current, name); !refusal.empty())
        ShowWarning(refusal);
    fillList();
    // The page stays on the source type and does not move to the target.
    selectType(m_current);
}

QString SchoolTypesPage::chooseFile(bool save)
{
    QFileDialog dialog(this, save ? QStringLiteral("Stundentafeln exportieren") : QStringLiteral("Stundentafeln importieren"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setNameFilter(schoolTypesQ("Stundentafeldatei (*.txt);;Alle Dateien (*)"));
    // Applies to saving alone: a name typed without an ending, such as "tafel", becomes
    // "tafel.txt".
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The request refers to the local dialog through `window` and `run`, so it must not be kept
    // beyond this call.
    platform::ModalRequest request;
    request.name = save ? "DateiSpeichern" : "DateiOeffnen";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    // A cancel gives an empty name, which both callers take as the sign to stop.
    if (platform::dialogs().modal(request) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void SchoolTypesPage::exportFile()
{
    const QString file = chooseFile(true);
    if (file.isEmpty())
        return;
    // The function receives the plan and no type, so the type shown on the page does not limit the
    // export. Building the path from UTF-16 keeps umlauts in file names independent of the local
    // 8-bit encoding.
    if (const std::string failure = WriteCurriculumFile(m_plan, std::filesystem::path(file.toStdU16String()));
        !failure.empty())
        ShowWarning(failure);
}

void SchoolTypesPage::importFile()
{
    const QString file = chooseFile(false);
    if (file.isEmpty())
        return;
    const CurriculumLoadResult result = LoadCurriculumFile(m_plan, std::filesystem::path(file.toStdU16String()));
    // Text and `loaded` are tested separately, so a load that succeeded can still bring a message.
    if (!result.message.empty())
        ShowWarning(result.message);
    // After a load the types and their numbers may be different ones, so the whole page starts
    // again from the first type. Otherwise it stays as it is.
    if (result.loaded)
        entered();
}

void SchoolTypesPage::printTable()
{
    // `isVisibleTo` asks whether the table itself was hidden for want of a type, regardless of
    // whether the page is on screen.
    if (!m_table->isVisibleTo(this) || m_table->rowCount() == 0)
        return;
    // The table goes to the printer as the page shows it: subjects down, grades across.
    const platform::FileResult printed = PrintStringGrid(SnapshotOfTable(*m_table), 0);
    if (!printed.ok) {
        platform::Message message;
        message.text = printed.error;
        platform::dialogs().message(message);
    }
}

} // namespace korva
