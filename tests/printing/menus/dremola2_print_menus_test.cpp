// Every entry of the substitution planner's default print menu on the example day, with the
// layouts the build puts beside the program (the data folder has none of its own), to the
// printer (a PDF file here), to a PDF file directly and in the preview.
#include "print_menu_output.h"

#include "plandata/ini_file.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "printing/layout_file.h"
#include "printing/print_layout.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "substdata/day_numbers.h"
#include "substui/dremola2_session.h"
#include "substui/qt_substitution_main_window.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPrinter>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace korva;
using namespace print_menu_tests;
namespace fs = std::filesystem;

namespace {

struct DayMenuCase {
    const char* caption;
    const char* file;
    const char* picture;
    std::vector<const char*> texts; // besides the day and the absent teachers
};

void PrintTo(const DayMenuCase& c, std::ostream* os) { *os << c.picture; }

const DayMenuCase kDayMenuCases[] = {
    // By period and by class: every lesson of the day's entries with its class; by period the
    // column names the lesson's classes as the mails do, so Q12's course shows its designation.
    {"Nach Stunden sortiert", "vert_st.ft", "dremola2-nach-stunden",
     {"7d", "6a", "2D4", "8d", "7c", "10b", "10c", "9c", "AG", "Inf1", "Inf2", "entf\xC3\xA4llt"}},
    {"Nach Klassen sortiert", "vert_kl.ft", "dremola2-nach-klassen",
     {"7d", "6a", "Q12", "8d", "7c", "10b", "10c", "9c", "AG", "Inf1", "Inf2", "entf\xC3\xA4llt"}},
    // By teacher, what each teacher has to do: the entries without a substitute yet concern
    // nobody; the cancelled lessons stand with their teacher.
    {"Nach Lehrkr\xE4" "ften sortiert", "vert_le.ft", "dremola2-nach-lehrkraeften", {"Weber", "AG", "entf\xC3\xA4llt"}},
};

class DayPrintMenu : public ::testing::TestWithParam<DayMenuCase> {
protected:
    void SetUp() override
    {
        const fs::path examples = fs::path(testing_support::examplesDir());
        fs::copy(examples / "vertretung", folder.path(), fs::copy_options::recursive);
        fs::copy_file(examples / "Lindenpark.BAL", folder / "Lindenpark.BAL");
        for (const fs::directory_entry& e : fs::directory_iterator(folder / "daten"))
            if (e.path().extension() == ".ft")
                fs::remove(e.path());
        const fs::path programs = fs::path(testing_support::dremola2Program()).parent_path();
        for (const fs::directory_entry& e : fs::directory_iterator(programs))
            if (e.path().extension() == ".ft")
                fs::copy_file(e.path(), folder / e.path().filename());

        SessionEnvironment env;
        env.programFolder = folder.path();
        const std::int32_t monday = *EncodeDayNumber(2026, 12, 14);
        env.today = [monday] { return monday; };
        env.lockClock = [this] { return clock; };
        env.session = 1;
        form = std::make_unique<TDremola2Haupt>(folder.path(), std::move(env));
        form->RunStartStep();
        form->show();
        QApplication::processEvents();
        // As after a landscape plan of the timetable planner: each day layout turns the page back.
        ProgramPrinter().setPageOrientation(QPageLayout::Landscape);
    }
    void TearDown() override
    {
        form->close();
        form.reset();
        ProgramPrinter().setOutputFileName({});
    }
    // Opens the output's submenu as a click would and runs the entry.
    void run(int output, const std::string& caption)
    {
        if (!print_menu_tests::RunDayPrintEntry(form.get(), output, caption))
            ADD_FAILURE() << "no entry " << caption;
    }
    bool layoutIsLandscape(const DayMenuCase& c)
    {
        tdruckformat2 layout;
        EXPECT_TRUE(LoadPrintLayout(*form->session().openDay()->Plan, layout, folder / c.file));
        const tvformatelement2& root = *layout.element(0);
        const bool landscape = root.XPos + root.XSizeMax > root.YPos + root.YSizeMax;
        FreePrintLayout(layout);
        return landscape;
    }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<TDremola2Haupt> form;
    testing_support::ScriptedDialogs dialogs;
};

TEST_P(DayPrintMenu, PrintsTheDayToPdfInTheLayoutsPageWithEverySubstitution)
{
    const DayMenuCase& c = GetParam();
    const fs::path pdf = folder / (std::string(c.picture) + ".pdf");
    dialogs.answerModal(kPdfPrintFileDialogName, [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(pdf.string()));
        return int(QDialog::Accepted);
    });
    dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
    run(2, c.caption); // "Drucker"
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();

