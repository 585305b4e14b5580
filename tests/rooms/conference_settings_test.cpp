/*
 * Checks that conference settings survive a trip through their text file and that odd or missing
 * files are handled. The fixture fills a small plan and binds an engine to it. One test saves that
 * engine and loads the file into a second engine on the same plan, another loads a series of
 * handwritten files into one engine, and the last covers paths that cannot be read or written. The
 * file names entities by their short names while the engine holds numbers, so both sides need the
 * same plan.
 */
#include "rooms/conference_settings.h"

#include "rooms/conference_engine.h"

#include "support/temp_dir.h"

#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace korva;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Classes 5a, 5b, 6a; teachers MUE, SCH, BER; subjects M, D.
class ConferenceSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program state is global, so it is reset before and after each test to keep one test
        // from seeing another's leftovers.
        ResetProgramState();
        // The order of adding gives the numbers the tests use: 5a, 5b, 6a are 1 to 3, and likewise
        // MUE, SCH, BER and M, D.
        for (const char* k : {"5a", "5b", "6a"})
            ASSERT_TRUE(AddClass(p, k));
        for (const char* t : {"MUE", "SCH", "BER"})
            ASSERT_TRUE(AddTeacher(p, t));
        for (const char* s : {"M", "D"})
            ASSERT_TRUE(AddSubject(p, s));
        engine = std::make_unique<TKonferenz>(p);
    }
    void TearDown() override { ResetProgramState(); }

    // Members are initialised in this order and destroyed in reverse: p needs plan to exist, and
    // the engine goes before the plan it was built on.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    std::unique_ptr<TKonferenz> engine;
    TempDir dir;
};

} // namespace

