/*
 * Leads the user through taking WinLD text files into a plan, without touching the open plan until
 * the very end. `m_work` starts as a copy of the open plan or is loaded from a file, `m_trial` is
 * made from the parts of it that are kept, and `m_data` holds what was read from the WinLD files.
 * `WeiterClick` does the work due on leaving a step and `ShowStep` redraws the one entered.
 * `build` combines the three into `m_work`, and only the last click on "Ende" copies that over the
 * open plan.
 */
#include "exchange_admin/qt_winld_import_wizard.h"
#include "exchange_admin/exchange_window_settings.h"
#include "exchange_admin/qt_file_choice.h"
#include "exchange_admin/qt_winld_name_grid.h"

#include "plandata/form_placement.h"
#include "plandata/hour_counts.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "planfile/plan_loading.h"
#include "planviews/qt_manual_window.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korva::exchange {

namespace {

constexpr const char* kLdImportSection = "LD_Import";
constexpr const char* kLdImportManualPage = "k_winld_import.html";

// The literals in this file hold umlauts as single bytes written as hex escapes, so window text
// goes through this conversion. Some literals are cut in two because a hex escape swallows every
// hex digit after it: "\xDC" followed directly by "bernahme" would be read as the number DCBE.
QString ldImportQ(std::string_view text)
{
    return platform::toQString(text);
}



QPushButton* changeButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(ldImportQ("\xC4ndern"), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a `QDialog` are auto-default, so without this the Enter key in a field could
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

const QStringList kPlanFilter{QStringLiteral("Stundenplandatei (*.bal *.BAL)")};
const QStringList kExportFilter{QStringLiteral("Exportdatei aus WinLD (*.txt)")};
const QStringList kIniFilter{QStringLiteral("Ini-Datei (*.ini)")};

} // namespace

// `m_work` and `m_data` are created before the body runs because `buildLayout` already hands
// `*m_data` to the identifier grid. The grid is connected to the plan only after the copy has been
// made.
Tbayldat::Tbayldat(tdaten2& plan, const std::string& planFile, QWidget* owner)
    : platform::FormWindow<QDialog>(owner), m_open(plan), m_work(std::make_unique<tdaten2>()),
      m_data(std::make_unique<TWinLdDaten>())
{
    setObjectName(QString::fromLatin1(kWinLdImportWindowName));
    setWindowTitle(ldImportQ("\xDC" "bernahme aus der Bayerischen Lehrerdatei"));
    buildLayout();
    resize(820, 520);
    int split1 = 180;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kLdImportSection);
        split1 = programState().MainIniFile->ReadInteger(kLdImportSection, "Split1", split1);
    } else
        platform::centreBelowStrip(*this);
    // Keeps both panes usable whatever width was stored. With a window 820 wide, the default 180
    // gives 180 and 640. A stored 700 gives 700 and 300, and `QSplitter` then scales the two to
    // the space it really has.
    m_split->setSizes({std::max(split1, 100), std::max(width() - split1, 300)});

    m_planFile = planFile;
    // A failed copy may leave parts behind, so they are freed. The emptied file name then keeps
    // "Weiter" disabled in step 1 until the user has loaded a plan from a file.
    if (!CopyPlanData(m_open, *m_work)) {
        FreePlanData(*m_work);
        m_planFile.clear();
    }
    m_files = DefaultWinLdFiles(std::filesystem::current_path(), platform::programFolder());
    // The grid gets the address of `m_work` once. `AendernClick` therefore refills that same
    // object when another plan is loaded; putting a new object into the pointer would leave this
    // address dangling.
    verggrid->setReference(m_work.get(), "Noch nicht vorhanden");
    // The callback reads `m_kept` when it is called, so it sees the ticks of step 2 although it is
    // installed before the user has made them. Any kind other than classes, teachers and rooms is
    // answered with the flag for subjects.
    verggrid->setKindKept([this](int kind) {
        switch (kind) {
        case kWinLdKlassen: return m_kept.classes;
        case kWinLdLehrer: return m_kept.teachers;
        case kWinLdRaeume: return m_kept.rooms;
        default: return m_kept.subjects;
        }
    });
    m_step = 1;
    ShowStep();
}

