// Every entry of the planner's default print menu, run as a user runs it on a desktop without an
// installed printer: with the layouts the build puts beside the program, to a PDF file, in the
// preview and into an HTML file. The PDF is read back for its page and its texts; a picture of
// its first page goes to the build folder for a person to look at.
#include "print_menu_output.h"

#include "plandata/coupling_rings.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plannerui/qt_korva_main.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_selection_grid.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "printing/day_data_source.h"
#include "printing/page_metrics.h"
#include "printing/print_menu.h"
#include "printing/print_layout.h"
#include "printing/printing_services.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "printing/selection_types.h"
#include "printing/standard_layouts.h"
#include "substdata/day_numbers.h"
#include "substlayouts/planner_day_data.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using namespace korva;
using namespace print_menu_tests;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Utf8(const std::string& windows1252) { return platform::toQString(windows1252).toStdString(); }

std::string FileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One entry of the default menu: what the user picks and what its printout must show.
struct MenuCase {
    const char* caption;
    const char* picture;
    char letter;         // the selection it asks for, '-' none
    const char* pick;    // the entry picked there
    bool landscape;
    // Plans of many entities: their heading and a text of the first page; none for the plans
    // of one class, teacher or room, whose lessons are checked one by one.
    const char* heading = nullptr;
    const char* shown = nullptr;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.picture; }

const MenuCase kMenuCases[] = {
    {"Klassenpl\xE4ne", "korva2-klassenplaene", 'k', "5a", true},
    {"Lehrerpl\xE4ne", "korva2-lehrerplaene", 'l', "Bau", true},
    {"Raumpl\xE4ne", "korva2-raumplaene", 'r', "Ph1", true},
    {"Oberstufenpl\xE4ne", "korva2-oberstufenplaene", 'u', "11", true, "Jahrgangsstufe 11", "1B1 B Wol Bio1"},
    {"Lehrersammelplan", "korva2-lehrersammelplan", 'l', "Bau", true, "Lehrersammelplan", "Bau"},
    {"Klassensammelplan", "korva2-klassensammelplan", 'k', "5a", true, "Klassensammelplan", "5a"},
    {"Raumsammelplan", "korva2-raumsammelplan", 'r', "Ph1", true, "Raumsammelplan", "Ph1"},
    {"Aufsichten", "korva2-aufsichten", '-', "", true, "Aufsichtsplan", "Schulhof Nord"},
};