    const PdfFacts facts = ReadPdf(pdf);
    ASSERT_GE(facts.pages, 1) << pdf;
    EXPECT_TRUE(SaveFirstPagePicture(pdf, c.picture));
    EXPECT_NEAR(std::max(facts.width, facts.height), 842, 2);
    EXPECT_NEAR(std::min(facts.width, facts.height), 595, 2);
    EXPECT_EQ(facts.width > facts.height, layoutIsLandscape(c)) << facts.width << " x " << facts.height;
    // The day, both absent teachers and every class whose lessons are substituted or cancelled.
    EXPECT_NE(facts.text.find("14.12."), std::string::npos) << facts.text;
    EXPECT_NE(facts.text.find("Abwesende Lehrkr\xC3\xA4""fte:\nBauer\nWeber"), std::string::npos) << facts.text;
    for (const char* text : c.texts)
        EXPECT_NE(facts.text.find(text), std::string::npos) << "\"" << text << "\" missing:\n" << facts.text;

    // "Druckausgabe in Datei" writes the same day as an HTML page, named after the layout and
    // the day, without the printer.
    std::string proposed;
    const fs::path direct = folder / (std::string(c.picture) + "-datei.html");
    dialogs.answerModal("DruckinDateiDialog", [&](void* w) {
        auto& dialog = *static_cast<QFileDialog*>(w);
        proposed = fs::path(dialog.selectedFiles().value(0).toStdString()).filename().string();
        dialog.selectFile(QString::fromStdString(direct.string()));
        return int(QDialog::Accepted);
    });
    run(3, c.caption);
    EXPECT_EQ(proposed, fs::path(c.file).stem().string() + "_261214.html");
    const std::optional<std::string> read = platform::readWholeFile(direct, 1 << 24);
    ASSERT_TRUE(read) << direct;
    const std::string& page = *read;
    EXPECT_EQ(page.rfind("<!DOCTYPE", 0), 0u) << page.substr(0, 200);
    for (const char* text : {"14.12.", "Bauer", "Weber"})
        EXPECT_NE(page.find(text), std::string::npos) << "\"" << text << "\" missing:\n" << page;
    // The page holds umlauts as entities; the texts without them stand as they are.
    for (const char* text : c.texts) {
        if (std::string_view(text).find('\xC3') != std::string_view::npos)
            continue;
        EXPECT_NE(page.find(text), std::string::npos) << "\"" << text << "\" missing:\n" << page;
    }

    // The preview shows it in the same orientation.
    bool previewed = false;
    dialogs.answerModal("Tdvor", [&](void* w) {
        auto& preview = *static_cast<Tdvor*>(w);
        preview.RenderPending();
        previewed = !preview.pageImage().isNull();
        EXPECT_EQ(preview.pageImage().width() > preview.pageImage().height(), facts.width > facts.height);
        EXPECT_TRUE(preview.pageImage().save(
            QString::fromStdString((PictureFolder() / (std::string(c.picture) + "-vorschau.png")).string())));
        return 0;
    });
    run(1, c.caption);
    EXPECT_TRUE(previewed);
}

INSTANTIATE_TEST_SUITE_P(Entries, DayPrintMenu, ::testing::ValuesIn(kDayMenuCases),
                         [](const ::testing::TestParamInfo<DayMenuCase>& info) {
                             std::string name = info.param.picture;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
