/*
 * Checks the list of recently opened files, the question asked after a failed file operation and
 * some small text and number helpers. The list and file tests share the state behind
 * programState(): they write its fields, call the code under test and read the fields back. A file
 * test stores a result code with SetIOResult, CheckFileIOResult then evaluates it, and a
 * ScriptedDialogs object answers in the user's place and keeps the messages shown. Most tests run
 * a table of inputs and expected results.
 */
#include "plandata/file_io_check.h"
#include "plandata/program_settings.h"
#include "plandata/recent_files.h"
#include "plandata/settings_helpers.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace korva;
using platform::Button;

namespace {

// Current file "cur", entries "f1".."fN".
void setList(int filled)
{
    programState().Settings.aktplan = "cur";
    // Clearing comes first because the loop writes only 1 to filled; entries of a longer previous
    // case would otherwise remain. The current file name is kept by the clearing.
    ClearRecentFiles();
    for (int n = 1; n <= filled; ++n)
        programState().Settings.Datei[n] = "f" + std::to_string(n);
}

std::string listText()
{
    // An empty entry prints as "-", so gaps and the exact position of each name show up in the
    // comparison. With two entries the text is "cur | f1 f2" followed by eight dashes.
    std::string text = programState().Settings.aktplan + " |";
    for (int n = 1; n <= RecentFileCount; ++n)
        text += " " + (programState().Settings.Datei[n].empty() ? std::string("-") : programState().Settings.Datei[n]);
    return text;
}

} // namespace

TEST(RecentFiles, OpeningAFileMovesItToTheFront)
{
    struct Case {
        const char* what;
        int filled;
        std::string current;
        std::string opened;
        std::string expected;
    };
    // The old current name goes to entry 1 and pushes the others down until the gap left by the
    // opened file closes. Opening f4 moves f1 to f3 down by one and leaves f5 to f10 in place; a
    // new name in a full list pushes f10 out. An empty current name is pushed down like any other
    // and leaves an empty first entry.
    const std::vector<Case> cases = {
        {"the current file again", 4, "cur", "cur", "cur | f1 f2 f3 f4 - - - - - -"},
        {"entry 4", 10, "cur", "f4", "f4 | cur f1 f2 f3 f5 f6 f7 f8 f9 f10"},
        {"a new file with a full list", 10, "cur", "neu", "neu | cur f1 f2 f3 f4 f5 f6 f7 f8 f9"},
        {"a new file with a short list", 2, "cur", "neu", "neu | cur f1 f2 - - - - - - -"},
        {"after an empty current name", 1, "", "neu", "neu | - f1 - - - - - - - -"},
        {"names compare exactly", 2, "cur", "F1", "F1 | cur f1 f2 - - - - - - -"},
    };
    for (const Case& c : cases) {
        setList(c.filled);
        programState().Settings.aktplan = c.current;
        AddRecentFile(c.opened);
        EXPECT_EQ(listText(), c.expected) << c.what;
    }
    setList(3);
    ClearRecentFiles();
    EXPECT_EQ(listText(), "cur | - - - - - - - - - -");
}

TEST(FileIOCheck, AFailureNamesFileAndCauseAndAsksWhetherToRetry)
{
    struct Case {
        std::uint8_t code;
        std::string cause;
    };
    // Codes 2 and 3 share one text, and 255 shows the fallback, which prints the number itself.
    // Umlauts are single bytes, \xF6 and \xFC, and \r separates the lines of a message.
    const std::vector<Case> cases = {
        {2, "Datei/Suchweg nicht gefunden!"},
        {3, "Datei/Suchweg nicht gefunden!"},
        {5, "Dateizugriff nicht m\xF6glich!\rEventuell Schreibschutz entfernen"},
        {100, "Lesefehler!"},
        {101, "Schreibfehler! Diskette voll!"},
        {150, "Diskette ist schreibgesch\xFCtzt!"},
        {152, "Laufwerk nicht betriebsbereit!"},
        {255, "Sonstiger Fehler 255"},
    };
    programState().FileErrorName = "/plaene/schule.bal";
    for (const Case& c : cases) {
        // A new script for each case starts with no messages, so the count of one below belongs to
        // this code alone.
        testing_support::ScriptedDialogs script;
        script.answer(Button::No);
        SetIOResult(c.code);
        // True means that the caller's loop ends, after success as well as after No. Only
        // LastIOResult tells the two apart.
        EXPECT_TRUE(CheckFileIOResult()) << int(c.code);
        EXPECT_EQ(programState().LastIOResult, c.code);
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages()[0].text, " Dateifehler in\r/plaene/schule.bal\r " + c.cause + "\r Wiederholen ??");
        EXPECT_EQ(script.messages()[0].buttons, (std::vector<Button>{Button::Yes, Button::No}));
    }
}

