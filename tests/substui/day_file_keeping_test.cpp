// What dremola2 keeps of the files behind its days: lines it cannot read, files it cannot
// read at all, and the temporary files a killed save leaves.

#include "substui/dremola2_session.h"

#include "session_fixture.h"

#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substui/day_grids_model.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sys/stat.h>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

ino_t inodeOf(const fs::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The copies kept in the backup folder of one day file.
std::vector<fs::path> keptCopies(const fs::path& data, const std::string& name)
{
    std::vector<fs::path> copies;
    std::error_code ec;
    for (fs::directory_iterator it(data / "mehrsic", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(name + "."))
            copies.push_back(it->path());
    return copies;
}

class DayFileKeeping : public ::testing::Test {
protected:
    DayFileKeeping() { CopyExampleData(folder.path()); }
    std::unique_ptr<Dremola2Session> start(std::int32_t today, std::int32_t session = 4711)
    {
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), today, &clock, session));
        s->Start();
        return s;
    }
    fs::path data() const { return folder / "daten"; }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
};

struct DroppedLinesCase {
    const char* what;
    const char* file;
    std::int32_t date;
    std::string bytes; // the day file's whole text
    std::string told;  // what the messages say of the damage
};

std::vector<DroppedLinesCase> droppedLinesCases(const fs::path& data)
{
    const std::string monday = readBytes(data / "yv0141226.vt");
    const std::string unknownTeacher = "1120|Mo 2|Zzz|7d||||||k|||||\r\n";
    const std::size_t extraWork = monday.find("-Mehrarbeit-");
    // Two entry lines (the third and fourth) replaced by garbage.
    const std::size_t third = monday.find("1120|Mo 1|Bau");
    const std::size_t fifth = monday.find("1120|Mo 5|Bau");
    const std::string garbage = monday.substr(0, third) + "\xA7$%&/()=?\r\n~~~~|||||\x01\r\n" + monday.substr(fifth);
    // Wednesday's file keeping its first five lines, cut at a line end before "-Mehrarbeit-".
    const std::string wednesday = readBytes(data / "yv0161226.vt");
    std::size_t fiveLines = 0;
    for (int i = 0; i < 5; ++i)
        fiveLines = wednesday.find("\r\n", fiveLines) + 2;
    return {
        {"random bytes", "yv0151226.vt", subst_ui_tests::Date(2026, 12, 15),
         std::string("\x8F\x01\xC3(\xFF|\x12\r\n\x9A\x00\x7F~|x\n\xE4\xF6\xFC\xDF", 20), " 3 Zeilen,"},
        {"a line naming an unknown teacher", "yv0141226.vt", subst_ui_tests::Date(2026, 12, 14),
         monday.substr(0, extraWork) + unknownTeacher + monday.substr(extraWork), " 1 Zeile,"},
        {"two entry lines replaced by garbage", "yv0141226.vt", subst_ui_tests::Date(2026, 12, 14), garbage,
         " 2 Zeilen,"},
        {"a file cut inside an entry line", "yv0141226.vt", subst_ui_tests::Date(2026, 12, 14),
         monday.substr(0, fifth + 7), "endete mitten in einer Zeile"},
        {"a file of 0 bytes", "yv0141226.vt", subst_ui_tests::Date(2026, 12, 14), "", "war leer oder abgeschnitten"},
        {"a file cut at a line end", "yv0161226.vt", subst_ui_tests::Date(2026, 12, 16), wednesday.substr(0, fiveLines),
         "war unvollst\xE4ndig: ihr fehlte die Zeile \"-Mehrarbeit-\""},
    };
}

} // namespace

