/*
 * Runs the lock on status.txt, with which one workstation may write to a shared folder while
 * others work read-only. Two plain suites check the file text and the messages. The fixture's
 * tests build locks with different session numbers on a temporary folder, call Claim first, and
 * then let time pass by moving a fake clock and calling Tick. What the locks do is read from their
 * state, from the file's content and from the records the fixture's hooks fill.
 */
#include "substui/multi_user_lock.h"

#include "substdata/exam_file.h"
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"
#include "substui/save_all.h"
#include "platform/files.h"

#include "support/failing_file_steps.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace korva;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Two workstations on one folder, each with its own clock that the test moves on.
class Lock : public ::testing::Test {
protected:
    // Locks built from these hooks write into the same fixture records, so a test with two locks
    // sees their events mixed in call order. The clock is held by reference and must outlive the
    // lock.
    MultiUserLock::Hooks hooksFor(LockTime& clock)
    {
        MultiUserLock::Hooks hooks;
        // Reads the clock at the time of the call. A captured copy would freeze the stamp, and a
        // beating owner would then look as if it hung.
        hooks.clock = [&clock] { return clock; };
        hooks.modalOpen = [this] { return modal; };
        hooks.reloadAfterTakeover = [this] { ++reloads; };
        hooks.showState = [this](int state) { shown.push_back(state); };
        hooks.tellLost = [this](const std::string& text) { told.push_back(text); };
        return hooks;
    }
    // Moves the clock only. The new time reaches the lock file when the test calls Tick on the
    // owner afterwards.
    static void beat(LockTime& clock) { clock.second += kLockHeartbeatSeconds; }

    testing_support::TempDir folder;
    LockTime clockA{45000, 3600};
    LockTime clockB{45000, 7200}; // the clocks need not agree
    bool modal = false;
    int reloads = 0;
    std::vector<int> shown;
    std::vector<std::string> told;
};

} // namespace

// The file holds session, day and second in this order, one number to a line, each line ended by
// CR LF.
TEST(LockFile, TextAndParsing)
{
    EXPECT_EQ(FormatLockFile(123, {45000, 61}), "123\r\n45000\r\n61\r\n");
    struct Case {
        std::string text;
        std::int32_t session, day, second;
    };
    // A line counts only when the whole of it is a number, so "12 ab" gives 0 and not 12. A bad
    // line does not shift the others: with "x" first, day and second are still 45000 and 61.
    const std::vector<Case> cases = {
        {"123\r\n45000\r\n61\r\n", 123, 45000, 61},
        {"7\n8\n9", 7, 8, 9}, // plain line ends, no last one
        {"x\r\n45000\r\n61\r\n", 0, 45000, 61}, // an unreadable number counts as 0
        {"", 0, 0, 0},
        {"12 ab\r\n", 0, 0, 0},
        {"99999999999\r\n1\r\n2\r\n", 0, 1, 2}, // out of range
    };
    for (const Case& c : cases) {
        const LockStamp stamp = ParseLockFile(c.text);
        EXPECT_EQ(stamp.session, c.session) << c.text;
        EXPECT_EQ(stamp.day, c.day) << c.text;
        EXPECT_EQ(stamp.second, c.second) << c.text;
    }
}

// The states go in as bare numbers: 0 is the owner and has no text, 1 is read-only. State 4,
// reached while counting an unchanged stamp, reads the same as 1, so the panel does not change
// during the count.
TEST(LockFile, StateTexts)
{
    EXPECT_TRUE(LockStateLines(0).empty());
    EXPECT_EQ(LockStateLines(1).size(), 4u);
    EXPECT_EQ(LockStateLines(4), LockStateLines(1));
    EXPECT_EQ(LockStateLines(-2).front(), "Der angegebene Pfad f\xFCr die Vertretungsdaten existiert nicht.");
    EXPECT_EQ(LockStateLines(-1).size(), 2u);
    // A number without a text of its own falls back to the general line, so the panel is not left
    // empty.
    EXPECT_EQ(LockStateLines(-9), std::vector<std::string>{"Unbekanntes Problem beim Schreiben von status.txt"});
    EXPECT_NE(SaveRefusalText(2).find("da ein anderer Benutzer gegenw\xE4rtig die Schreibrechte besitzt."),
              std::string::npos);
    EXPECT_NE(SaveRefusalText(-2).find("existiert nicht"), std::string::npos);
}