// The contents of a plan are released by `FreePlanData`; the smart pointers afterwards delete only
// the objects themselves. `m_trial` may be null here, either because step 2 was never left or
// because a build used it up.
Tbayldat::~Tbayldat()
{
    saveSettings();
    if (m_trial)
        FreePlanData(*m_trial);
    FreePlanData(*m_work);
}

// Runs the dialog modally and returns true only if the open plan was replaced. Saving the work
// plan to a file and then cancelling returns false.
bool Tbayldat::execute(tdaten2& plan, const std::string& planFile, QWidget* owner)
{
    Tbayldat form(plan, planFile, owner);
    platform::dialogs().modal({kWinLdImportWindowName, &form, [&form] { return form.exec(); }});
    return form.planChanged();
}

void Tbayldat::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QMenuBar(this);
    QMenu* datei = bar->addMenu(QStringLiteral("&Datei"));
    connect(datei->addAction(ldImportQ("Schlie\xDF" "en (ohne \xDC" "bernahme)")), &QAction::triggered, this,
            [this] { AbbruchClick(); });
    outer->setMenuBar(bar);

    m_split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(m_split, 1);
    auto* status = new QWidget(m_split);
    auto* sl = new QVBoxLayout(status);
    schrittlabel = new QLabel(status);
    schrittlabel->setObjectName(QStringLiteral("schrittlabel"));
    sl->addWidget(schrittlabel);
    statusmemo = new QPlainTextEdit(status);
    statusmemo->setObjectName(QStringLiteral("statusmemo"));
    statusmemo->setReadOnly(true);
    sl->addWidget(statusmemo, 1);

    auto* right = new QWidget(m_split);
    auto* rl = new QVBoxLayout(right);
    erklaerung = new QLabel(right);
    erklaerung->setObjectName(QStringLiteral("erklaerung"));
    erklaerung->setWordWrap(true);
    rl->addWidget(erklaerung);
    pages = new QStackedWidget(right);
    rl->addWidget(pages, 1);

    // Pages are found by position, so the order of these calls matters: the first call makes index
    // 0, which `ShowStep` shows for step 1. A page added in between shifts all later steps.
    auto page = [&] {
        auto* p = new QWidget(pages);
        auto* l = new QVBoxLayout(p);
        pages->addWidget(p);
        return l;
    };
    // Takes the edit pointer by reference and fills in the member. The layout passed in must
    // already sit on a widget, because label, field and button take their parent from
    // `parentWidget()`.
    auto fileRow = [&](QVBoxLayout* l, const char* caption, QLineEdit*& edit, const char* editName, const char* buttonName,
                       std::function<void()> handler) {
        l->addWidget(new QLabel(ldImportQ(caption), l->parentWidget()));
        auto* row = new QHBoxLayout;
        edit = MakeExchangeFileField(l->parentWidget(), editName);
        QPushButton* b = changeButton(l->parentWidget(), buttonName);
        row->addWidget(edit, 1);
        row->addWidget(b);
        l->addLayout(row);
        connect(b, &QPushButton::clicked, this, std::move(handler));
        return b;
    };

    // Step 1: the plan to extend.
    QVBoxLayout* l = page();
    fileRow(l, "Aktuelle Stundenplandatei:", plandateiedit, "plandateiedit", "aendern1", [this] { AendernClick(); });
    l->addStretch(1);

    // Step 2: what is kept.
    l = page();
    // The helper captures by reference and so uses the page `l` points to at the time of the call.
    // The click handler inside it outlives this method and therefore copies `kind`.
    auto box = [&](const char* name, const char* caption, KeptBox kind) {
        auto* b = new QCheckBox(ldImportQ(caption), l->parentWidget());
        b->setObjectName(QString::fromLatin1(name));
        l->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this, kind](bool on) { keptClicked(kind, on); });
        return b;
    };
    rcheckbox = box("rcheckbox", "R\xE4ume", KeptBox::Rooms);
    fcheckbox = box("fcheckbox", "F\xE4" "cher", KeptBox::Subjects);
    lcheckbox = box("lcheckbox", "Lehrkr\xE4" "fte", KeptBox::Teachers);
    kcheckbox = box("kcheckbox", "Klassen", KeptBox::Classes);
    ucheckbox = box("ucheckbox", "Unterrichtseinheiten", KeptBox::Units);
    scheckbox = box("scheckbox", "Stundenpl\xE4ne", KeptBox::Timetables);
    acheckbox = box("acheckbox", "Aufsichten", KeptBox::Supervisions);
    l->addStretch(1);
    // Brings `m_kept` and all the boxes into agreement before the first display. It has to follow
    // the creation of the last box, since `keptClicked` writes to every one of them.
    keptClicked(KeptBox::Rooms, true);

    // Step 3: stdplan.txt.
    l = page();
    fileRow(l, "Name der Exportdatei:", exportedit, "exportedit", "aendern3", [this] { AendernClick(); });
    l->addStretch(1);

    // Step 4: the other three files.
    l = page();
    auto extra = [&](const char* caption, QCheckBox*& check, const char* checkName, bool on, QLineEdit*& edit,
                     const char* editName, QPushButton*& b, const char* buttonName, int which) {
        check = new QCheckBox(ldImportQ(caption), l->parentWidget());
        check->setObjectName(QString::fromLatin1(checkName));
        check->setChecked(on);
        l->addWidget(check);
        // Each click runs `ShowStep`, which reads the extra files again, so the status text
        // matches the ticks at once.
        connect(check, &QCheckBox::clicked, this, [this] { ShowStep(); });
        auto* row = new QHBoxLayout;
        edit = MakeExchangeFileField(l->parentWidget(), editName);
        b = changeButton(l->parentWidget(), buttonName);
        row->addWidget(edit, 1);
        row->addWidget(b);
        l->addLayout(row);
        connect(b, &QPushButton::clicked, this, [this, which] { AendernClick(which); });
    };
    extra("Lehrernamen einlesen", lehrercheck, "lehrercheck", true, lehreredit, "lehreredit", lehrerbtn, "aendern2", 0);
    alleLehrercheck = new QCheckBox(ldImportQ("Auch Lehrkr\xE4" "fte ohne Unterricht"), l->parentWidget());
    alleLehrercheck->setObjectName(QStringLiteral("alleLehrercheck"));
    l->addWidget(alleLehrercheck);
    connect(alleLehrercheck, &QCheckBox::clicked, this, [this] { ShowStep(); });
    extra("F\xE4" "chernamen einlesen", faechercheck, "faechercheck", false, faecheredit, "faecheredit", faecherbtn,
          "aendernF", 1);
    extra("Klassendaten einlesen", klassencheck, "klassencheck", false, klassenedit, "klassenedit", klassenbtn,
          "aendernK", 2);
    l->addStretch(1);

    // Step 5: the identifier file.
    l = page();
    verwcheck = new QCheckBox(QStringLiteral("Vergleichsdatei verwenden"), l->parentWidget());
    verwcheck->setObjectName(QStringLiteral("verwcheck"));
    l->addWidget(verwcheck);
    connect(verwcheck, &QCheckBox::clicked, this, [this] { ShowStep(); });
    // A widget of its own around label, field and button lets `ShowStep` hide or show the whole
    // row with one call.
    vergleichzeile = new QWidget(l->parentWidget());
    auto* vl = new QVBoxLayout(vergleichzeile);
    vl->setContentsMargins(0, 0, 0, 0);
    fileRow(vl, "Name der Vergleichsdatei:", vergleichedit, "vergleichedit", "aendern5", [this] { AendernClick(); });
    l->addWidget(vergleichzeile);
    l->addStretch(1);

    // Step 6: the identifier grid.
    l = page();
    verggrid = new WinLdNameGrid(WinLdNameGrid::Direction::Import, *m_data, l->parentWidget());
    l->addWidget(verggrid, 1);

    // Step 7: only the status.
    page()->addStretch(1);

    auto* buttons = new QHBoxLayout;
    hilfebtn = new QPushButton(QStringLiteral("Hilfe"), this);
    zurueckbtn = new QPushButton(ldImportQ("Zur\xFC" "ck"), this);
    weiterbtn = new QPushButton(QStringLiteral("Weiter"), this);
    abbruchbtn = new QPushButton(QStringLiteral("Abbruch"), this);
    const std::pair<QPushButton*, const char*> named[] = {
        {hilfebtn, "hilfebtn"}, {zurueckbtn, "zurueckbtn"}, {weiterbtn, "weiterbtn"}, {abbruchbtn, "abbruchbtn"}};
    for (const auto& [b, name] : named) {
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
    }
    buttons->addWidget(hilfebtn);
    buttons->addStretch(1);
    buttons->addWidget(zurueckbtn);
    buttons->addWidget(weiterbtn);
    buttons->addWidget(abbruchbtn);
    outer->addLayout(buttons);
    connect(hilfebtn, &QPushButton::clicked, this, [] { ShowManualTopic(kLdImportManualPage); });
    connect(zurueckbtn, &QPushButton::clicked, this, [this] { ZurueckClick(); });
    connect(weiterbtn, &QPushButton::clicked, this, [this] { WeiterClick(); });
    connect(abbruchbtn, &QPushButton::clicked, this, [this] { AbbruchClick(); });
}