TEST(FileIOCheck, YesRepeatsTheOperationUntilItSucceeds)
{
    testing_support::ScriptedDialogs script;
    script.answer(Button::Yes, "Lesefehler");
    programState().FileErrorName = "a.bal";
    int attempts = 0;
    do {
        ++attempts;
        // The first pass stores a read error, Yes makes the check return false and the loop runs
        // again; the second pass stores 0 and ends it, hence two attempts.
        SetIOResult(attempts == 1 ? IOReadError : 0);
    } while (!CheckFileIOResult());
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(programState().LastIOResult, 0);
    EXPECT_EQ(TakeIOResult(), 0);

    // With the question switched off the caller gives up at once, silently.
    programState().FileErrorQuestion = false;
    SetIOResult(IOAccessDenied);
    EXPECT_TRUE(CheckFileIOResult());
    EXPECT_EQ(programState().LastIOResult, IOAccessDenied);
    // The switch lies in the shared state, so it is put back for whatever runs later.
    programState().FileErrorQuestion = true;
    EXPECT_EQ(script.messages().size(), 1u);

    EXPECT_EQ(IOResultFromErrno(ENOENT), IOFileNotFound);
    EXPECT_EQ(IOResultFromErrno(EACCES), IOAccessDenied);
    EXPECT_EQ(IOResultFromErrno(ENOSPC), IOWriteError);
    EXPECT_EQ(IOResultFromErrno(EROFS), IOWriteProtected);
}

TEST(SmallRoutines, WeekdaysAndBytes)
{
    // Day 0 gives two blanks, whereas numbers above 7 give an empty text.
    const std::vector<std::pair<int, std::string>> days = {{0, "  "}, {1, "Mo"}, {3, "Mi"}, {7, "So"}, {8, ""},
                                                           {200, ""}};
    for (const auto& [day, text] : days)
        EXPECT_EQ(GetWeekdayAbbreviation(static_cast<std::uint8_t>(day)), text) << day;
    // Values outside 0 to 255 stop at the nearer limit; a plain cast would turn -5 into 251 and
    // 256 into 0.
    const std::vector<std::pair<std::int32_t, int>> bytes = {{-5, 0}, {0, 0}, {17, 17}, {255, 255}, {256, 255}};
    for (const auto& [in, out] : bytes)
        EXPECT_EQ(ClampToByte(in), out) << in;
}

TEST(SmallRoutines, PlanModeCaptions)
{
    struct Case {
        int kind, mode;
        std::string shortText, longText;
    };
    // "PM" is the answer for pairs without a caption of their own, such as mode 0 or kind 4. Kind
    // 240 is not one of them, and modes 2 and 3 of kind 3 share a caption.
    const std::vector<Case> cases = {
        {1, 1, "F/L", "Fach/Lehrkr."},
        {240, 4, "FLR", "Fach/Lehrkr./Raum"},
        {2, 3, "Kop", "Koppel/Fach"},
        {2, 7, "DKFR", "Kl.bez./Fachbez./Raum"},
        {3, 2, "L/K", "Lehrkr./Klasse"},
        {3, 3, "L/K", "Lehrkr./Klasse"},
        {3, 6, "DL/K", "Lehrkr.bez./Klassenbez."},
        {1, 8, "PM", "PM"},
        {2, 0, "PM", "PM"},
        {4, 1, "PM", "PM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPlanModeShortText(c.kind, c.mode), c.shortText) << c.kind << "/" << c.mode;
        EXPECT_EQ(GetPlanModeText(c.kind, c.mode), c.longText) << c.kind << "/" << c.mode;
    }
}
