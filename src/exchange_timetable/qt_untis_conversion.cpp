/*
 * Builds and runs the modal window that turns a UNTIS file into a plan. Reading fills m_target, a
 * plan private to the window, and shows the protocol in ListBox1; only after a complete read can
 * Button2Click copy that target over the open plan, set m_adopted and close. The export page works
 * the other way: it builds GPN lines from the open plan into ListBox2. The print and save handlers
 * take their text from the lists, so they give out what is on the screen. ShowUntisConversion ties
 * this together and reports m_adopted to its caller.
 */
#include "exchange_timetable/qt_untis_conversion.h"

#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/qt_file_choice.h"
#include "exchange_admin/qt_xml_loader.h"
#include "exchange_timetable/gpn_writer.h"
#include "exchange_timetable/untis_xml_export.h"
#include "exchange_timetable/untis_conversion_logic.h"
#include "exchange_timetable/untis_import.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/view_services.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korva::exchange {

namespace {

QString untisQ(const std::string& s) { return platform::toQString(s); }

// Numbers the buttons from 0 in the order of the items, so the group's checkedId() is the index of
// the choice, and -1 while nothing is checked. The group comes back through the reference because
// the caller needs it for that query; it belongs to the box and goes with it. The caller still has
// to put the box into a layout.
QGroupBox* radioGroup(QWidget* parent, const char* caption, const std::vector<const char*>& items, QButtonGroup*& group)
{
    auto* box = new QGroupBox(untisQ(caption), parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    int id = 0;
    for (const char* item : items) {
        auto* b = new QRadioButton(untisQ(item), box);
        group->addButton(b, id++);
        layout->addWidget(b);
    }
    return box;
}

} // namespace

// Keeps a reference to the open plan, which therefore has to outlive the window. Files are read
// into the fresh m_target instead, so cancelling after a read leaves the open plan alone.
TgpUntisform::TgpUntisform(tdaten2& openPlan, QWidget* owner)
    : platform::FormWindow<QDialog>(owner), m_open(openPlan), m_target(std::make_unique<tdaten2>())
{
    setObjectName(kUntisConversionWindowName);
    setWindowTitle(untisQ("Umwandeln einer UNTIS-Datei"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);

    auto* page1 = new QWidget(PageControl1);
    auto* p1 = new QHBoxLayout(page1);
    auto* left = new QVBoxLayout;
    p1->addLayout(left, 1);
    // The literals are split after \xFC because a hex escape takes in every hex digit that
    // follows: without the split, the "be" of "bernehmen" would become part of the number.
    Aufbox = radioGroup(page1, "Aufsichten aus bisherigem Plan (nur gpn-Format)",
                        {"nicht \xFC" "bernehmen", "ohne Lehrkraft \xFC" "bernehmen", "mit Lehrkraft \xFC" "bernehmen"}, AufGroup);
    // A default is checked here, so Button1Click can pass checkedId() on as 0, 1 or 2. The format
    // group further down gets no default; Button1Click has to deal with the -1 of an open choice.
    AufGroup->button(0)->setChecked(true);
    left->addWidget(Aufbox);
    auto* label = new QLabel(untisQ("In UNTIS werden Klassengruppen verwendet. Diese k\xF6nnen u.U. in Klassenteilungen "
                                    "umgewandelt werden."), page1);
    label->setWordWrap(true);
    left->addWidget(label);
    CheckBox1 = new QCheckBox(untisQ("Klassengruppen  umwandeln? (nur gpn-Format)"), page1);
    left->addWidget(CheckBox1);
    utf8cb = new QCheckBox(untisQ("UNTIS-Daten UTF8-codiert"), page1);
    left->addWidget(utf8cb);
    pseudoCb = new QCheckBox(untisQ("Bei Klassenkollisionen Pseudoeinheiten erzeugen"), page1);
    left->addWidget(pseudoCb);
    RadioGroup1 = radioGroup(page1, "Welches Dateiformat wird ausgewertet?", {"gpn-Datei", "XML-Export", "XML u. CSV Exporte"},
                             FormatGroup);
    left->addWidget(RadioGroup1);
    Button1 = new QPushButton(untisQ("Untis-Datei(en) einlesen u. auswerten"), page1);
    Button2 = new QPushButton(untisQ("Als KORVA-Stundenplan \xFC" "bernehmen"), page1);
    // Stays off until Button1Click has a complete plan in m_target; adopting before that would
    // replace the open plan with an empty one.
    Button2->setEnabled(false);
    Button4 = new QPushButton(untisQ("Abbrechen ohne \xDC" "bernahme"), page1);
    left->addWidget(Button1);
    left->addWidget(Button2);
    left->addWidget(Button4);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    p1->addLayout(right, 2);
    ListBox1 = new QListWidget(page1);
    right->addWidget(ListBox1, 1);
    auto* buttons = new QHBoxLayout;
    Button3 = new QPushButton(untisQ("Protokoll drucken"), page1);
    Button5 = new QPushButton(untisQ("Protokoll in Textdatei speichern"), page1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button5);
    right->addLayout(buttons);
    PageControl1->addTab(page1, untisQ("UNTIS-Daten einlesen"));

    // The export page: its tab is not shown (the hidden test command of the other program's
    // exchange).
    auto* page2 = new QWidget(PageControl1);
    auto* p2 = new QVBoxLayout(page2);
    ListBox2 = new QListWidget(page2);
    p2->addWidget(ListBox2);
    Button6 = new QPushButton(untisQ("KORVA2   ->  UNTIS"), page2);
    Button7 = new QPushButton(untisQ("Als Textdatei speichern"), page2);
    Button8 = new QPushButton(untisQ("Schlie\xDF" "en"), page2);
    p2->addWidget(Button6);
    p2->addWidget(Button7);
    p2->addWidget(Button8);
    PageControl1->addTab(page2, untisQ("Test"));
    // The tab is addressed by its index, so the export page must stay the second one added, here
    // and in showExportPage. Hiding the tab keeps its widgets, whose buttons are connected below
    // like the others.
    PageControl1->setTabVisible(1, false);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { reject(); });
    connect(pseudoCb, &QCheckBox::toggled, this, [this](bool on) { m_pseudo = on; });
    // Comes before the placement, so that the default size cannot overwrite what
    // RestoreFormPlacement sets.
    resize(820, 560);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kUntisConversionSection);
    else
        platform::centreBelowStrip(*this);
}