// One tick can change others, because `SetKept` applies the rules between the kinds to `m_kept`.
// All seven boxes are then set from `m_kept`, which is the real state. This does not call the
// method again: `setChecked` emits `toggled`, while the boxes are connected through `clicked`.
void Tbayldat::keptClicked(KeptBox kind, bool checked)
{
    SetKept(m_kept, kind, checked);
    // This wizard has no teacher replacement; its supervision box keeps its caption.
    m_kept.replaceTeachers = false;
    const std::pair<QCheckBox*, bool KeptElements::*> boxes[] = {
        {rcheckbox, &KeptElements::rooms},   {fcheckbox, &KeptElements::subjects}, {lcheckbox, &KeptElements::teachers},
        {kcheckbox, &KeptElements::classes}, {ucheckbox, &KeptElements::units},    {scheckbox, &KeptElements::timetables},
        {acheckbox, &KeptElements::supervisions},
    };
    for (const auto& [b, member] : boxes)
        b->setChecked(m_kept.*member);
}

WinLdExtraFiles Tbayldat::extraChoices() const
{
    WinLdExtraFiles e;
    e.teachers = lehrercheck->isChecked();
    e.subjects = faechercheck->isChecked();
    e.classes = klassencheck->isChecked();
    e.allTeachers = alleLehrercheck->isChecked();
    return e;
}