class DefaultPrintMenu : public ::testing::TestWithParam<MenuCase> {
protected:
    void SetUp() override
    {
        m_folder = fs::current_path();
        platform::setProgramFolderForTests(dir.path());
        // The layouts as the build ships them beside the program, nothing else.
        for (const fs::directory_entry& e : fs::directory_iterator(fs::path(testing_support::korva2Program()).parent_path()))
            if (e.path().extension() == ".ft")
                fs::copy_file(e.path(), dir / e.path().filename());
        fs::copy_file(fs::path(testing_support::examplesDir()) / "Lindenpark.BAL", dir / "Lindenpark.BAL");
        m_savedMetrics = printingServices().PageMetrics;
        form = std::make_unique<TForm1>((dir / "Lindenpark.BAL").string());
        form->starttimerTimer();
    }
    void TearDown() override
    {
        form.reset();
        ProgramPrinter().setOutputFileName({});
        platform::setProgramFolderForTests({});
        fs::current_path(m_folder);
        printingServices().PageMetrics = m_savedMetrics;
    }
    tdaten2& plan() { return form->plan(); }
    void run(const char* path, const std::string& caption)
    {
        for (QAction* a : form->command(QString::fromUtf8(path))->menu()->actions())
            if (platform::fromQString(a->text()) == caption) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << caption << " in " << path;
    }
    // The selection window picks one entry by its name.
    void answerSelection(const MenuCase& c)
    {
        if (c.letter == '-')
            return;
        // The window lists class grades by the grade itself, the print loop counts them from 1.
        const int wanted = c.letter == 'u' ? std::stoi(c.pick) : FindSelectionEntry(plan(), c.letter, c.pick);
        ASSERT_GE(wanted, 1) << c.pick;
        dialogs.answerModal("TKLR_ein", [wanted](void* w) {
            auto& window = *static_cast<TKLR_ein*>(w);
            window.findChild<QPushButton*>(QStringLiteral("KeineBtn"))->click();
            TAuswahl& grid = *window.FirstGrid();
            for (int p = 1; p <= grid.MemberCount(); ++p)
                if (grid.Member(p) == wanted)
                    window.DragPositions(p, p);
            window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return window.result();
        });
    }
    // The texts the printout of the case must hold, from the plan itself.
    std::vector<std::string> expectedTexts(const MenuCase& c)
    {
        std::vector<std::string> texts;
        for (std::size_t d = 1; d <= plan().TageZahl; ++d)
            texts.push_back(Utf8(plan().Tage[d].Kuerzel.str()));
        if (!plan().PlanTitel1.str().empty())
            texts.push_back(Utf8(plan().PlanTitel1.str()));
        if (c.heading) {
            texts.push_back(Utf8(c.heading));
            texts.push_back(Utf8(c.shown));
            return texts;
        }
        const int entity = FindSelectionEntry(plan(), c.letter, c.pick);
        // Every lesson of the entity with the texts its cell prints.
        auto lessons = [&](auto&& slotUnit, auto&& belongs, auto&& cellText) {
            for (std::size_t s = 1; s <= plan().SlotZahl; ++s) {
                const int lead = slotUnit(static_cast<std::size_t>(s));
                if (lead <= 0)
                    continue;
                ForEachRingUnit(plan(), static_cast<std::size_t>(lead), [&](std::size_t n) {
                    if (belongs(*plan().unit(n)))
                        texts.push_back(Utf8(cellText(n)));
                });
            }
        };
        auto subject = [&](std::size_t n) { return plan().subject(plan().unit(n)->Fach)->Kuerzel.str(); };
        switch (c.letter) {
        case 'k': {
            const tkla2& k = *plan().schoolClass(static_cast<std::size_t>(entity));
            texts.push_back("Klasse " + Utf8(k.Kuerzel.str()));
            lessons([&](std::size_t s) { return k.Plan[s]; },
                    [&](const TEinheit& u) { return u.Klasse == static_cast<std::size_t>(entity); },
                    [&](std::size_t n) {
                        return subject(n) + " " + plan().teacher(plan().unit(n)->Lehrer)->Kuerzel.str();
                    });
            break;
        }
        case 'l': {
            const TLehrer& t = *plan().teacher(static_cast<std::size_t>(entity));
            texts.push_back(Utf8(t.Vorname.str() + " " + t.Name.str()));
            lessons([&](std::size_t s) { return t.Plan[s]; },
                    [&](const TEinheit& u) { return u.Lehrer == static_cast<std::size_t>(entity); },
                    [&](std::size_t n) {
                        return subject(n) + " " + plan().schoolClass(plan().unit(n)->Klasse)->Kuerzel.str();
                    });
            break;
        }
        case 'r':
            texts.push_back("Raum " + Utf8(c.pick));
            // The lessons of every teacher whose room it is at the slot.
            for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
                for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
                    if (plan().teacher(t) && plan().teacher(t)->Plan[s] > 0 &&
                        IsRoomOfTeacherAtSlot(plan(), t, s, static_cast<std::size_t>(entity)))
                        ForEachRingUnit(plan(), static_cast<std::size_t>(plan().teacher(t)->Plan[s]), [&](std::size_t n) {
                            const TEinheit& u = *plan().unit(n);
                            if (u.Lehrer == t)
                                texts.push_back(Utf8(subject(n) + " " + plan().schoolClass(u.Klasse)->Kuerzel.str() + " " +
                                                     plan().teacher(t)->Kuerzel.str()));
                        });
            break;
        default:
            break;
        }
        return texts;
    }

    TempDir dir;
    std::unique_ptr<TForm1> form;
    ScriptedDialogs dialogs;
    fs::path m_folder;
    PageMetricsRecord m_savedMetrics;
};