TEST_F(DayFileKeeping, ADamagedDayFileIsNamedWhenItsDayOpensAndOnlyLookedAtIsNotWrittenAgain)
{
    for (const DroppedLinesCase& c : droppedLinesCases(data())) {
        const fs::path file = data() / c.file;
        writeBytes(file, c.bytes);
        const ino_t before = inodeOf(file);
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "Die Tagesdatei " + std::string(c.file) + " ");
        auto s = start(c.date);
        ASSERT_NE(s->openDay(), nullptr) << c.what;
        ASSERT_EQ(s->openDay()->Datum, c.date) << c.what;
        ASSERT_EQ(dialogs.messages().size(), 1u) << c.what << ": not told when the day opened";
        EXPECT_NE(dialogs.messages()[0].text.find(c.told), std::string::npos) << dialogs.messages()[0].text;
        EXPECT_NE(dialogs.messages()[0].text.find("\"mehrsic\""), std::string::npos) << dialogs.messages()[0].text;
        // Each page commit derives the absences again and marks the day changed.
        s->openDay()->Geaendert = 1;
        EXPECT_TRUE(s->SaveAll()) << c.what;
        s->Shutdown();
        EXPECT_EQ(readBytes(file), c.bytes) << c.what;
        EXPECT_EQ(inodeOf(file), before) << c.what << ": the file was replaced";
        EXPECT_TRUE(keptCopies(data(), c.file).empty()) << c.what;
        EXPECT_EQ(dialogs.messages().size(), 1u) << c.what << "\n" << dialogs.transcript();
    }
}

TEST_F(DayFileKeeping, ADayWithDroppedLinesIsCopiedAsideOnceBeforeItsChangeIsWritten)
{
    for (const DroppedLinesCase& c : droppedLinesCases(data())) {
        const fs::path file = data() / c.file;
        writeBytes(file, c.bytes);
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, c.file); // when the day opens
        dialogs.answer(platform::Button::Ok, c.file); // when the copy is kept
        auto s = start(c.date);
        ASSERT_NE(s->openDay(), nullptr) << c.what;
        s->openDay()->Freitext = std::vector<std::string>{"Neu"};
        s->openDay()->Geaendert = 1;
        EXPECT_TRUE(s->SaveAll()) << c.what;
        // A second change is written without a copy and without a word.
        s->openDay()->Freitext = std::vector<std::string>{"Neu", "Noch neuer"};
        s->openDay()->Geaendert = 1;
        EXPECT_TRUE(s->SaveAll()) << c.what;
        s->Shutdown();

        const std::vector<fs::path> copies = keptCopies(data(), c.file);
        ASSERT_EQ(copies.size(), 1u) << c.what;
        EXPECT_EQ(readBytes(copies[0]), c.bytes) << c.what;
        ASSERT_EQ(dialogs.messages().size(), 2u) << c.what << "\n" << dialogs.transcript();
        const std::string& told = dialogs.messages()[1].text;
        EXPECT_NE(told.find(c.file), std::string::npos) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find(copies[0].string()), std::string::npos) << told;
        EXPECT_NE(readBytes(file).find("Noch neuer"), std::string::npos) << c.what;
        fs::remove(copies[0]);
    }
}

TEST_F(DayFileKeeping, AnUnreadableDayFileIsNamedWhenTheDayOpensAndStays)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* cause;
    };
    const Case cases[] = {
        {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }, "Ordner"},
        {"a file over the limit",
         [](const fs::path& f) { writeBytes(f, "-Vertretungen-\r\n" + std::string(kMaxDayFileBytes, 'x')); },
         "zu gro\xDF"},
    };
    for (const Case& c : cases) {
        const fs::path file = data() / "yv0151226.vt";
        fs::remove_all(file);
        c.make(file);
        const std::uintmax_t size = fs::is_directory(file) ? 0 : fs::file_size(file);
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "yv0151226.vt");
        auto s = start(subst_ui_tests::Date(2026, 12, 15));
        ASSERT_NE(s->openDay(), nullptr) << c.what;
        ASSERT_EQ(dialogs.messages().size(), 1u) << c.what << ": not told when the day opened";
        EXPECT_NE(dialogs.messages()[0].text.find("nicht \xFC" "berschrieben"), std::string::npos) << c.what;
        EXPECT_NE(dialogs.messages()[0].text.find(c.cause), std::string::npos) << dialogs.messages()[0].text;
        // Only looked at: the close says nothing more and leaves it as it is.
        s->openDay()->Geaendert = 1;
        s->Shutdown();
        EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
        EXPECT_EQ(fs::is_directory(file), size == 0) << c.what;
        if (size) {
            EXPECT_EQ(fs::file_size(file), size) << c.what;
        }
    }
}