TEST_F(ConferenceSettings, SavedFileReadsBackTheSame)
{
    TKonferenz& e = *engine;
    // 5a and 6a are two of three classes, more than half, so the file stores this set as an
    // exception list.
    AssignNodeSetMember(1, e.KlassenWahl, true);
    AssignNodeSetMember(3, e.KlassenWahl, true);
    AssignNodeSetMember(2, e.FaecherWahl, true);
    AssignNodeSetMember(3, e.OhneLehrer, true);
    e.Parallel = 5;
    e.Vorsitzende[1] = 2; // SCH
    e.Vorsitzende[3] = 1; // MUE; column 2 has no chairperson
    e.VorsitzSpalten = 3;
    e.SetKind(EntityKind::Classes);
    // With classes as the kind, group 3 is class 6a. Its chairperson column 3 makes it appear in
    // the file as Gruppen3=6a|.
    e.Gruppen[3].Festvorsitz = 3;
    const auto file = dir / "konf.txt";
    ASSERT_TRUE(SaveConferenceSettingsFile(e, file));

    const std::string text = readFile(file);
    // The empty column 2 writes no key, and MUE keeps key number 3, so the file itself has a gap.
    EXPECT_EQ(text.find("Kuerzel2"), std::string::npos) << text;
    // Klassen= is checked without a value because its set is stored inverted, while D is one of
    // two subjects and is listed directly.
    for (const char* line : {"[Basisdaten]", "Typ=1", "Klassen=", "Faecher=D|", "Lehrer=BER|", "[Vorsitz]",
                             "Zahl=5", "Kuerzel1=SCH", "Kuerzel3=MUE", "Gruppen3=6a|"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    auto owner = std::make_unique<TKonferenz>(p);
    TKonferenz& back = *owner;
    std::string error;
    ASSERT_TRUE(LoadConferenceSettingsFile(file, back, error)) << error;
    EXPECT_EQ(back.Art, EntityKind::Classes);
    // Within the plan's entities: a set of more than half is stored as "all except".
    const auto sameWithin = [](const TKnotenMenge& a, const TKnotenMenge& b, std::size_t count) {
        for (std::size_t n = 1; n <= count; ++n)
            if (IsNodeSetMember(n, a) != IsNodeSetMember(n, b))
                return false;
        return true;
    };
    EXPECT_TRUE(sameWithin(back.KlassenWahl, e.KlassenWahl, 3));
    EXPECT_TRUE(sameWithin(back.FaecherWahl, e.FaecherWahl, 2));
    EXPECT_TRUE(sameWithin(back.OhneLehrer, e.OhneLehrer, 3));
    EXPECT_EQ(back.Parallel, 5);
    // Keys 1 and 3 become columns 1 and 2, so MUE moves to column 2 and the fixed column of 6a has
    // to change from 3 to 2 with it.
    EXPECT_EQ(back.VorsitzSpalten, 2) << "the columns close up";
    EXPECT_EQ(back.Vorsitzende[1], 2);
    EXPECT_EQ(back.Vorsitzende[2], 1);
    EXPECT_EQ(back.Gruppen[3].Festvorsitz, 2) << "the fixed conferences follow their chairperson";
    EXPECT_TRUE(IsNodeSetMember(1, back.VorsitzMenge));
}

TEST_F(ConferenceSettings, ReadingOddFiles)
{
    struct Case {
        const char* what;
        const char* file;
        TKLRArt kind;
        std::uint16_t parallel;
        std::uint16_t columns;
        std::uint16_t secondChair;
        std::uint16_t fixedOf5b; // chairperson column of class 5b
    };
    // Zahl is held within 1 to 60 and falls back to 4 when absent or unreadable. In the fourth
    // case key 2 is dropped, so BER from key 3 lands in column 2 and 5b gets column 2; 5a stays at
    // 0, the unknown nix is ignored, and Zahl=1 comes back as 2, the number of columns loaded.
    const Case cases[] = {
        {"empty file: the defaults", "", EntityKind::Classes, 4, 0, 0, 0},
        {"unknown kind and a parallel count too large", "[Basisdaten]\r\nTyp=7\r\n[Vorsitz]\r\nZahl=99\r\n",
         EntityKind::Classes, 60, 0, 0, 0},
        {"year levels, parallel count too small", "[Basisdaten]\r\nTyp=150\r\n[Vorsitz]\r\nZahl=0\r\n",
         EntityKind::Numbers, 1, 0, 0, 0},
        {"a chairperson that names no teacher is skipped with the conferences of its key",
         "[Vorsitz]\r\nZahl=1\r\nKuerzel1=MUE\r\nKuerzel2=XYZ\r\nGruppen2=5a\r\nKuerzel3=BER\r\nGruppen3=5b|nix\r\n",
         EntityKind::Classes, 2, 2, 3, 2},
        {"not a number", "[Vorsitz]\r\nZahl=vier\r\n", EntityKind::Classes, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir / "in.txt";
        writeFile(file, c.file);
        TKonferenz& e = *engine;
        // The engine is reused for all cases, so loading must clear old values: where the file
        // says nothing about 5b, this 7 has to become 0.
        e.Gruppen[2].Festvorsitz = 7; // from an earlier file
        std::string error;
        ASSERT_TRUE(LoadConferenceSettingsFile(file, e, error)) << error;
        EXPECT_EQ(e.Art, c.kind);
        EXPECT_EQ(e.Parallel, c.parallel);
        EXPECT_EQ(e.VorsitzSpalten, c.columns);
        EXPECT_EQ(e.Vorsitzende[2], c.secondChair);
        EXPECT_EQ(e.Gruppen[2].Festvorsitz, c.fixedOf5b);
        EXPECT_EQ(e.Gruppen[1].Festvorsitz, 0);
    }
}

TEST_F(ConferenceSettings, FailuresAreReported)
{
    std::string error;
    EXPECT_FALSE(LoadConferenceSettingsFile(dir / "fehlt.txt", *engine, error));
    EXPECT_FALSE(error.empty());

    // The parent folder does not exist. Saving must report that in the result and must not create
    // the folder on the way.
    const auto result = SaveConferenceSettingsFile(*engine, dir / "kein" / "ordner.txt");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "kein"));
}
