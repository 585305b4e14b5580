/*
 * Replaces teachers' short names by random pseudonyms on a private copy of the plan and converts
 * exchange files to match. The constructor makes the copy, fillTeachers lists its teachers, and
 * assignPseudonyms renames the ticked ones and collects the old and new names in m_pseudonyms.
 * convertFile and the saved table both draw on that collection, so pseudonyms have to be assigned
 * first. The open plan changes only in adopt; closing the window in another way discards the copy.
 */
#include "basedata/qt_kn_anonym.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_form_window.h"
#include "platform/qt_text.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace korva {

namespace {

// Captions with a byte such as \xFC go through this conversion, the same one the plan's texts
// take; pure ASCII captions use QStringLiteral.
QString q(const std::string& text) { return platform::toQString(text); }

void showMessage(const std::string& text)
{
    platform::Message message;
    message.text = text;
    platform::dialogs().message(message);
}

} // namespace

// The copy can be null, which the other methods and ShowDeveloperAnonymisation test for. The
// random generator is seeded once here and runs on from one assignment to the next.
TAnonym_form::TAnonym_form(QWidget* owner, tdaten2& plan)
    : QDialog(owner), m_plan(plan), m_copy(MakeTrialCopy(plan)), m_random(std::random_device{}())
{
    setObjectName(QStringLiteral("Anonym_form"));
    setWindowTitle(QStringLiteral("Anonymisieren"));
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* teachers = new QGroupBox(QStringLiteral("Lehrer"), this);
    auto* teacherLayout = new QVBoxLayout(teachers);
    m_teachers = new QListWidget(teachers);
    m_teachers->setObjectName(QStringLiteral("LehrerCLB"));
    teacherLayout->addWidget(m_teachers, 1);
    auto* tickRow = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("Alle"), teachers);
    auto* none = new QPushButton(QStringLiteral("Keine"), teachers);
    tickRow->addWidget(all);
    tickRow->addWidget(none);
    teacherLayout->addLayout(tickRow);
    columns->addWidget(teachers, 1);
    auto* actions = new QVBoxLayout;
    auto* pseudonyms = new QPushButton(q("Zuf\xE4llige K\xFCrzel vergeben"), this);
    pseudonyms->setObjectName(QStringLiteral("PseudonymButton"));
    auto* convert = new QPushButton(QStringLiteral("Exportdatei umwandeln"), this);
    convert->setObjectName(QStringLiteral("ConvertButton"));
    auto* table = new QPushButton(QStringLiteral("Zuordnung speichern"), this);
    table->setObjectName(QStringLiteral("TableButton"));
    for (QPushButton* b : {pseudonyms, convert, table})
        actions->addWidget(b);
    actions->addStretch(1);
    columns->addLayout(actions);
    layout->addLayout(columns, 1);
    auto* bottom = new QHBoxLayout;
    // The split keeps the b of the word out of the hex escape before it.
    auto* adoptButton = new QPushButton(q("Daten \xFC" "bernehmen"), this);
    adoptButton->setObjectName(QStringLiteral("AdoptButton"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    bottom->addWidget(adoptButton);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(pseudonyms, &QPushButton::clicked, this, &TAnonym_form::assignPseudonyms);
    // Source and target are asked for one after the other, and cancelling either ends the action
    // before any file is read. The paths are built from UTF-16, so umlauts in file names survive.
    connect(convert, &QPushButton::clicked, this, [this] {
        const QString from = chooseFile(false, QStringLiteral("Exportdatei laden"));
        if (from.isEmpty())
            return;
        const QString to = chooseFile(true, QStringLiteral("Umgewandelte Exportdatei speichern"));
        if (!to.isEmpty())
            convertFile(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()));
    });
    connect(table, &QPushButton::clicked, this, [this] {
        const QString file = chooseFile(true, QStringLiteral("Zuordnung speichern"));
        if (!file.isEmpty())
            exchange::SavePseudonymTable(std::filesystem::path(file.toStdU16String()), m_pseudonyms);
    });
    connect(adoptButton, &QPushButton::clicked, this, &TAnonym_form::adopt);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without a working copy there is nothing to rename or adopt, and no pseudonyms to convert
    // with.
    for (QPushButton* b : {pseudonyms, convert, adoptButton})
        b->setEnabled(m_copy != nullptr);
    resize(560, 420);
    platform::centreBelowStrip(*this);
    fillTeachers();
}

// Defined here because the header only forward-declares tdaten2, and unique_ptr needs the complete
// type to delete the copy.
TAnonym_form::~TAnonym_form() = default;