TEST_F(DayFileKeeping, StaleTemporaryFilesOfAKilledSaveGoAtStart)
{
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case {
        fs::path file;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {data() / "mehr.vt.0a1b2c3d.tmp", true, true},
        {data() / "yv0141226.vt.deadbeef.tmp", true, true},
        {data() / "mehrsic" / "mehr141226.vt.01234567.tmp", true, true},
        {folder / "vertret0.ini.89abcdef.tmp", true, true},
        // A save that may still be running, here or at another workstation.
        {data() / "mehr.vt.fedcba98.tmp", false, false},
        // Not the atomic write's names: the user's files.
        {data() / "notizen.tmp", true, false},
        {data() / "mehr.vt.0A1B2C3D.tmp", true, false},
        {data() / "mehr.vt.0a1b2c3.tmp", true, false},
        {data() / "mehr.vt.0a1b2c3d.tmp.bak", true, false},
        {data() / ".0a1b2c3d.tmp", true, false},
    };
    fs::create_directories(data() / "mehrsic");
    for (const Case& c : cases) {
        writeBytes(c.file, "Inhalt");
        if (c.old)
            fs::last_write_time(c.file, old);
    }
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(c.file), !c.removed) << c.file;
    s->Shutdown();
}

TEST_F(DayFileKeeping, AWorkstationWithoutTheLockLeavesTheSharedTemporaryFiles)
{
    auto owner = start(subst_ui_tests::Date(2026, 12, 14));
    const fs::path shared = data() / "mehr.vt.0a1b2c3d.tmp";
    writeBytes(shared, "Inhalt");
    fs::last_write_time(shared, fs::file_time_type::clock::now() - std::chrono::hours(1));
    testing_support::ScriptedDialogs dialogs;
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Ok; }, {});
    auto second = start(subst_ui_tests::Date(2026, 12, 14), 4712);
    EXPECT_NE(second->lock().state(), LockState::Owner);
    EXPECT_TRUE(fs::exists(shared));
    second->Shutdown();
    owner->Shutdown();
}

// The bytes of every day file of the data folder, by name.
std::map<std::string, std::string> dayFiles(const fs::path& data)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(data))
        if (const std::string name = entry.path().filename().string(); name.starts_with("yv") && name.ends_with(".vt"))
            files[name] = readBytes(entry.path());
    return files;
}

TEST_F(DayFileKeeping, DaysOverATimetableReadIncompleteOpenOnlyWhenThePlannerAgrees)
{
    const std::string plan = readBytes(folder / "Lindenpark.BAL");
    ASSERT_GT(plan.size(), 40000u);
    // After the line end that ends a line, counted from the start of the line kind's lines.
    auto afterLine = [&](const std::string& tag, int lines) {
        std::size_t at = plan.find("\r\n\"" + tag);
        for (int i = 0; i < lines && at != std::string::npos; ++i)
            at = plan.find("\r\n", at + 2);
        EXPECT_NE(at, std::string::npos) << tag;
        return at == std::string::npos ? plan.size() : at + 2;
    };
    struct Cut {
        const char* what;
        std::size_t size;
    };
    const Cut cuts[] = {
        {"inside a line", 40000},
        {"at a line end after 388 of the 604 units", afterLine("U1\"", 388)},
        {"at a line end before the last room's line", plan.rfind("\r\n\"PRS\"") + 2},
    };
    struct Case {
        platform::Button answer;
        bool opened;
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        CopyExampleData(folder.path());
        writeBytes(folder / "Lindenpark.BAL", plan.substr(0, cut.size));
        const auto days = dayFiles(data());
        ASSERT_TRUE(days.contains("yv0161226.vt"));
        const std::string statistics = readBytes(data() / "mehr.vt");
        for (const Case c : {Case{platform::Button::No, false}, Case{platform::Button::Yes, true}}) {
            testing_support::ScriptedDialogs dialogs;
            dialogs.answer(c.answer, "Lindenpark.BAL\r\nwurde nicht vollst\xE4ndig gelesen");
            auto s = start(subst_ui_tests::Date(2026, 12, 16));
            ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
            EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Question);
            // Yes may cost the day's entries: Enter alone must not give it.
            EXPECT_EQ(dialogs.messages()[0].defaultButton, platform::Button::No);
            EXPECT_EQ(s->openDay() != nullptr, c.opened);
            if (!c.opened) {
                s->Shutdown();
                EXPECT_EQ(dayFiles(data()), days) << "nothing is written";
                EXPECT_EQ(readBytes(data() / "mehr.vt"), statistics);
            }
        }
    }
}