void TgpUntisform::showExportPage()
{
    PageControl1->setTabVisible(1, true);
    PageControl1->setCurrentIndex(1);
}

// QDialog sends accept, reject and the closing of the window through done, so saving the placement
// here covers each way out. It happens before the base call, while the window still stands where
// the user left it.
void TgpUntisform::done(int result)
{
    if (programState().MainIniFile)
        SaveFormPlacement(*programState().MainIniFile, *this, kUntisConversionSection);
    platform::FormWindow<QDialog>::done(result);
}

// Defined here and not in the header because the unique_ptr needs the complete tdaten2 to delete
// it, and the header only declares that type.
TgpUntisform::~TgpUntisform() = default;

// Reads the chosen file into m_target and rebuilds the protocol list. A cancelled file choice
// returns early once something has been read; before the first read it falls through and rebuilds
// the list from an empty protocol.
void TgpUntisform::Button1Click()
{
    m_pseudo = pseudoCb->isChecked();
    const UntisFileChoice choice = UntisFileChoiceOf(FormatGroup->checkedId());
    if (choice.format == 0) {
        ShowWarning("Es wurde kein Dateiformat ausgew\xE4hlt");
        return;
    }
    std::vector<std::string> protocol;
    const QString file = ChooseExchangeFile(this, "UntisOeffnen", "UNTIS-Datei", {untisQ(choice.filter)}, {}, false,
                                            choice.suffix.c_str());
    // No file chosen: what an earlier read brought stays as it was.
    if (file.isEmpty() && m_read)
        return;
    std::vector<std::string> counts;
    if (!file.isEmpty()) {
        // The file read now replaces whatever was read before, also when it cannot be taken over.
        m_read = true;
        // Switched off before the run because run writes into m_target: if it fails, what an
        // earlier read left there is no longer a plan to adopt.
        Button2->setEnabled(false);
        UntisImport im;
        im.pseudoUnits = m_pseudo;
        im.supervisionChoice = AufGroup->checkedId();
        im.sourcePlan = &m_open;
        im.xmlLoader = LoadXmlDocument;
        std::string box;
        const std::string name = platform::fromQString(file);
        const bool ok = im.run(*m_target, name, &protocol, choice.format, utf8cb->isChecked(), CheckBox1->isChecked(), &box);
        // A run can succeed and still be incomplete. The reason then goes into the protocol and
        // replaces the text that run put into the box, and the button for adopting stays off,
        // although the counts are still listed.
        if (ok && !im.incomplete().empty()) {
            protocol.push_back("!!! FEHLER !!!   " + im.incomplete());
            box = im.incomplete();
        }
        if (!box.empty())
            ShowWarning(box);
        Button2->setEnabled(ok && im.incomplete().empty());
        if (ok)
            counts = UntisReadCounts(*m_target, name);
    }
    ListBox1->clear();
    for (const std::string& line : UntisProtocolView(protocol))
        ListBox1->addItem(untisQ(line));
    // The counts are added after the filtered protocol and do not pass through UntisProtocolView
    // themselves.
    for (const std::string& line : counts)
        ListBox1->addItem(untisQ(line));
}

