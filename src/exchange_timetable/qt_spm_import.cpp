/*
 * Imports a plan from a folder of SPM files through a window with two stages. The first stage
 * settles folder, file, encoding and the treatment of supervisions, and goes on only when no
 * required file is missing. The second reads the data into a separate plan, m_import, and reports
 * progress and problems. The open plan is handed to the import run but replaced only when the user
 * confirms with OK. Every way of closing passes through done, which stores the location and frees
 * the imported data.
 */
#include "exchange_timetable/qt_spm_import.h"

#include "exchange_admin/qt_file_choice.h"
#include "exchange_timetable/spm_import.h"
#include "exchange_timetable/spm_import_logic.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_info_window.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korva::exchange {

namespace {

QString spmQ(const std::string& s) { return platform::toQString(s); }

} // namespace

// Builds both stages and shows only the first. The stored location is read last, because
// checkFolder writes into the memo, the path field and the button created above.
Tspmform::Tspmform(tdaten2& openPlan, QWidget* owner) : platform::FormWindow<QDialog>(owner), m_open(openPlan)
{
    setObjectName(kSpmWindowName);
    setWindowTitle(spmQ("Einlesen von SPM-Daten"));
    auto* layout = new QVBoxLayout(this);
    Infomemo = new QPlainTextEdit(this);
    Infomemo->setReadOnly(true);
    layout->addWidget(Infomemo, 1);

    Datenpanel = new QWidget(this);
    auto* data = new QVBoxLayout(Datenpanel);
    auto* folderRow = new QHBoxLayout;
    Ordneredit = new QLineEdit(Datenpanel);
    Ordneredit->setReadOnly(true);
    Ordnerbt = new QPushButton(spmQ("Ordner \xE4ndern"), Datenpanel);
    folderRow->addWidget(Ordneredit, 1);
    folderRow->addWidget(Ordnerbt);
    data->addLayout(folderRow);
    Aufbox = new QGroupBox(spmQ("Aufsichten aus bisherigem Plan"), Datenpanel);
    auto* aufLayout = new QVBoxLayout(Aufbox);
    AufGroup = new QButtonGroup(Aufbox);
    // The ids 0, 1 and 2 are passed to the import unchanged as supervisionChoice, so the order of
    // the captions carries meaning.
    int id = 0;
    for (const char* item : {"nicht \xFC" "bernehmen", "ohne Lehrkraft \xFC" "bernhemen", "mit Lehrkraft \xFC" "bernehmen"}) {
        auto* b = new QRadioButton(spmQ(item), Aufbox);
        AufGroup->addButton(b, id++);
        aufLayout->addWidget(b);
    }
    AufGroup->button(0)->setChecked(true);
    data->addWidget(Aufbox);
    utf8cb = new QCheckBox(spmQ("SPM-Daten UTF8-codiert"), Datenpanel);
    data->addWidget(utf8cb);
    auto* dataButtons = new QHBoxLayout;
    weiterbt = new QPushButton(spmQ("Weiter >"), Datenpanel);
    weiterbt->setEnabled(false);
    Abbruchbt1 = new QPushButton(spmQ("Abbrechen"), Datenpanel);
    dataButtons->addStretch(1);
    dataButtons->addWidget(weiterbt);
    dataButtons->addWidget(Abbruchbt1);
    data->addLayout(dataButtons);
    layout->addWidget(Datenpanel);

    Endepanel = new QWidget(this);
    auto* end = new QHBoxLayout(Endepanel);
    okbt = new QPushButton(spmQ("OK"), Endepanel);
    okbt->setEnabled(false);
    Abbruchbt = new QPushButton(spmQ("Abbrechen"), Endepanel);
    end->addStretch(1);
    end->addWidget(okbt);
    end->addWidget(Abbruchbt);
    layout->addWidget(Endepanel);
    Endepanel->hide();

    connect(Ordnerbt, &QPushButton::clicked, this, [this] { OrdnerbtClick(); });
    connect(weiterbt, &QPushButton::clicked, this, [this] { weiterbtClick(); });
    connect(okbt, &QPushButton::clicked, this, [this] { okbtClick(); });
    connect(Abbruchbt1, &QPushButton::clicked, this, [this] { reject(); });
    connect(Abbruchbt, &QPushButton::clicked, this, [this] { reject(); });

    SpmLocation location;
    // Without a main settings file the program folder serves as the starting point and the file
    // name keeps its default.
    location.folder = platform::programFolder();
    if (programState().MainIniFile)
        location = ReadSpmLocation(*programState().MainIniFile, platform::programFolder());
    m_folder = location.folder;
    m_file = location.timetableFile;
    checkFolder();
    resize(640, 480);
    platform::centreBelowStrip(*this);
}

Tspmform::~Tspmform() = default;