TEST_F(DayFileKeeping, ATimetableWithAFewLinesEndingInLfAloneOpensWithoutAQuestion)
{
    std::string plan = readBytes(folder / "Lindenpark.BAL");
    std::size_t at = 0;
    for (int line = 1; line <= 1200; ++line) {
        at = plan.find("\r\n", at);
        ASSERT_NE(at, std::string::npos);
        if (line == 172 || line == 1200)
            plan.erase(at, 1);
        else
            at += 2;
    }
    writeBytes(folder / "Lindenpark.BAL", plan);
    testing_support::ScriptedDialogs dialogs;
    auto s = start(subst_ui_tests::Date(2026, 12, 16));
    EXPECT_EQ(dialogs.messages().size(), 0u) << dialogs.transcript();
    EXPECT_NE(s->openDay(), nullptr);
    s->Shutdown();
}

TEST_F(DayFileKeeping, ADayOverATimetableReadShortIsCopiedAsideAndWhatItLosesIsNamedBeforeItsFirstSave)
{
    // Cut at the line end before the lessons of "Web": the lessons of "Bau" are there, his are not.
    const std::string plan = readBytes(folder / "Lindenpark.BAL");
    const std::size_t webLessons = plan.find("\r\n\"PL\",\"Mo 1\",\"Web\"");
    ASSERT_NE(webLessons, std::string::npos);
    writeBytes(folder / "Lindenpark.BAL", plan.substr(0, webLessons + 2));
    const fs::path file = data() / "yv0141226.vt";
    const std::string before = readBytes(file);

    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "wurde nicht vollst\xE4ndig gelesen");
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    ASSERT_NE(s->openDay(), nullptr);
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    // The planner shortens the absence of "Web": his lessons are derived anew from the short plan.
    std::size_t web = 0;
    for (const std::size_t row : AbsenceRows(ctx, day))
        if (AbsenceCellText(ctx, day, row, 'E') == "Web")
            web = row;
    ASSERT_NE(web, 0u);
    CommitAbsenceCell(ctx, day, web, 'S', "1-9", nullptr);
    TakeOverAbsences(ctx, day);
    dialogs.answer(platform::Button::Ok, "Diese Eintr\xE4ge kann der Stundenplan nicht aufnehmen");
    EXPECT_TRUE(s->SaveAll());

    const std::vector<fs::path> copies = keptCopies(data(), "yv0141226.vt");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readBytes(copies[0]), before);
    const std::string told = dialogs.messages().back().text;
    for (const char* lost : {"\r\n  Mo 1 Web 8d\r\n", "\r\n  Mo 3 Web 10b Inf1\r\n", "\r\n  Mo 9 Web AG\r\n"})
        EXPECT_NE(told.find(lost), std::string::npos) << lost << "\n" << told;
    for (const char* held : {"Bau", "abwesend"})
        EXPECT_EQ(told.find(held), std::string::npos) << held << "\n" << told;
    EXPECT_NE(told.find(copies[0].string()), std::string::npos) << told;

    // Later saves replace the file without another copy or word.
    const std::size_t toldBefore = dialogs.messages().size();
    day.Freitext = std::vector<std::string>{"Neu"};
    day.Geaendert = 1;
    EXPECT_TRUE(s->SaveAll());
    EXPECT_EQ(keptCopies(data(), "yv0141226.vt").size(), 1u);
    EXPECT_EQ(dialogs.messages().size(), toldBefore);
    EXPECT_NE(readBytes(file).find("Neu"), std::string::npos);
    s->Shutdown();
}