TEST_P(DefaultPrintMenu, PrintsToPdfPreviewsAndWritesHtmlInTheLayoutsForm)
{
    const MenuCase& c = GetParam();
    // To the printer, which is a PDF file here: the file is asked for.
    const fs::path pdf = dir / (std::string(c.picture) + ".pdf");
    answerSelection(c);
    dialogs.answerModal(kPdfPrintFileDialogName, [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(pdf.string()));
        return int(QDialog::Accepted);
    });
    dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
    run("Datei/Drucken", c.caption);
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();

    const PdfFacts facts = ReadPdf(pdf);
    ASSERT_GE(facts.pages, 1) << pdf;
    EXPECT_TRUE(SaveFirstPagePicture(pdf, c.picture));
    // A4 in the layout's orientation.
    EXPECT_NEAR(std::max(facts.width, facts.height), 842, 2);
    EXPECT_NEAR(std::min(facts.width, facts.height), 595, 2);
    EXPECT_EQ(facts.width > facts.height, c.landscape) << facts.width << " x " << facts.height;
    const std::string& first = facts.pageTexts.front();
    for (const std::string& text : expectedTexts(c))
        EXPECT_NE(first.find(text), std::string::npos) << "\"" << text << "\" missing on page 1:\n" << first;

    // The preview shows the same page in the same orientation.
    answerSelection(c);
    run("Datei/Druckvorschau", c.caption);
    Tdvor* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Tdvor*>(w); p && p->isVisible())
            preview = p;
    ASSERT_NE(preview, nullptr);
    preview->RenderPending();
    ASSERT_FALSE(preview->pageImage().isNull());
    EXPECT_EQ(preview->pageImage().width() > preview->pageImage().height(), c.landscape);
    EXPECT_TRUE(preview->pageImage().save(
        QString::fromStdString((PictureFolder() / (std::string(c.picture) + "-vorschau.png")).string())));
    preview->close();
    QApplication::processEvents();

    // Into an HTML file: every file the page links lies beside it.
    const fs::path html = dir / "html" / (std::string(c.picture) + ".html");
    fs::create_directories(html.parent_path());
    answerSelection(c);
    dialogs.answerModal("DruckinDateiDialog", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(html.string()));
        return int(QDialog::Accepted);
    });
    run("Datei/Schnittstelle Text / Importe/Drucken in Datei", c.caption);
    const std::string page = FileText(html);
    ASSERT_FALSE(page.empty()) << html;
    for (const std::string& linked : LinkedFiles(page))
        EXPECT_TRUE(fs::exists(html.parent_path() / linked)) << linked << " is linked but missing";
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
}

using KorvaHtmlPrint = DefaultPrintMenu;

TEST_F(KorvaHtmlPrint, TheHtmlFileOpensWithTheFrameOfTheSettings)
{
    const HtmlExportStart saved = programState().HtmlStart;
    programState().HtmlStart.DocType = "<!DOCTYPE html PUBLIC \"-//Lindenpark//Plan\">";
    programState().HtmlStart.Head = "<head><title>Lindenpark</title></head>";
    programState().HtmlStart.BodyStart = "<body class=\"plan\">";
    const MenuCase& classes = kMenuCases[0];
    answerSelection(classes);
    const fs::path html = dir / "rahmen.html";
    dialogs.answerModal("DruckinDateiDialog", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(html.string()));
        return int(QDialog::Accepted);
    });
    run("Datei/Schnittstelle Text / Importe/Drucken in Datei", classes.caption);
    programState().HtmlStart = saved;
    // The school's head declares no character set: the page adds the one it is written in.
    EXPECT_EQ(FileText(html).rfind("<!DOCTYPE html PUBLIC \"-//Lindenpark//Plan\">\r\n<html>\r\n"
                                   "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                                   "<title>Lindenpark</title></head>\r\n<body class=\"plan\">\r\n",
                                   0),
              0u)
        << FileText(html).substr(0, 400);
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
}

using KorvaSubstitutionPrint = DefaultPrintMenu;

// With the substitution planner installed beside it, a substitution layout printed from the
// timetable planner shows the day's records; the planner's open plan stays its own.
TEST_F(KorvaSubstitutionPrint, ASubstitutionLayoutPrintsTheDaysRecords)
{
    const fs::path examples = fs::path(testing_support::examplesDir());
    fs::copy(examples / "vertretung", dir.path(), fs::copy_options::recursive | fs::copy_options::skip_existing);
    InstallPlannerDayData(dir.path(), [] { return *EncodeDayNumber(2026, 12, 14); });
    tdaten2* open = programState().AktuellerPlan;
    dialogs.answerModal("dfopendialog", [this](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString((dir / "daten" / "vert_st.ft").string()));
        return int(QDialog::Accepted);
    });
    const fs::path pdf = dir / "korva2-vertretungsplan.pdf";
    dialogs.answerModal(kPdfPrintFileDialogName, [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(pdf.string()));
        return int(QDialog::Accepted);
    });
    dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
    run("Datei/Drucken", kMoreLayoutsCaption);
    SetDayDataOpener({});
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
    EXPECT_EQ(programState().AktuellerPlan, open);
    EXPECT_EQ(CurrentDayDataSource(), nullptr);
    const PdfFacts facts = ReadPdf(pdf);
    ASSERT_GE(facts.pages, 1) << pdf;
    EXPECT_TRUE(SaveFirstPagePicture(pdf, "korva2-vertretungsplan"));
    // Q12's course shows the class designation of its lesson, as in the mails.
    for (const char* text : {"14.12.", "Abwesende Lehrkr\xC3\xA4""fte:\nBauer\nWeber", "7d", "2D4", "entf\xC3\xA4llt"})
        EXPECT_NE(facts.text.find(text), std::string::npos) << "\"" << text << "\" missing:\n" << facts.text;
}

using ShrunkLayoutPrint = DefaultPrintMenu;

