// Every kind of file the programs write holds personal data (names of pupils and teachers,
// absences, hours): none of them may be readable by other users, whatever the umask says.

#include "substui/dremola2_session.h"
#include "substui/m01_export.h"
#include "substui/teacher_statistics_export.h"

#include "session_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "planfile/plan_loading.h"
#include "platform/grid_snapshot.h"
#include "platform/qt_image_file.h"
#include "platform/xlsx_workbook.h"
#include "printing/page_metrics.h"
#include "printing/qt_print_canvas.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/stat.h>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// Shows whether a file was written between two looks at it: a replaced file usually has another
// inode, and one rewritten in place gets a new modification time. A mere change of permissions
// alters neither, so it does not count as writing.
struct FileStamp {
    ino_t inode = 0;
    struct timespec changed {};
    bool operator==(const FileStamp& o) const
    {
        return inode == o.inode && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// Keys the stamps by full path so that two snapshots can be compared. Directories, and files that
// stat cannot reach, are left out.
std::map<fs::path, FileStamp> stampsOf(const fs::path& folder)
{
    std::map<fs::path, FileStamp> stamps;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (entry.is_regular_file() && ::stat(entry.path().c_str(), &st) == 0)
            stamps[entry.path()] = {st.st_ino, st.st_mtim};
    }
    return stamps;
}

// The umask belongs to the whole process, so the destructor has to put the old one back, or later
// tests in the same program would run with this one.
class UmaskForTest {
public:
    explicit UmaskForTest(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskForTest() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

TEST(PersonalFileModes, NoKindOfFileWrittenIsOpenToOtherUsers)
{
    // With 022 a file created with mode 0666 comes out as 0644, so a writer that leaves the matter
    // to the umask fails here. Declared first, it is undone last, after the session is gone.
    const UmaskForTest umask(022);
    testing_support::TempDir folder;
    CopyExampleData(folder.path());
    // The example's copies are open to everyone: a file written over one must close it too.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
        if (entry.is_regular_file())
            fs::permissions(entry.path(), fs::perms(0666));
    LockTime clock{46000, 30000};
    testing_support::ScriptedDialogs dialogs;
    auto session = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock));
    session->Start();
    ASSERT_NE(session->openDay(), nullptr);
    const fs::path data = folder / "daten";

    // A failed ASSERT inside write leaves only that lambda; the loop below still checks the files
    // and goes on to the next case.
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    // The cases share one folder and one session and run in this order. The settings case destroys
    // the session, so a case that uses it has to stand before that one.
    const Case cases[] = {
        {"day file, statistics with its copy, timetable list, M01 export (saving all)",
         [&] {
             session->openDay()->Freitext = std::vector<std::string>{"Neu"};
             session->openDay()->Geaendert = 1;
             session->settingsFile().WriteBool("M01", "autosave", true);
             ASSERT_TRUE(session->SaveAll());
         }},
        {"teacher statistics (Lstat)",
         [&] {
             const TeacherStatisticsExportResult r = ExportTeacherStatistics(
                 session->context(), session->statisticsFile(), Date(2026, 12, 14), Date(2026, 12, 14));
             ASSERT_EQ(r.written, 1u) << TeacherStatisticsSkippedText(r);
         }},
        {"plan file",
         [&] {
             const tdaten2* plan = session->openDay()->Plan;
             ASSERT_TRUE(SavePlanFile(*plan, folder / "Kopie.BAL"));
         }},
        {"PDF export",
         [&] {
             QtPdfOutput pdf(folder / "plan.pdf", PageMetricsRecord{}, 72);
             ASSERT_TRUE(pdf.isOpen()) << pdf.error();
             ASSERT_TRUE(pdf.finish()) << pdf.error();
         }},
        {"PNG export of two sheets",
         [&] {
             QtPngOutput png(folder / "plan.png", PageMetricsRecord{}, 20);
             ASSERT_TRUE(png.canvas().NewPage());
             ASSERT_TRUE(png.finish()) << png.error();
         }},
        {"picture of the window",
         [&] {
             QImage image(20, 10, QImage::Format_RGB32);
             image.fill(Qt::white);
             ASSERT_TRUE(platform::writePngFile(image, folder / "bild.png"));
         }},
        {"workbook",
         [&] {
             platform::GridSnapshot grid;
             grid.columns = 1;
             grid.rows = 1;
             grid.columnWidths = {50};
             grid.rowHeights = {20};
             grid.cells = {{"Mey"}};
             ASSERT_TRUE(platform::WriteGridWorkbook(grid, "Liste", folder / "liste.xlsx"));
         }},
        {"settings file and its session's quit",
         [&] {
             session->setPage(MainPage::Substitutions);
             session->Shutdown();
             session.reset();
         }},
        {"copy of a damaged settings file",
         [&] {
             // The length is given because the text holds a zero byte, at which a plain C string
             // would end: 5 bytes for the section line, 2 for x=, the zero and 2 for the line end
             // make 10.
             testing_support::writeFile(folder / "alt.ini", std::string("[A]\r\nx=\0\r\n", 10));
             // The damaged file is itself new since the snapshot, so it is checked along with its
             // copy and must have lost this right to be read after Save.
             fs::permissions(folder / "alt.ini", fs::perms(0644));
             tnewinifile ini(folder / "alt.ini");
             ini.WriteString("A", "y", "1");
             ASSERT_TRUE(ini.Save());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = stampsOf(folder.path());
        c.write();
        std::size_t written = 0;
        for (const auto& [file, stamp] : stampsOf(folder.path())) {
            const auto old = before.find(file);
            // Untouched files are passed over; example copies still at 0666 would fail otherwise.
            if (old != before.end() && old->second == stamp)
                continue;
            ++written;
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            // Only the last three bits, the rights of others, are tested: 0640 gives 0 and passes,
            // 0644 gives 4 and fails. The group's rights are not looked at.
            EXPECT_EQ(st.st_mode & 0007, 0u) << file << " is open to other users";
        }
        EXPECT_GT(written, 0u) << "nothing was written";
    }
    // One written file satisfies the count above, so some files of particular cases are asked for
    // by name.
    EXPECT_TRUE(fs::exists(data / "mehr.vt"));
    EXPECT_TRUE(fs::exists(folder / "M01.txt"));
    EXPECT_TRUE(fs::exists(folder / "plan-2.png"));
    EXPECT_TRUE(fs::exists(folder / "alt.ini.defekt"));
}