// Lists the teachers in plan order, so row i stands for teacher i + 1; assignPseudonyms relies on
// this, and sorting the list would rename the wrong teachers. Each refill ticks every row again,
// whatever was ticked before.
void TAnonym_form::fillTeachers()
{
    m_teachers->clear();
    if (!m_copy)
        return;
    for (std::size_t t = 1; t <= m_copy->LehrerZahl; ++t) {
        const TLehrer& l = *m_copy->teacher(t);
        std::string line = l.Kuerzel.str();
        // Pads the short name to six characters: one of three letters gets three blanks. Taking
        // the larger size keeps resize from cutting a longer one.
        line.resize(std::max<std::size_t>(line.size(), 6), ' ');
        auto* item = new QListWidgetItem(q(line + l.Name.str()), m_teachers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void TAnonym_form::tickAll(bool on)
{
    for (int i = 0; i < m_teachers->count(); ++i)
        m_teachers->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Renames the ticked teachers on the copy and merges the result into m_pseudonyms, which keeps at
// most one entry per teacher. The list is refilled afterwards to show the new short names.
void TAnonym_form::assignPseudonyms()
{
    if (!m_copy)
        return;
    TAuswahlMenge ticked{};
    for (int i = 0; i < m_teachers->count(); ++i)
        if (m_teachers->item(i)->checkState() == Qt::Checked)
            IncludeSetMember(static_cast<std::size_t>(i) + 1, ticked);
    for (exchange::Pseudonym& p : exchange::AssignTeacherPseudonyms(*m_copy, ticked, m_random)) {
        // A teacher renamed twice keeps its first old name, so that files convert in one step.
        auto before = std::find_if(m_pseudonyms.begin(), m_pseudonyms.end(),
                                   [&](const exchange::Pseudonym& e) { return e.teacher == p.teacher; });
        // If Mei first became Xa and now becomes Qb, only the new name is overwritten and the
        // entry reads Mei to Qb. Files still containing Mei then need no step through Xa.
        if (before != m_pseudonyms.end())
            before->newShortName = p.newShortName;
        else
            m_pseudonyms.push_back(std::move(p));
    }
    fillTeachers();
}

bool TAnonym_form::convertFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // Exchange files of a school stay far below this; a larger one is no export file.
    constexpr std::uintmax_t kMaxExchangeFile = 64u * 1024u * 1024u;
    std::string error;
    // The limit is 67,108,864 bytes. Only a missing value counts as a failed read, so an empty
    // string would still go on to the conversion.
    const std::optional<std::string> bytes = platform::readWholeFile(from, kMaxExchangeFile, &error);
    if (!bytes) {
        showMessage("Die Datei konnte nicht gelesen werden: " + error);
        return false;
    }
    std::size_t replaced = 0;
    // The conversion runs wholly in memory and counts the replacements in `replaced`. Nothing has
    // been written up to here, so a failed read leaves the target file untouched.
    const std::string converted = exchange::ConvertExchangeFile(*bytes, m_pseudonyms, replaced);
    if (const platform::FileResult written = platform::writeFileAtomically(to, converted); !written) {
        showMessage("Die Datei konnte nicht gespeichert werden: " + written.error);
        return false;
    }
    showMessage(std::to_string(replaced) + " K\xFCrzel wurden ersetzt.");
    return true;
}

void TAnonym_form::adopt()
{
    if (!m_copy)
        return;
    // The contents go into the caller's plan object, which itself stays in place, so references to
    // it remain valid. The copy is then dropped, and a second call stops at the null test.
    MovePlanData(*m_copy, m_plan);
    m_copy.reset();
    accept();
}

QString TAnonym_form::chooseFile(bool save, const QString& caption)
{
    QFileDialog dialog(this, caption);
    // Qt's own dialog is a real widget, so the window handed to the dialog service is the one on
    // screen.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A name typed without an ending gets one: export becomes export.txt.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    platform::ModalRequest request;
    request.name = save ? "DateiSpeichern" : "DateiOeffnen";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    // Cancelling gives an empty string, which the callers take as the sign to stop.
    if (platform::dialogs().modal(request) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void ShowDeveloperAnonymisation(QWidget* owner, tdaten2& plan)
{
    TAnonym_form window(owner, plan);
    // Without a copy the window is not shown at all.
    if (!window.hasWorkingCopy())
        return;
    platform::ModalRequest request;
    request.name = "TAnonym_form";
    request.window = &window;
    // The result is not needed, since adopt has already changed the plan by the time the window
    // closes.
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
}

} // namespace korva