// Reads the plan export into `m_data` and lets "Weiter" depend on the result, so step 3 cannot be
// left with an unreadable file. `ShowStep` passes true on entering the step, and `AendernClick`
// passes false after the file dialog.
void Tbayldat::showPlanStatus(bool withTeacherless)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const WinLdReadStatus read = ReadWinLdPlanStatus(*m_data, m_files.plan, withTeacherless);
    QApplication::restoreOverrideCursor();
    statusmemo->setPlainText(ldImportQ(read.text));
    weiterbtn->setEnabled(read.ok);
}

// Shows the three names, enables each row by its tick and reads the files again for the status
// text. The table holds pointers to the names in `m_files`, so it shows the current ones without
// copying them.
void Tbayldat::showExtraFiles()
{
    const WinLdExtraFiles e = extraChoices();
    const std::tuple<QLineEdit*, QPushButton*, bool, const std::string*> rows[] = {
        {lehreredit, lehrerbtn, e.teachers, &m_files.teachers},
        {faecheredit, faecherbtn, e.subjects, &m_files.subjects},
        {klassenedit, klassenbtn, e.classes, &m_files.classes},
    };
    for (const auto& [edit, b, on, name] : rows) {
        edit->setText(ldImportQ(*name));
        edit->setEnabled(on);
        b->setEnabled(on);
    }
    alleLehrercheck->setVisible(e.teachers);
    statusmemo->setPlainText(ldImportQ(ReadWinLdExtraFiles(*m_data, m_files, e)));
}