// The layout file with one element's widths set as an older editor stored them: the first page
// element, or the first element that holds a text. False when the layout has no such element.
bool ShrinkElement(const fs::path& file, bool textBearing, int width)
{
    std::istringstream in(FileText(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::size_t section = lines.size();
    for (std::size_t i = 0; i < lines.size() && section == lines.size(); ++i) {
        if (lines[i].rfind("[DElem", 0) != 0 || lines[i].rfind("[DElem0]", 0) == 0)
            continue;
        for (std::size_t j = i + 1; j < lines.size() && lines[j].rfind("[", 0) != 0; ++j)
            if (textBearing ? lines[j].rfind("Inhalt=\"", 0) == 0 && lines[j].rfind("Inhalt=\"\"", 0) != 0
                            : lines[j].rfind("Art=1", 0) == 0 && lines[j].size() <= 6)
                section = i;
    }
    if (section == lines.size())
        return false;
    for (std::size_t j = section + 1; j < lines.size() && lines[j].rfind("[", 0) != 0; ++j)
        if (lines[j].rfind("XSizeMin=", 0) == 0 || lines[j].rfind("XSizeMax=", 0) == 0)
            lines[j] = lines[j].substr(0, 9) + std::to_string(width) + "\r";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\n";
    return true;
}

// Every shipped layout with its first page element or its first text at the width -200 (what an
// older editor stored) or 0, printed through "Datei › Drucken" into a PDF: the job ends with no
// more sheets than the unchanged layout gives, and either the sheet shows every text the plan
// holds for the picked class, teacher or room, or the planner is told why not.
TEST_F(ShrunkLayoutPrint, EveryShippedLayoutEndsAndPrintsThePlanOrSaysWhy)
{
    ASSERT_EQ(ShippedLayouts().size(), std::size(kMenuCases));
    // The PDF file and the job are answered only when asked for: a refused layout asks for neither.
    fs::path pdf;
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Ok; },
                      [&](const platform::ModalRequest& request) {
                          if (request.name == kPdfPrintFileDialogName) {
                              static_cast<QFileDialog*>(request.window)->selectFile(QString::fromStdString(pdf.string()));
                              return int(QDialog::Accepted);
                          }
                          EXPECT_EQ(request.name, kPrintJobFormName);
                          return request.run();
                      });
    const auto print = [&](const MenuCase& c, const fs::path& file) {
        pdf = file;
        answerSelection(c);
        run("Datei/Drucken", c.caption);
        return ReadPdf(file);
    };
    for (std::size_t i = 0; i < std::size(kMenuCases); ++i) {
        const MenuCase& c = kMenuCases[i];
        const fs::path file = dir / ShippedLayouts()[i].menuFile;
        const std::string original = FileText(file);
        const std::size_t before = dialogs.messages().size();
        const int unchanged = print(c, dir / (std::string(c.picture) + "-unveraendert.pdf")).pages;
        ASSERT_GE(unchanged, 1) << c.caption;
        ASSERT_EQ(dialogs.messages().size(), before) << dialogs.transcript();
        for (const bool textBearing : {false, true})
            for (const int width : {-200, 0}) {
                SCOPED_TRACE(std::string(c.picture) + (textBearing ? " text" : " page") + " width " + std::to_string(width));
                std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
                if (!ShrinkElement(file, textBearing, width))
                    continue;
                const std::size_t said = dialogs.messages().size();
                const fs::path pdf = dir / (std::string(c.picture) + (textBearing ? "-text" : "-seite") + std::to_string(width) + ".pdf");
                const PdfFacts facts = print(c, pdf);
                EXPECT_LE(facts.pages, unchanged);
                // The older editor's negative width is named when the layout is read.
                std::string words;
                for (std::size_t m = said; m < dialogs.messages().size(); ++m)
                    words += dialogs.messages()[m].text + "\n";
                if (width < 0) {
                    EXPECT_NE(words.find("negativer Gr\xF6\xDF" "e"), std::string::npos) << words;
                }
                // A layout refused before its output begins gives no sheet at all, not an empty one.
                if (words.find("Die Ausgabe wurde nicht begonnen") != std::string::npos) {
                    EXPECT_FALSE(fs::exists(pdf)) << words;
                    continue;
                }
                if (words.find("keinen Platz") != std::string::npos || words.find("zu klein") != std::string::npos)
                    continue;
                ASSERT_GE(facts.pages, 1) << words;
                for (const std::string& text : expectedTexts(c))
                    EXPECT_NE(facts.pageTexts.front().find(text), std::string::npos)
                        << "\"" << text << "\" missing without a word:\n" << facts.pageTexts.front();
            }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, DefaultPrintMenu, ::testing::ValuesIn(kMenuCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                             std::string name = info.param.picture;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