void Tspmform::showLocation()
{
    Ordneredit->setText(spmQ(SettingsTextFromPath(m_folder / m_file)));
}

// The list of missing files serves both as message and as condition: "Weiter" is enabled only if
// it is empty. The path field is left alone while something is missing.
void Tspmform::checkFolder()
{
    const std::vector<std::string> missing = SpmMissingFileLines(m_folder);
    Infomemo->clear();
    for (const std::string& line : missing)
        Infomemo->appendPlainText(spmQ(line));
    weiterbt->setEnabled(missing.empty());
    if (missing.empty())
        showLocation();
}

// The user picks a file, but its folder counts as well: "data/plan.spm" gives folder "data" and
// file "plan.spm".
void Tspmform::OrdnerbtClick()
{
    const QString file = ChooseExchangeFile(this, "SpmOrdner", "Ordner mit SPM-Daten", {spmQ("SPM-Dateien (*.spm)")},
                                            SettingsTextFromPath(m_folder / m_file), false, "spm");
    if (file.isEmpty())
        return;
    const std::filesystem::path chosen = PathFromSettingsText(platform::fromQString(file));
    m_folder = chosen.parent_path();
    m_file = chosen.filename().string();
    // Needed besides checkFolder, which shows the path only for a complete folder. This way the
    // new choice is visible even if files are missing there.
    showLocation();
    checkFolder();
}

// Runs the import and may call itself once more with the UTF-8 option set. m_import is created on
// the first pass and used again on the second.
void Tspmform::weiterbtClick()
{
    Datenpanel->hide();
    Endepanel->show();
    if (!m_import)
        m_import = std::make_unique<tdaten2>();
    SpmImport im(*m_import);
    im.folder = m_folder;
    im.timetableFile = m_file;
    im.utf8 = utf8cb->isChecked();
    im.openPlan = &m_open;
    im.supervisionChoice = AufGroup->checkedId();
    std::vector<std::string> memo;
    // The callback shows the last line of memo, so a line must have been added before each call.
    // Events are processed to keep the window painted during the run, but user input is held back
    // so that no click can start or close anything halfway.
    im.progress = [this, &memo] {
        Infomemo->appendPlainText(spmQ(memo.back()));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    Infomemo->clear();
    const bool ran = im.run(memo);
    // Names read with the wrong code would come in as "M\xC3\xBC" "ller": the box that reads them right is offered.
    if (im.utf8Suspected() && !utf8cb->isChecked()
        && ConfirmYesNo("Die SPM-Dateien sind UTF-8-codiert, wurden aber ohne die Option \"SPM-Daten UTF8-codiert\" "
                        "gelesen: jeder Umlaut ist zu zwei Zeichen geworden (aus \"\xFC\" wird \"\xC3\xBC\"). Die Option "
                        "setzen und die SPM-Daten neu einlesen?")) {
        // Setting the box first is what ends the repetition, since the question is asked only
        // while it is unchecked. The return keeps the outer pass from going on with its outdated
        // result.
        utf8cb->setChecked(true);
        weiterbtClick();
        return;
    }
    // A refused folder leaves nothing to take over: only the abort button closes the window.
    if (!ran)
        return;
    // Problems are shown for information only and do not prevent the plan from being taken over.
    const std::vector<std::string> problems = im.reportProblems();
    if (!problems.empty())
        ShowInfoWindow(problems, "Probleme beim SPM-Einlesen");
    okbt->setEnabled(true);
}

// If the plan cannot be adopted, the window stays open and m_adopted stays false.
void Tspmform::okbtClick()
{
    if (!m_import || !AdoptSpmPlan(m_open, *m_import)) {
        ShowWarning("Der eingelesene Plan konnte nicht \xFC" "bernommen werden: zu wenig Arbeitsspeicher. "
                    "Der bisherige Plan bleibt unver\xE4ndert.");
        return;
    }
    m_adopted = true;
    accept();
}

// Qt's accept and reject both end here, so the location is remembered after a cancel too. m_closed
// keeps it from being written twice. After OK the adoption has already happened when the imported
// data is freed.
void Tspmform::done(int result)
{
    if (!m_closed && programState().MainIniFile)
        WriteSpmLocation(*programState().MainIniFile, {m_folder, m_file}, platform::programFolder());
    m_closed = true;
    if (m_import)
        FreePlanData(*m_import);
    platform::FormWindow<QDialog>::done(result);
}

// Returns true only if the imported plan replaced the open one; a cancelled import gives false.
bool ShowSpmImport(tdaten2& openPlan, QWidget* owner)
{
    Tspmform form(openPlan, owner);
    platform::dialogs().modal({kSpmWindowName, &form, [&form] { return form.exec(); }});
    return form.adopted();
}

} // namespace korva::exchange