// Sets the defaults for any step first and then lets the `switch` override them, so the order of
// the two parts matters. It also reads files in steps 3 to 5, which makes each call a refresh of
// `m_data` and not just a repaint.
void Tbayldat::ShowStep()
{
    schrittlabel->setText(ldImportQ(WinLdWizardStepLabel(m_step)));
    weiterbtn->setEnabled(m_step < 8);
    zurueckbtn->setEnabled(m_step >= 2);
    erklaerung->setText(ldImportQ(WinLdWizardExplanation(m_step)));
    erklaerung->setVisible(m_step <= 5);
    pages->setCurrentIndex(std::clamp(m_step, 1, kWinLdWizardSteps) - 1);
    // The captions are not reset on the last step, where `build` may have turned them into "Ende"
    // and "Speichern".
    if (m_step < kWinLdWizardSteps) {
        weiterbtn->setText(QStringLiteral("Weiter"));
        zurueckbtn->setText(ldImportQ("Zur\xFC" "ck"));
    }
    switch (m_step) {
    case 1:
        plandateiedit->setText(ldImportQ(m_planFile));
        statusmemo->clear();
        // The name is empty when no plan could be copied, and then there is nothing to extend.
        weiterbtn->setEnabled(!m_planFile.empty());
        break;
    case 2:
        statusmemo->clear();
        break;
    case 3:
        exportedit->setText(ldImportQ(m_files.plan));
        showPlanStatus(true);
        break;
    case 4:
        showExtraFiles();
        break;
    case 5:
        vergleichzeile->setVisible(verwcheck->isChecked());
        vergleichedit->setText(ldImportQ(m_files.names));
        statusmemo->setPlainText(ldImportQ(ReadWinLdNameMapStatus(*m_work, *m_data, m_files.names, verwcheck->isChecked())));
        break;
    case 6:
        // The entries may have changed since the last visit, as leaving step 5 completes the name
        // map, so the grid is filled anew each time.
        verggrid->refill();
        statusmemo->setPlainText(ldImportQ(m_files.names + " wird " + std::to_string(m_data->Bezeichner.count) +
                                           " Eintr\xE4ge erhalten"));
        break;
    default:
        // A failed build leaves nothing to take over: "Ende" stays unavailable.
        weiterbtn->setEnabled(m_built);
        break;
    }
}