// With the cause of the failed write known, the panel names it; a problem without a state of
// its own is never called unknown then.
TEST(LockFile, StateTextsNameAKnownCause)
{
    struct Case {
        int state;
        int errorNumber;
        std::vector<std::string> lines;
    };
    const std::string full = platform::describeErrno(ENOSPC);
    // Error number 0 means that no cause is known. ENOSPC adds advice to free space, while EMFILE
    // gets the cause alone. NoWriteRight keeps its two usual lines and appends the cause as a
    // third. An owner has no lines even when an error number is passed.
    const Case cases[] = {
        {LockState::Unknown, 0, {"Unbekanntes Problem beim Schreiben von status.txt"}},
        {LockState::Unknown, ENOSPC,
         {"Die Datei status.txt konnte nicht geschrieben werden: " + full + ".",
          "Geben Sie auf dem Laufwerk der Vertretungsdaten Platz frei."}},
        {LockState::Unknown, EMFILE,
         {"Die Datei status.txt konnte nicht geschrieben werden: " + platform::describeErrno(EMFILE) + "."}},
        {LockState::NoWriteRight, EACCES,
         {LockStateLines(LockState::NoWriteRight)[0], LockStateLines(LockState::NoWriteRight)[1],
          "Ursache: " + platform::describeErrno(EACCES) + "."}},
        {LockState::Owner, ENOSPC, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LockStateLines(c.state, c.errorNumber), c.lines) << c.state << " " << c.errorNumber;
    // The expected lines above are built with describeErrno themselves, so they would match any
    // wording. This pins the real text.
    EXPECT_NE(full.find("Kein Platz mehr"), std::string::npos) << full;
}

TEST_F(Lock, TheFirstClaimsTheSecondWorksReadOnly)
{
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    EXPECT_EQ(a.Claim(), LockState::Owner);
    EXPECT_EQ(readFile(folder / "status.txt"), "11\r\n45000\r\n3600\r\n");
    MultiUserLock b(folder.path(), 22, hooksFor(clockB));
    EXPECT_EQ(b.Claim(), LockState::ReadOnly);
    // One report for each Claim: a as owner (0), then b as read-only (1).
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
    EXPECT_TRUE(a.MayWrite());
    EXPECT_FALSE(b.MayWrite());
}

TEST_F(Lock, AnOwnerThatBeatsIsNeverTakenOver)
{
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    MultiUserLock b(folder.path(), 22, hooksFor(clockB));
    a.Claim();
    b.Claim();
    // Twelve rounds are three times the four unchanged ticks that lead to a takeover, so a count
    // that failed to restart would show.
    for (int i = 0; i < 12; ++i) {
        // The owner beats before b looks, so b finds a stamp that differs from the one it saw a
        // round earlier.
        beat(clockA);
        a.Tick();
        beat(clockB);
        b.Tick();
        ASSERT_EQ(a.state(), LockState::Owner) << i;
        // Each new stamp starts the count again.
        ASSERT_EQ(b.state(), LockState::ReadOnly) << i;
    }
    EXPECT_EQ(reloads, 0);
}

// Staleness is counted in b's own ticks without a change in the file, not by comparing the stamp
// with b's clock, which runs an hour ahead here.
TEST_F(Lock, AStaleStampIsTakenOverAtTheFourthTickAndTheOldOwnerGivesWay)
{
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    MultiUserLock b(folder.path(), 22, hooksFor(clockB));
    a.Claim();
    b.Claim();
    // a hangs: its stamp stands still.
    const std::vector<int> expected = {2, 3, 4, 0};
    // Claim left b at state 1. Three unchanged ticks raise it to 2, 3 and 4, and the fourth makes
    // it owner, state 0.
    for (int expectedState : expected) {
        beat(clockB);
        b.Tick();
        EXPECT_EQ(b.state(), expectedState);
    }
    // The data b loaded may be older than what a saved last, so the takeover asks for one reload.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(ParseLockFile(readFile(folder / "status.txt")).session, 22);
    // a comes back: it finds the foreign lock, says so and writes nothing more.
    EXPECT_FALSE(a.MayWrite());
    // No Tick of a ran since the takeover, so MayWrite itself looked into the file and found
    // session 22 there.
    EXPECT_EQ(a.state(), LockState::ReadOnly);
    EXPECT_EQ(told, std::vector<std::string>{kLockLostText});
}

TEST_F(Lock, ADeletedFileIsClaimedAtTheNextTick)
{
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    MultiUserLock b(folder.path(), 22, hooksFor(clockB));
    a.Claim();
    b.Claim();
    std::filesystem::remove(folder / "status.txt");
    beat(clockB);
    // A missing file needs no counting: one tick is enough, where a stale stamp takes four. The
    // reload is still asked for.
    b.Tick();
    EXPECT_EQ(b.state(), LockState::Owner);
    EXPECT_EQ(reloads, 1);
    beat(clockA);
    // By now the file holds b's session, so a steps back and tells its user once instead of
    // writing its own stamp over it.
    a.Tick();
    EXPECT_EQ(a.state(), LockState::ReadOnly);
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(Lock, ATakeoverWaitsForAnOpenModalDialog)
{
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    MultiUserLock b(folder.path(), 22, hooksFor(clockB));
    a.Claim();
    b.Claim();
    modal = true;
    // Two ticks more than a takeover needs. The extra ones must neither force it through nor drop
    // it.
    for (int i = 0; i < 6; ++i) {
        beat(clockB);
        b.Tick();
    }
    EXPECT_TRUE(b.takeoverPending());
    EXPECT_NE(b.state(), LockState::Owner);
    EXPECT_EQ(reloads, 0);
    b.RetryTakeover(); // still open
    EXPECT_EQ(reloads, 0);
    modal = false;
    // Completes the takeover without a further tick, so b need not wait for the next heartbeat
    // once the dialog is closed.
    b.RetryTakeover();
    EXPECT_EQ(b.state(), LockState::Owner);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(b.takeoverPending());
}

TEST_F(Lock, APendingTakeoverYieldsToAnOwnerThatCameBack)
{
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    MultiUserLock b(folder.path(), 22, hooksFor(clockB));
    a.Claim();
    b.Claim();
    modal = true;
    // Four ticks are just enough to make the takeover due, and the open dialog holds it back.
    for (int i = 0; i < 4; ++i) {
        beat(clockB);
        b.Tick();
    }
    ASSERT_TRUE(b.takeoverPending());
    // The owner's stamp moves on while b is waiting, so what b concluded from its four ticks no
    // longer holds.
    beat(clockA);
    a.Tick();
    modal = false;
    // The retry has to judge the file afresh. Acting on the old verdict would take the lock from a
    // living owner and leave two writers.
    b.RetryTakeover();
    // Back to 1 and not to 4: the new stamp also ends the count.
    EXPECT_EQ(b.state(), LockState::ReadOnly);
    EXPECT_EQ(a.state(), LockState::Owner);
    EXPECT_EQ(reloads, 0);
}

TEST_F(Lock, ReleaseDeletesOnlyTheOwnLockInEveryState)
{
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    MultiUserLock b(folder.path(), 22, hooksFor(clockB));
    a.Claim();
    b.Claim();
    // b is read-only and the file names session 11, so b's release must not touch it.
    b.Release();
    EXPECT_TRUE(std::filesystem::exists(folder / "status.txt"));
    EXPECT_FALSE(b.MayWrite());
    // An owner that lost the lock without noticing still leaves the new owner's file alone.
    writeFile(folder / "status.txt", FormatLockFile(33, {45000, 1}));
    // a still believes it is the owner, as neither Tick nor MayWrite ran after the file changed.
    // The session in the file decides, not the state a remembers.
    a.Release();
    EXPECT_EQ(ParseLockFile(readFile(folder / "status.txt")).session, 33);
    std::filesystem::remove(folder / "status.txt");
    MultiUserLock c(folder.path(), 44, hooksFor(clockA));
    c.Claim();
    c.Release();
    EXPECT_FALSE(std::filesystem::exists(folder / "status.txt"));
}

TEST_F(Lock, ErrorStatesOfTheFolder)
{
    MultiUserLock missing(folder / "fehlt", 11, hooksFor(clockA));
    EXPECT_EQ(missing.Claim(), LockState::FolderMissing);
    EXPECT_FALSE(missing.MayWrite());
    std::filesystem::create_directory(folder / "fehlt");
    beat(clockA);
    // An error state is not final: the tick tries the claim again and succeeds once the folder
    // exists.
    missing.Tick();
    EXPECT_EQ(missing.state(), LockState::Owner); // the folder is there now

    if (::geteuid() != 0) { // root writes into any folder
        std::filesystem::create_directory(folder / "nurlesen");
        ::chmod((folder / "nurlesen").c_str(), 0555);
        // Mode 0555 lacks the write bit, so status.txt cannot be created inside, although the
        // folder exists and can be read.
        MultiUserLock readOnly(folder / "nurlesen", 12, hooksFor(clockA));
        EXPECT_EQ(readOnly.Claim(), LockState::NoWriteRight);
        EXPECT_FALSE(readOnly.MayWrite());
    }
}

TEST_F(Lock, AWriteProtectedOwnLockFileIsMadeWritableAndRewritten)
{
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    ASSERT_EQ(a.Claim(), LockState::Owner);
    ::chmod((folder / "status.txt").c_str(), 0444);
    beat(clockA);
    a.Tick();
    EXPECT_EQ(a.state(), LockState::Owner);
    // The state alone could stay Owner without a write. The new second in the file proves that the
    // stamp was really replaced.
    EXPECT_EQ(ParseLockFile(readFile(folder / "status.txt")).second, clockA.second);
}

TEST_F(Lock, AnOwnerWhoseLockFileFailsKeepsTheLockAndNamesTheCause)
{
    struct Case {
        int err;
        int state;
        const char* cause;
    };
    const Case cases[] = {
        {ENOSPC, LockState::Unknown, "Ursache: Kein Platz mehr auf dem Datentr\xE4ger."},
        {EDQUOT, LockState::Unknown, "Ursache: Das Speicherkontingent auf dem Datentr\xE4ger ist ersch\xF6pft."},
        {EACCES, LockState::NoWriteRight, "Ursache: Zugriff verweigert."},
        {EROFS, LockState::NoWriteRight, "Ursache: Datentr\xE4ger ist schreibgesch\xFCtzt."},
        {EIO, LockState::DriveUnreachable, "Ursache: Ein-/Ausgabefehler."},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder / "status.txt");
        MultiUserLock a(folder.path(), 11, hooksFor(clockA));
        ASSERT_EQ(a.Claim(), LockState::Owner);
        {
            // Makes file steps on names beginning with status.txt fail with the case's error until
            // the end of this block.
            testing_support::FullDiskSteps disk([](const std::string& name) { return name.starts_with("status.txt"); },
                                                c.err);
            beat(clockA);
            a.Tick();
            // The state turns into the error's own, yet keepsOwnership stays true: the failed
            // write does not give the lock away, it only stops saving.
            EXPECT_EQ(a.state(), c.state) << c.cause;
            EXPECT_TRUE(a.keepsOwnership()) << c.cause;
            const std::vector<std::string> lines = a.StateLines();
            EXPECT_EQ(lines, [&] {
                std::vector<std::string> expected = LockStateLines(c.state, c.err);
                expected.push_back(kKeptOwnershipText);
                return expected;
            }());
            // The cause is named; a full disk is not called an unknown problem.
            const std::string cause = std::string(c.cause).substr(std::string_view("Ursache: ").size());
            std::string joined;
            for (const std::string& line : lines)
                joined += line + "\n";
            // Only the part after "Ursache: " is searched for, because the text for the unknown
            // state builds the cause into its sentence without that word.
            EXPECT_NE(joined.find(cause), std::string::npos) << joined;
            EXPECT_EQ(joined.find("Unbekanntes Problem"), std::string::npos) << joined;
            EXPECT_NE(a.RefusalText().find(cause), std::string::npos);
            EXPECT_FALSE(a.MayWrite()) << "tried again and still failing";
        }
        // No Tick lies between the end of the failure and this call, so MayWrite itself rewrites
        // the lock file and brings back the owner state.
        EXPECT_TRUE(a.MayWrite()) << "a save tries the lock file again: " << c.cause;
        EXPECT_EQ(a.state(), LockState::Owner);
        EXPECT_TRUE(a.StateLines().empty());
        a.Release();
    }
}

TEST_F(Lock, AForeignLockInAnErrorStateIsLeftAlone)
{
    MultiUserLock a(folder / "sub", 11, hooksFor(clockA));
    EXPECT_EQ(a.Claim(), LockState::FolderMissing);
    std::filesystem::create_directory(folder / "sub");
    writeFile(folder / "sub" / "status.txt", FormatLockFile(33, {45000, 1}));
    beat(clockA);
    // The same tick would claim an empty folder. Here it finds session 33, so it writes nothing
    // and the error state stays.
    a.Tick();
    EXPECT_EQ(a.state(), LockState::FolderMissing);
    EXPECT_EQ(ParseLockFile(readFile(folder / "sub" / "status.txt")).session, 33);
}

TEST_F(Lock, MovingToAnotherFolderClaimsItBeforeLeavingTheOld)
{
    std::filesystem::create_directory(folder / "neu");
    std::filesystem::create_directory(folder / "besetzt");
    writeFile(folder / "besetzt" / "status.txt", FormatLockFile(33, {45000, 1}));
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    a.Claim();
    // The result describes the target folder, not the lock held now. A refused move leaves a on
    // its old folder, still as owner.
    EXPECT_EQ(a.MoveToFolder(folder / "besetzt"), LockState::ReadOnly);
    EXPECT_EQ(a.folder(), folder.path());
    EXPECT_TRUE(a.MayWrite()); // the old lock is still ours
    EXPECT_EQ(a.MoveToFolder(folder / "fehlt"), LockState::FolderMissing);
    EXPECT_TRUE(a.MayWrite());
    EXPECT_EQ(a.MoveToFolder(folder / "neu"), LockState::Owner);
    // The old lock file goes only after the new folder has been claimed, so a failed move cannot
    // leave a without any lock.
    EXPECT_FALSE(std::filesystem::exists(folder / "status.txt"));
    EXPECT_EQ(ParseLockFile(readFile(folder / "neu" / "status.txt")).session, 11);
    EXPECT_TRUE(a.MayWrite());
}

TEST_F(Lock, SwitchingFolderTakesTheNormalClaim)
{
    std::filesystem::create_directory(folder / "Sand1");
    std::filesystem::create_directory(folder / "fremd");
    writeFile(folder / "fremd" / "status.txt", FormatLockFile(33, {45000, 1}));
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    a.Claim();
    EXPECT_EQ(a.SwitchFolder(folder / "Sand1"), LockState::Owner);
    EXPECT_FALSE(std::filesystem::exists(folder / "status.txt"));
    // Unlike MoveToFolder, the switch goes through even when the new folder is taken: a is
    // read-only there and has given up its lock in Sand1.
    EXPECT_EQ(a.SwitchFolder(folder / "fremd"), LockState::ReadOnly);
    EXPECT_FALSE(std::filesystem::exists(folder / "Sand1" / "status.txt"));
}

TEST_F(Lock, TheWriteGuardGatesTheSharedWriters)
{
    testing_support::ScriptedDialogs dialogs;
    SubstContext ctx;
    ctx.Optionen.vtpfad = folder.path();
    MultiUserLock a(folder.path(), 11, hooksFor(clockA));
    MultiUserLock b(folder.path(), 22, hooksFor(clockB));
    a.Claim();
    b.Claim();
    // Ties the context to the lock: Schreibrecht follows the lock's state, and the shared writers
    // ask the guard before they write.
    b.InstallWriteGuard(ctx);
    EXPECT_FALSE(ctx.Schreibrecht);
    // The expected dialog is scripted before the call that opens it.
    dialogs.answer(platform::Button::Ok, "da ein anderer Benutzer");
    EXPECT_TRUE(RefuseSaveWithoutLock(ctx, b));
    SavePlanInfoFile(ctx);
    EXPECT_FALSE(std::filesystem::exists(folder / kPlanInfoFileName));
    tpruefung exams;
    std::string error;
    // Refused like the plan info file, but this writer also hands the reason back in error.
    EXPECT_FALSE(SaveExamFile(ctx, exams, folder / "pruefung.vt", &error));
    EXPECT_FALSE(std::filesystem::exists(folder / "pruefung.vt"));
    EXPECT_FALSE(error.empty());

    // The owner writes, until the file says another workstation took over.
    SubstContext owner;
    owner.Optionen.vtpfad = folder.path();
    a.InstallWriteGuard(owner);
    EXPECT_TRUE(owner.Schreibrecht);
    EXPECT_FALSE(RefuseSaveWithoutLock(owner, a));
    EXPECT_TRUE(SavePlanInfoFile(owner));
    EXPECT_TRUE(SaveExamFile(owner, exams, folder / "pruefung.vt"));
    EXPECT_TRUE(std::filesystem::exists(folder / kPlanInfoFileName));
    // Removed first, so that finding no file after the refused save proves that nothing was
    // written.
    std::filesystem::remove(folder / kPlanInfoFileName);
    writeFile(folder / "status.txt", FormatLockFile(33, {45000, 1}));
    // No tick has noticed session 33 yet. The guard looks into the lock file during the save,
    // refuses, and takes Schreibrecht away.
    SavePlanInfoFile(owner);
    EXPECT_FALSE(std::filesystem::exists(folder / kPlanInfoFileName));
    EXPECT_FALSE(owner.Schreibrecht);
    EXPECT_EQ(told.size(), 1u);
}
