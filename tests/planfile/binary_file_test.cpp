// Reading binary plan files from disk: file errors ask whether to try again, refusals are
// shown as warnings.

#include "binary_sample_school.h"
#include "binary_test_support.h"

#include "planfile/binary_common.h"
#include "planfile/binary_gen1.h"
#include "support/temp_dir.h"

namespace {

using namespace korva;
namespace enc = binary_plan_encoder;
namespace school = binary_sample_school;
using binary_test_support::BinaryPlanFixture;
using platform::Button;
using testing_support::ScriptedDialogs;

class BinaryPlanFileTest : public BinaryPlanFixture {
protected:
    // Each test gets its own directory, as GoogleTest builds a new fixture object for every test.
    testing_support::TempDir dir;
};

TEST_F(BinaryPlanFileTest, ReadsBothGenerationsFromDisk)
{
    const auto gen1 = dir / "alt.BAL";
    const auto gen2 = dir / "neu.BAL";
    testing_support::writeFile(gen1, enc::Encode(school::Gen1()));
    testing_support::writeFile(gen2, enc::Encode(school::Gen2()));
    {
        // A first-generation file announces its version in a message, so an answer has to be
        // ready, both for the direct call and for the one that detects the generation. The second
        // generation is read without one.
        ScriptedDialogs dialogs;
        dialogs.answer(Button::Ok, "Dateiversion 150");
        EXPECT_TRUE(ReadOldBinaryPlanFile(*plan, gen1.string(), ""));
        EXPECT_EQ(plan->EinheitenZahl, 5);
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answer(Button::Ok, "Dateiversion 150");
        EXPECT_TRUE(ReadBinaryPlanFile(*plan, gen1.string()));
    }
    {
        ScriptedDialogs dialogs;
        EXPECT_TRUE(ReadBinaryPlanFile(*plan, gen2.string()));
        EXPECT_EQ(plan->PlanTitel1, "Schuljahr 2024/25");
    }
}

// Plays the user at the file-error question: mends the file first, then answers Yes.
class MendingDialogs final : public platform::DialogService {
public:
    // The service in use is remembered before this object takes its place, and the destructor puts
    // it back. Such objects must therefore end in the reverse order of their creation.
    MendingDialogs(std::filesystem::path path, std::string whole)
        : m_previous(&platform::dialogs()), m_path(std::move(path)), m_whole(std::move(whole))
    {
        platform::setDialogService(this);
    }
    ~MendingDialogs() override { platform::setDialogService(m_previous); }
    Button message(const platform::Message& message) override
    {
        texts.push_back(message.text);
        // The file has to be whole before Yes is returned, because the retry reads it at once. Yes
        // is the answer to every question, so a file that stayed unreadable would be asked about
        // again and again.
        testing_support::writeFile(m_path, m_whole);
        return Button::Yes;
    }
    int modal(const platform::ModalRequest&) override { return 0; }
    std::vector<std::string> texts;

private:
    platform::DialogService* m_previous;
    std::filesystem::path m_path;
    std::string m_whole;
};

TEST_F(BinaryPlanFileTest, AsksToRetryAFileThatCannotBeReadWhole)
{
    const auto path = dir / "kurz.BAL";
    const std::string whole = enc::Encode(school::Gen2());
    // One record is missing at the end, which a read from disk treats as a read error with a
    // question, not as a refused file.
    testing_support::writeFile(path, whole.substr(0, whole.size() - 2048));
    {
        ScriptedDialogs dialogs;
        dialogs.answer(Button::No, " Dateifehler in\r" + path.string() + "\r Lesefehler!\r Wiederholen ??");
        EXPECT_FALSE(ReadBinaryPlanFile(*plan, path.string()));
        // After No there is no further warning; the question was the whole report.
        EXPECT_EQ(dialogs.messages().size(), 1u);
    }
    {
        MendingDialogs mending(path, whole);
        EXPECT_TRUE(ReadBinaryPlanFile(*plan, path.string()));
        // A single question shows that the first retry succeeded.
        ASSERT_EQ(mending.texts.size(), 1u);
        EXPECT_NE(mending.texts[0].find("Lesefehler!"), std::string::npos);
    }
    {
        // A missing file takes the same way as a short one: one question, and No ends it.
        ScriptedDialogs dialogs;
        dialogs.answer(Button::No, (dir / "fehlt.BAL").string());
        EXPECT_FALSE(ReadBinaryPlanFile(*plan, (dir / "fehlt.BAL").string()));
        EXPECT_EQ(dialogs.messages().size(), 1u);
    }
}

TEST_F(BinaryPlanFileTest, ShowsRefusalsAsWarnings)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        Button button;
    };
    enc::Gen1File old = school::Gen1();
    old.header.maxMorning = 8;
    enc::Gen2File now = school::Gen2();
    now.header.maxMorning = 8;
    enc::Gen2File many = school::Gen2();
    // Just the count in the header is raised, without adding teachers, so the limit is what
    // refuses the file.
    many.header.teachers = 251;
    // The generations offer different buttons for the same text, Ok and Cancel. The literal is
    // split after \xFC because a hex escape takes in all hex digits that follow, and the b and e
    // of the next word are such digits.
    const Case cases[] = {
        {"first generation", enc::Encode(old), std::string(binary_messages::kMaximaDiffer), Button::Ok},
        {"second generation", enc::Encode(now), std::string(binary_messages::kMaximaDiffer), Button::Cancel},
        {"second generation", enc::Encode(many), "Maximalwerte \xFC" "berschritten!", Button::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "plan.BAL";
        testing_support::writeFile(path, c.bytes);
        ScriptedDialogs dialogs;
        dialogs.answer(c.button, c.text);
        EXPECT_FALSE(ReadBinaryPlanFile(*plan, path.string()));
        // Fatal, since the next lines index the first message.
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Warning);
        // The expected button must also be the single one offered.
        EXPECT_EQ(dialogs.messages()[0].buttons, std::vector<Button>{c.button});
    }
}

} // namespace