// Builds the result into `m_work` and jumps to the last step, whether it comes from step 5 or step
// 6. On success the two buttons change their meaning: "Weiter" becomes "Ende" and "Zurück" becomes
// "Speichern".
void Tbayldat::build()
{
    if (!m_trial) {
        // A failed build used up the trial plan; the next one starts from the parts kept again.
        m_trial = MakeWinLdTrialPlan(*m_work, m_kept);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const WinLdBuildResult result = BuildWinLdWorkPlan(*m_work, m_trial, *m_data);
    // The wait cursor has to go before the warning opens, or it would still show over the message
    // box.
    QApplication::restoreOverrideCursor();
    if (!result.repeatedMessage.empty())
        ShowWarning(result.repeatedMessage);
    // Must be set before `ShowStep`, which enables the forward button on the last step from this
    // flag.
    m_built = result.built;
    m_step = kWinLdWizardSteps;
    ShowStep();
    statusmemo->setPlainText(ldImportQ(result.status));
    if (m_built) {
        weiterbtn->setText(QStringLiteral("Ende"));
        zurueckbtn->setText(QStringLiteral("Speichern"));
    }
}

// Does what is due on leaving the current step. A case that ends in `break` moves on by one step
// at the bottom; a case that returns either stays where it is or has already set the next step
// through `build` or closed the window.
void Tbayldat::WeiterClick()
{
    switch (m_step) {
    case 2:
        // Made anew each time step 2 is left. Another plan can be loaded only in step 1, and the
        // way forward from there leads through here, so the trial plan fits both the current
        // `m_work` and the current ticks.
        if (m_trial)
            FreePlanData(*m_trial);
        m_trial = MakeWinLdTrialPlan(*m_work, m_kept);
        if (!m_trial) {
            ShowWarning("Misserfolg wegen Speichermangel");
            return;
        }
        break;
    case 3:
        DeriveWinLdFiles(m_files);
        break;
    case 4:
        ReloadWinLdFiles(*m_data, m_files, extraChoices());
        break;
    case 5:
        CompleteWinLdNameMap(*m_data);
        // Without an identifier file the grid is skipped: the wizard goes from step 5 straight to
        // the build and its last step.
        if (!verwcheck->isChecked()) {
            build();
            return;
        }
        break;
    case 6: {
        const QString chosen = ChooseExchangeFile(this, "WinLdVergleichSpeichern", "Speichern der Vergleichsdatei",
                                                  kIniFilter, m_files.names, true, "ini");
        // Cancelling the file dialog only skips saving the identifiers, and a failed write only
        // warns. The build follows in either case.
        if (!chosen.isEmpty()) {
            m_files.names = platform::fromQString(chosen);
            std::string error;
            if (!WriteWinLdNameMap(*m_data, PathFromSettingsText(m_files.names), &error))
                ShowWarning("Die Datei " + m_files.names + " konnte nicht gespeichert werden:\r" + error);
        }
        build();
        return;
    }
    case 7:
        if (!m_built)
            return;
        // If the copy fails, the window stays open with `m_planChanged` still false, so the user
        // can try again or save the work plan to a file.
        if (!ReplacePlanWithCopy(m_open, *m_work)) {
            statusmemo->setPlainText(QStringLiteral("Misserfolg wegen Speichermangel"));
            return;
        }
        // The undo entries were recorded for the plan that has just been replaced. They are
        // dropped only after the replacement has succeeded, so a failed attempt keeps them.
        ClearUndoRing();
        m_planChanged = true;
        done(QDialog::Accepted);
        return;
    default:
        break;
    }
    ++m_step;
    ShowStep();
}

// Has two roles. After a successful build on the last step it saves the work plan to a file;
// otherwise it goes back one step. Once built, there is thus no way back to earlier steps, which
// would otherwise start from a `m_work` that already contains the import.
void Tbayldat::ZurueckClick()
{
    if (m_step < kWinLdWizardSteps || !m_built) {
        if (m_step <= 1)
            return;
        // Mirrors the jump in `WeiterClick`. From the last step the way back leads to step 5 if no
        // identifier file is used, because the grid was not shown, and to step 6 if one is.
        m_step = m_step == kWinLdWizardSteps && !verwcheck->isChecked() ? 5 : m_step - 1;
        ShowStep();
        return;
    }
    const QString chosen = ChooseExchangeFile(this, "WinLdPlanSpeichern", "Speichern der Stundenplandatei", kPlanFilter,
                                              m_planFile, true, "bal");
    if (chosen.isEmpty())
        return;
    const std::string name = platform::fromQString(chosen);
    if (!SavePlanFile(*m_work, PathFromSettingsText(name))) {
        ShowWarning("Die Datei " + name + " konnte nicht gespeichert werden.");
        return;
    }
    // The name changes only after the file has been written, so a failed or cancelled save keeps
    // the old one as the next suggestion.
    m_planFile = name;
}

void Tbayldat::AbbruchClick()
{
    done(QDialog::Rejected);
}

// Serves the "Ändern" buttons of four steps and tells them apart by `m_step`. `which` counts only
// in step 4, where 0 is teachers, 1 subjects and 2 classes.
void Tbayldat::AendernClick(int which)
{
    switch (m_step) {
    case 1: {
        const QString chosen = ChooseExchangeFile(this, "WinLdPlanOeffnen", "\xD6" "ffnen einer Stundenplandatei",
                                                  kPlanFilter, ExchangeFileExists(m_planFile) ? m_planFile : "*.bal", false,
                                                  "bal");
        if (chosen.isEmpty())
            break;
        const std::string name = platform::fromQString(chosen);
        // The file is read into a separate plan first, so `m_work` is not touched until the file
        // has proved usable.
        auto plan = std::make_unique<tdaten2>();
        const std::string unusable = UnusablePlanCause(ReadPlanFileResult(*plan, PathFromSettingsText(name)), *plan);
        if (unusable.empty()) {
            RecountAllHours(*plan);
            // The old contents must be released before the new plan is moved in, as nothing else
            // would free them afterwards.
            FreePlanData(*m_work);
            MovePlanData(*plan, *m_work);
            m_planFile = name;
        } else {
            FreePlanData(*plan);
            ShowWarning(PlanNotOpenedText(name, unusable));
            FreePlanData(*m_work);
            // After an unusable file the work plan is filled again from the open plan. If that
            // fails too, the name is emptied, which disables "Weiter" below.
            if (!CopyPlanData(m_open, *m_work)) {
                FreePlanData(*m_work);
                m_planFile.clear();
            }
        }
        plandateiedit->setText(ldImportQ(m_planFile));
        weiterbtn->setEnabled(!m_planFile.empty());
        break;
    }
    case 3: {
        const QString chosen = ChooseExchangeFile(this, "WinLdExportOeffnen", "\xD6" "ffnen der Exportdatei", kExportFilter,
                                                  ExchangeFileExists(m_files.plan) ? m_files.plan : "*.txt", false, nullptr);
        if (!chosen.isEmpty())
            m_files.plan = platform::fromQString(chosen);
        exportedit->setText(ldImportQ(m_files.plan));
        // Runs after a cancelled dialog as well, so the file still named in `m_files.plan` is read
        // again and decides about "Weiter".
        showPlanStatus(false);
        break;
    }
    case 4: {
        std::string* names[] = {&m_files.teachers, &m_files.subjects, &m_files.classes};
        // A reference into `m_files`, so the assignment below changes the stored name itself. The
        // clamp keeps the index inside the three entries.
        std::string& name = *names[std::clamp(which, 0, 2)];
        const QString chosen = ChooseExchangeFile(this, "WinLdExportOeffnen", "\xD6" "ffnen der Exportdatei", kExportFilter,
                                                  ExchangeFileExists(name) ? name : "*.txt", false, nullptr);
        if (!chosen.isEmpty())
            name = platform::fromQString(chosen);
        ShowStep();
        break;
    }
    case 5: {
        const std::string start =
            ExchangeFileExists(m_files.names) ? m_files.names : SettingsTextFromPath(platform::programFolder() / "*.ini");
        const QString chosen =
            ChooseExchangeFile(this, "WinLdVergleichOeffnen", "\xD6" "ffnen einer Vergleichsdatei", kIniFilter, start, false, nullptr);
        if (!chosen.isEmpty()) {
            m_files.names = platform::fromQString(chosen);
            ShowStep();
        }
        break;
    }
    default:
        break;
    }
}

// Called from `done` and again from the destructor, which covers a window destroyed without being
// closed. Both calls pass the same `m_settingsSaved`. `StoredPane::First` goes with the
// constructor, which reads one width, "Split1", and gives the rest to the right pane.
void Tbayldat::saveSettings()
{
    const QList<int> sizes = m_split->sizes();
    SaveExchangeWindowSettings(programState().MainIniFile, *this, kLdImportSection, {sizes.begin(), sizes.end()}, StoredPane::First,
                               m_settingsSaved);
}

void Tbayldat::done(int result)
{
    // Comes before the base class call because `QDialog::done` hides the window, and the placement
    // and pane widths should be taken while it is still shown.
    saveSettings();
    platform::FormWindow<QDialog>::done(result);
}

} // namespace korva::exchange