// Replaces the open plan by m_target. When that fails the window stays open with m_adopted still
// false and the button still on, so the user can free memory and try again. On success m_adopted
// is set before accept ends the modal loop, after which ShowUntisConversion reads it.
void TgpUntisform::Button2Click()
{
    platform::dialogs().message({UntisAdoptAdvice(), {}, platform::MessageIcon::Information});
    if (!AdoptUntisPlan(m_open, *m_target)) {
        ShowWarning("Der umgewandelte Plan konnte nicht \xFC" "bernommen werden: zu wenig Arbeitsspeicher. "
                    "Der bisherige Plan bleibt unver\xE4ndert.");
        return;
    }
    m_adopted = true;
    accept();
}

void TgpUntisform::Button3Click()
{
    std::vector<std::string> lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines.push_back(platform::fromQString(ListBox1->item(i)->text()));
    // The print service is an optional hook; while none is set, the click does nothing.
    if (viewServices().printProtocol)
        viewServices().printProtocol(lines);
}

void TgpUntisform::Button4Click()
{
    reject();
}

// Saves the lines as the list shows them, the filtered protocol with the counts, and not the raw
// protocol of the run. An empty file name means that the choice was cancelled.
void TgpUntisform::Button5Click()
{
    const std::string start = SettingsTextFromPath(platform::programFolder() / "UntisProtokoll.TXT");
    const QString file = ChooseExchangeFile(this, "UntisProtokollSpeichern", "Protokoll speichern", {untisQ("Text (*.TXT)")},
                                            start, true, "TXT");
    if (file.isEmpty())
        return;
    std::vector<std::string> lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines.push_back(platform::fromQString(ListBox1->item(i)->text()));
    const platform::FileResult written =
        platform::writeFileAtomically(PathFromSettingsText(platform::fromQString(file)), UntisLinesFileText(lines));
    if (!written.ok)
        ShowWarning("Die Datei " + platform::fromQString(file) + " konnte nicht gespeichert werden:\r" + written.error);
}

// Builds the GPN text in one list of lines: the preamble comes first, then PutGpnTimeGrid and
// UntisGpnWrite work on that same list, so their order matters. Nothing is saved here; the result
// waits in ListBox2 for Button7Click.
void TgpUntisform::Button6Click()
{
    // The preamble comes from the program's folder, never from whatever folder is current.
    const std::filesystem::path preamble = platform::programFolder() / "vorspann7.gpn";
    std::string error;
    // 16u << 20 is 16 MiB, the size limit handed to the reader.
    const auto bytes = platform::readWholeFile(preamble, 16u << 20, &error);
    if (!bytes) {
        ShowWarning("Die Datei " + SettingsTextFromPath(preamble) + " kann nicht ge\xF6" "ffnet werden: " + error);
        return;
    }
    std::vector<std::string> lines = DecodeLines(*bytes, TextEncoding::Windows1252);
    PutGpnTimeGrid(m_open, lines);
    UntisGpnWrite(m_open, lines);
    // What the file cannot carry is said before the user saves it.
    if (const std::vector<std::string> losses = UntisExportLosses(m_open, UntisExportForm::Gpn); !losses.empty()) {
        std::string text = "Nicht alles l\xE4sst sich in die GPN-Datei \xFC" "bertragen:";
        for (const std::string& l : losses)
            text += "\r" + l;
        platform::dialogs().message({text, {}, platform::MessageIcon::Information});
    }
    ListBox2->clear();
    for (const std::string& line : lines)
        ListBox2->addItem(untisQ(line));
}

// Writes the lines Button6Click left in ListBox2 and does not build them again from the plan.
void TgpUntisform::Button7Click()
{
    const std::string start = SettingsTextFromPath(platform::programFolder() / "Untis_aus_korva.gpn");
    const QString file = ChooseExchangeFile(this, "UntisGpnSpeichern", "GPN-Datei speichern", {untisQ("Untis (*.GPN)")}, start,
                                            true, "GPN");
    if (file.isEmpty())
        return;
    std::vector<std::string> lines;
    for (int i = 0; i < ListBox2->count(); ++i)
        lines.push_back(platform::fromQString(ListBox2->item(i)->text()));
    const platform::FileResult written =
        platform::writeFileAtomically(PathFromSettingsText(platform::fromQString(file)), UntisLinesFileText(lines));
    if (!written.ok)
        ShowWarning("Die Datei " + platform::fromQString(file) + " konnte nicht gespeichert werden:\r" + written.error);
}

// The result comes from m_adopted, not from the dialog's result code. The form lives on this stack
// frame and is captured by reference, so the dialog service must run the lambda before modal
// returns.
bool ShowUntisConversion(tdaten2& openPlan, QWidget* owner, bool exportPage)
{
    TgpUntisform form(openPlan, owner);
    if (exportPage)
        form.showExportPage();
    platform::dialogs().modal({kUntisConversionWindowName, &form, [&form] { return form.exec(); }});
    return form.adopted();
}

} // namespace korva::exchange
