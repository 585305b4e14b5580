/*
 * Exercises tnewinifile, which keeps a settings file as lines in memory, answers reads from them
 * and writes them back through Save, SaveToFile or its destructor. Tests that check the file on
 * disk therefore often put the object in an inner block, whose closing brace does the save. Some
 * failed loads and saves are repeated while pending events are handled, and EventsScript uses that
 * hook to change the disk during the wait. Files with damaged content are copied under a name
 * ending in .defekt before they are overwritten. Message boxes are scripted before the step that
 * raises them.
 */
#include "plandata/ini_file.h"

#include "platform/events.h"
#include "support/failing_file_steps.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using korva::tnewinifile;
using platform::Button;
using testing_support::readFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Puts eol between the lines and, with finalBreak, after the last one too: {"a", "b"} with "\n"
// gives "a\nb" or "a\nb\n". No lines give an empty text in both cases.
std::string joinWith(const Lines& lines, const std::string& eol, bool finalBreak)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || finalBreak)
            out += eol;
    }
    return out;
}

// Both sections have the key "name", so a lookup that ignored the section would show. "Blank "
// includes its trailing blank. The literal with \xDC is split because a hex escape would otherwise
// take the following "b" as another digit.
const Lines kSample = {
    "; Einstellungen",
    "[Allgemein]",
    "name=Wert",
    "Zahl=12",
    "Hex=$10",
    "Bad=12a",
    "Leer=",
    "Zwei=2",
    "Blank =5",
    "\xDC" "bung=ja",
    "Ma\xDF=3",
    "",
    "[Andere]",
    "name=anders",
};

// Runs the pending-events hook as a script step, to change the disk while a retry loop waits.
std::function<void()> g_onEvents;
// Calls of the hook since the latest EventsScript began. Steps compare it with a number to act in
// a particular round of a retry loop.
int g_eventCalls = 0;
void scriptedEvents()
{
    // Counted before the step runs, so the step sees 1 in the first round.
    ++g_eventCalls;
    if (g_onEvents)
        g_onEvents();
}

// Installs a step for its own lifetime and puts the previous handler back afterwards. Use one at a
// time: step and counter are shared globals, so the end of an inner script would clear the step of
// an outer one. Steps may capture locals by reference as long as those outlive the script.
struct EventsScript {
    explicit EventsScript(std::function<void()> step)
    {
        // Step and counter are set before the handler goes in, so that its first call finds both
        // ready.
        g_onEvents = std::move(step);
        g_eventCalls = 0;
        m_previous = platform::setPendingEventsHandler(scriptedEvents);
    }
    ~EventsScript()
    {
        // The handler is taken out before the step it calls is cleared.
        platform::setPendingEventsHandler(m_previous);
        g_onEvents = nullptr;
    }
    platform::PendingEventsHandler m_previous;
};

} // namespace

TEST(SettingsFile, ReadsTheSameWhateverTheLineBreaks)
{
    // The forms cover all three kinds of line break; the two without a final break must neither
    // lose the last line nor gain an empty one.
    const struct {
        const char* eol;
        bool finalBreak;
    } forms[] = {{"\r\n", true}, {"\n", true}, {"\r", true}, {"\r\n", false}, {"\n", false}};
    for (const auto& form : forms) {
        TempDir dir;
        writeFile(dir / "a.ini", joinWith(kSample, form.eol, form.finalBreak));
        const tnewinifile ini(dir / "a.ini");
        SCOPED_TRACE(testing::Message() << "line break " << (form.eol[0] == '\r' ? "CR" : "LF")
                                        << " final " << form.finalBreak);
        EXPECT_EQ(ini.lines(), kSample);
        // Section and key names are matched without regard to case, and the section decides which
        // "name" is read.
        EXPECT_EQ(ini.ReadString("allgemein", "NAME", "d"), "Wert");
        EXPECT_EQ(ini.ReadString("Andere", "name", "d"), "anders");
        // The key in the file is "Blank " with the blank, so "Blank" isn't found and the default
        // comes back.
        EXPECT_EQ(ini.ReadString("Allgemein", "Blank", "d"), "d");
        EXPECT_EQ(ini.ReadString("Allgemein", "\xFC" "bung", "d"), "ja");
        EXPECT_EQ(ini.ReadString("Allgemein", "MA\xDF", "d"), "3");
        // Folding works byte by byte: ß equals itself but isn't expanded to "SS".
        EXPECT_EQ(ini.ReadString("Allgemein", "MASS", "d"), "d");
        EXPECT_EQ(ini.ReadString("Fehlt", "name", "d"), "d");
        // Reading, even of missing keys, must not mark the object as changed, or its destructor
        // would rewrite the file.
        EXPECT_FALSE(ini.changed());
    }
}

TEST(SettingsFile, IntegersAndBooleansNeedWholeNumbers)
{
    TempDir dir;
    writeFile(dir / "a.ini", joinWith(kSample, "\r\n", true));
    const tnewinifile ini(dir / "a.ini");
    // The whole value has to be a number: "$10" is hexadecimal 16, while "12a" gives the default
    // instead of 12. The default -4 occurs nowhere in the sample, so it can't be mistaken for a
    // value that was read.
    const struct {
        const char* key;
        int32_t expected;
    } cases[] = {{"Zahl", 12}, {"Hex", 16}, {"Bad", -4}, {"Leer", -4}, {"Fehlt", -4}, {"name", -4}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadInteger("Allgemein", c.key, -4), c.expected) << c.key;
    // The value 2 reads as true, so true is not limited to 1.
    EXPECT_TRUE(ini.ReadBool("Allgemein", "Zwei", false));
    EXPECT_TRUE(ini.ReadBool("Allgemein", "Fehlt", true));
    EXPECT_FALSE(ini.ReadBool("Allgemein", "Fehlt", false));
}

TEST(SettingsFile, ListsKeysSectionsAndSectionLines)
{
    TempDir dir;
    writeFile(dir / "a.ini", "[A]\r\nx=1\r\n=leer\r\nKommentar\r\n\r\ny=2\r\n[B\r\n[C]\r\nz=3\r\n");
    const tnewinifile ini(dir / "a.ini");
    Lines list{"stale"};
    ini.ReadSection("a", list);
    // The old entry "stale" is gone because the list is replaced, not extended. "=leer" has an
    // empty name and "Kommentar" no "=", so neither counts as a key.
    EXPECT_EQ(list, (Lines{"x", "y"}));
    EXPECT_EQ(ini.CountSectionKeys("A"), 2);
    EXPECT_EQ(ini.CountSectionKeys("Fehlt"), 0);
    ini.ReadSectionValues("A", list);
    // The section's lines are wanted here, not its keys: both odd lines are included and just the
    // empty one is dropped.
    EXPECT_EQ(list, (Lines{"x=1", "=leer", "Kommentar", "y=2"}));
    ini.ReadSections(list);
    EXPECT_EQ(list, (Lines{"A", "C"})); // "[B" has no "]"
    ini.ReadSection("Fehlt", list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(ini.SectionExists("c"));
    EXPECT_FALSE(ini.SectionExists("B"));
}

TEST(SettingsFile, WritesKeepTheLayoutOfTheFile)
{
    TempDir dir;
    writeFile(dir / "a.ini", "; Kopf\n[A]\nx=1\n\n[B]\ny=2\n");
    {
        tnewinifile ini(dir / "a.ini");
        EXPECT_EQ(ini.ReadString("B", "y", ""), "2");
        ini.WriteString("a", "X", "10");  // existing key: its line is replaced
        ini.WriteInteger("A", "neu", 7);  // into the empty line after the section
        ini.WriteBool("A", "zwei", true); // then directly before the next header
        // The inserts above have moved section B down, so this read fails if its old position is
        // still used.
        EXPECT_EQ(ini.ReadString("B", "y", ""), "2");
        ini.WriteString("B", "z", "3");   // at the end of the file
        ini.WriteString("C", "k", "v");   // new section at the end
        EXPECT_EQ(ini.ReadInteger("A", "NEU", 0), 7);
        EXPECT_TRUE(ini.changed());
    }
    // The file came with LF alone and is saved with CR LF throughout. The replaced line takes the
    // new spelling "X" of its key, and the empty line after section A is gone because "neu=7" took
    // its place.
    EXPECT_EQ(readFile(dir / "a.ini"),
              "; Kopf\r\n[A]\r\nX=10\r\nneu=7\r\nzwei=1\r\n[B]\r\ny=2\r\nz=3\r\n[C]\r\nk=v\r\n");
}

TEST(SettingsFile, EraseDeleteAndReplaceSections)
{
    TempDir dir;
    writeFile(dir / "a.ini", "[A]\r\na=1\r\n[B]\r\nb=1\r\nc=2\r\n\r\n[C]\r\nd=1\r\n");
    {
        tnewinifile ini(dir / "a.ini");
        ini.DeleteKey("B", "B");
        ini.DeleteKey("B", "fehlt");
        ini.EraseSection("c"); // the last section: everything from its header on
        // The second line is a comment, not a key: replacement lines are taken over as they are.
        ini.ReplaceSection("A", {"n=neu", "; Zeile"});
        ini.EraseSection("Fehlt");
        EXPECT_EQ(ini.ReadString("A", "n", ""), "neu");
    }
    // Section A now stands last, because a replaced section is removed and then appended with its
    // new lines. The empty line after c=2 survives, since it stood before C's header and so
    // belonged to B.
    EXPECT_EQ(readFile(dir / "a.ini"), "[B]\r\nc=2\r\n\r\n[A]\r\nn=neu\r\n; Zeile\r\n");
}

// Every change that moves lines or adds a header is followed by reads of every section, so that a
// section's remembered place can never point at another one.
TEST(SettingsFile, EachSectionIsFoundAtItsPlaceAfterEveryKindOfChange)
{
    TempDir dir;
    writeFile(dir / "a.ini", "[A]\r\na=1\r\n[B]\r\nb=1\r\n[a]\r\na=zwilling\r\n[C]\r\nc=1\r\n");
    tnewinifile ini(dir / "a.ini");
    // Without a file name the object has nothing to save to at its end; the test looks at the
    // lines in memory alone.
    ini.ForgetFileName();
    struct Change {
        const char* what;
        std::function<void()> change;
        const char* c; // the value of C's key afterwards
    };
    // The steps build on one another. The first looks for a section that doesn't exist and the
    // second creates it, so a remembered "not found" would come to light. The others move lines up
    // or down ahead of C or rebuild C itself.
    const std::vector<Change> changes = {
        {"a key looked up in a missing section", [&] { (void)ini.ReadString("Neu", "x", ""); }, "1"},
        {"the missing section written", [&] { ini.WriteString("Neu", "x", "1"); }, "1"},
        {"a key inserted before a header", [&] { ini.WriteString("A", "z", "2"); }, "1"},
        {"a key deleted", [&] { ini.DeleteKey("B", "b"); }, "1"},
        {"a section erased", [&] { ini.EraseSection("B"); }, "1"},
        {"a section replaced by lines with a header among them",
         [&] { ini.ReplaceSection("C", {"c=2", "[D]", "d=1"}); }, "2"},
    };
    for (const auto& step : changes) {
        step.change();
        SCOPED_TRACE(step.what);
        // The first of two sections that differ only in case is the one read.
        EXPECT_EQ(ini.ReadString("a", "a", ""), "1");
        EXPECT_EQ(ini.ReadString("C", "c", ""), step.c);
    }
    EXPECT_EQ(ini.ReadString("A", "z", ""), "2");
    EXPECT_EQ(ini.ReadString("neu", "x", ""), "1");
    EXPECT_FALSE(ini.SectionExists("B"));
    // A header among the replacement lines opens a section of its own, so d belongs to D and not
    // to C.
    EXPECT_EQ(ini.ReadString("D", "d", ""), "1");
}

// A header on the file's last line opens a section without keys: it is found, and a key written
// into it goes under it instead of under a second header of that name.
TEST(SettingsFile, ASectionHeaderOnTheLastLineIsFound)
{
    TempDir dir;
    // The header is tried with a final line break, without one, and as the whole content of the
    // file.
    for (const char* text : {"[A]\r\na=1\r\n[Leer]\r\n", "[A]\r\na=1\r\n[Leer]", "[Leer]\r\n"}) {
        SCOPED_TRACE(text);
        writeFile(dir / "a.ini", text);
        tnewinifile ini(dir / "a.ini");
        ini.ForgetFileName();
        EXPECT_TRUE(ini.SectionExists("Leer"));
        ini.WriteString("Leer", "k", "v");
        EXPECT_EQ(ini.ReadString("Leer", "k", ""), "v");
        Lines sections;
        ini.ReadSections(sections);
        EXPECT_EQ(std::count(sections.begin(), sections.end(), "Leer"), 1) << "one header of the section";
    }
}

TEST(SettingsFile, WrittenOnlyWhenChangedAndAlsoForAnUnchangedValue)
{
    TempDir dir;
    writeFile(dir / "a.ini", "[A]\nx=1\n");
    { tnewinifile ini(dir / "a.ini"); EXPECT_EQ(ini.ReadString("A", "x", ""), "1"); }
    // The LF breaks are still there, which proves that reading alone caused no save.
    EXPECT_EQ(readFile(dir / "a.ini"), "[A]\nx=1\n");
    { tnewinifile ini(dir / "a.ini"); ini.WriteString("A", "x", "1"); }
    // Writing the value the key already has still marks the object as changed; the CR LF breaks
    // are the trace of the save.
    EXPECT_EQ(readFile(dir / "a.ini"), "[A]\r\nx=1\r\n");

    // CreateEmpty takes the name without loading the file. The x=1 on disk is therefore not seen,
    // and Save replaces the whole old content.
    auto fresh = tnewinifile::CreateEmpty(dir / "a.ini");
    EXPECT_EQ(fresh->ReadString("A", "x", "leer"), "leer");
    fresh->WriteString("Neu", "k", "v");
    EXPECT_TRUE(fresh->Save());
    EXPECT_FALSE(fresh->changed());
    EXPECT_EQ(readFile(dir / "a.ini"), "[Neu]\r\nk=v\r\n");
    // SaveToFile writes even though Save has just cleared the changed mark.
    EXPECT_TRUE(fresh->SaveToFile(dir / "b.ini"));
    EXPECT_EQ(readFile(dir / "b.ini"), "[Neu]\r\nk=v\r\n");
}

// Saving under another name makes a copy. The object's own file still lacks the change, so the
// mark has to stay until Save, or the destructor would skip that file.
TEST(SettingsFile, SavingUnderAnotherNameKeepsTheChangedMark)
{
    TempDir dir;
    tnewinifile ini(dir / "a.ini");
    ini.WriteString("A", "x", "1");
    ASSERT_TRUE(ini.SaveToFile(dir / "kopie.ini"));
    EXPECT_TRUE(ini.changed());
    ASSERT_TRUE(ini.Save());
    EXPECT_FALSE(ini.changed());
}

TEST(SettingsFile, TextsCannotBreakTheLineStructure)
{
    TempDir dir;
    {
        tnewinifile ini(dir / "a.ini");
        // The length is given because the text contains a NUL, at which a plain C string would end
        // after 8 characters.
        ini.WriteString("A", "k", std::string("a\r\n[X]\nb\0c", 10));
    }
    const tnewinifile ini(dir / "a.ini");
    EXPECT_TRUE(ini.loadError().empty());
    EXPECT_FALSE(ini.SectionExists("X"));
    // CR, LF and NUL each become one blank: "a\r\n[X]" turns into "a  [X]" with two blanks, so the
    // bracket can't begin a line and be taken for a header.
    EXPECT_EQ(ini.ReadString("A", "k", ""), "a  [X] b c");
}

TEST(SettingsFile, AMissingFolderIsNeverWrittenAndTheLossIsReported)
{
    TempDir dir;
    const fs::path name = dir / "fehlt" / "a.ini";
    {
        ScriptedDialogs dialogs;
        // This answer is for the destructor. Save reports a failure through its result and leaves
        // the message to the caller. dialogs is declared before ini and so is still there when ini
        // is destroyed.
        dialogs.answer(Button::Ok, "konnte nicht gespeichert werden");
        tnewinifile ini(name);
        ini.WriteString("A", "x", "1");
        const platform::FileResult saved = ini.Save();
        EXPECT_FALSE(saved);
        EXPECT_NE(saved.error.find("existiert nicht"), std::string::npos);
    } // the destructor's save fails the same way and warns
    // The missing folder isn't created on the way either.
    EXPECT_FALSE(fs::exists(dir / "fehlt"));

    ScriptedDialogs silent; // an empty name is not saved and not reported
    auto nameless = tnewinifile::CreateEmpty({});
    nameless->WriteString("A", "x", "1");
    EXPECT_FALSE(nameless->Save());
    // Runs the destructor while silent is still listening, so a warning would be recorded.
    nameless.reset();
    EXPECT_TRUE(silent.messages().empty());
}

TEST(SettingsFile, TheWarningNamesFileAndCause)
{
    TempDir dir;
    fs::create_directory(dir / "a.ini"); // a folder where the file should be
    ScriptedDialogs dialogs;
    {
        auto ini = tnewinifile::CreateEmpty(dir / "a.ini");
        ini->WriteString("A", "x", "1");
        dialogs.answer(Button::Ok, "Die Datei " + (dir / "a.ini").string() + " konnte nicht gespeichert werden:\r");
    } // retried for 2 s, then given up
    // However many attempts were made, there is one message, shown after the last of them.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Warning);
    EXPECT_NE(dialogs.messages()[0].text.find("Ordner"), std::string::npos);
}

TEST(SettingsFile, LoadAndSaveAreRetriedWhileTheUserInterfaceRuns)
{
    TempDir dir;
    const fs::path name = dir / "a.ini";
    {
        // The file appears during the third round of events, so the load has to succeed right
        // after it; the count of exactly 3 shows that no further round followed.
        EventsScript script([&] {
            if (g_eventCalls == 3)
                writeFile(name, "[A]\nx=spaet\n");
        });
        // This other file doesn't exist. The object starts empty and takes over the new name once
        // LoadFromFile has succeeded.
        tnewinifile ini(dir / "anders.ini");
        EXPECT_TRUE(ini.LoadFromFile(name));
        EXPECT_EQ(ini.ReadString("A", "x", ""), "spaet");
        EXPECT_EQ(ini.fileName(), name);
        EXPECT_EQ(g_eventCalls, 3);
    }
    fs::remove(name);
    // A folder in the file's place makes the save fail until the second round of events removes
    // it.
    fs::create_directory(name);
    {
        EventsScript script([&] {
            if (g_eventCalls == 2)
                fs::remove(name);
        });
        auto ini = tnewinifile::CreateEmpty(name);
        ini->WriteString("A", "x", "1");
        EXPECT_TRUE(ini->Save());
        EXPECT_EQ(g_eventCalls, 2);
    }
    EXPECT_EQ(readFile(name), "[A]\r\nx=1\r\n");
}

TEST(SettingsFile, BadFilesGiveAnEmptyObjectWithoutDelay)
{
    TempDir dir;
    fs::create_directory(dir / "ordner.ini");
    writeFile(dir / "riesig.ini", "[A]\r\nx=1\r\n");
    // The content still begins with a valid section and key, so size is the one reason to refuse
    // it: it is one byte over the limit.
    fs::resize_file(dir / "riesig.ini", tnewinifile::kMaxFileBytes + 1);
    // Opening a FIFO for reading normally blocks until someone writes to it. If the loader did
    // that, this test would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);

    // The step fails the test when it is called at all, which proves the absence of retries
    // without measuring time.
    EventsScript script([] { ADD_FAILURE() << "a hopeless file is not retried"; });
    for (const char* name : {"ordner.ini", "riesig.ini", "fifo.ini"}) {
        const tnewinifile ini(dir / name);
        EXPECT_TRUE(ini.lines().empty()) << name;
        EXPECT_FALSE(ini.loadError().empty()) << name;
        EXPECT_EQ(ini.ReadInteger("A", "x", 5), 5) << name;
    }
}

TEST(SettingsFile, TheMainSettingsFileWarnsWhenUnreadable)
{
    TempDir dir;
    // The text begins with the byte order mark of little-endian UTF-16. Its 8 bytes include NULs,
    // so the length has to be given.
    writeFile(dir / "korva0.ini", std::string("\xFF\xFE[\0A\0]\0", 8));
    ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Voreinstellungen");
    const tnewinifile ini(dir / "korva0.ini");
    EXPECT_TRUE(ini.warnIfLoadFailed());
    EXPECT_NE(dialogs.transcript().find("korva0.ini"), std::string::npos);

    const tnewinifile missing(dir / "neu.ini"); // a missing file is no failure
    EXPECT_FALSE(missing.warnIfLoadFailed());
}

TEST(SettingsFile, AnyBytesInLinesAreHarmless)
{
    std::string data;
    // Begins at 1 because a NUL would make its line unreadable, which other tests cover. CR, LF,
    // "[", "]" and "=" are among the bytes.
    for (int c = 1; c < 256; ++c)
        data += static_cast<char>(c);
    data += "\r\n[\x80\xFF]\r\n\xE4=\x01\r\n=\r\n[\r\n]\r\n[]\r\n=x\r\n";
    TempDir dir;
    writeFile(dir / "a.ini", data);
    tnewinifile ini(dir / "a.ini");
    EXPECT_TRUE(ini.loadError().empty());
    EXPECT_EQ(ini.ReadString("\x80\x9F", "\xC4", ""), "\x01"); // ÿ and Ÿ compare alike in section names
    // "[]" is a section with an empty name and "=x" a key with an empty name, and both can be
    // looked up like others. The lines "[" and "]" are no headers.
    EXPECT_EQ(ini.ReadString("", "", "d"), "x");
    Lines list;
    ini.ReadSections(list);
    EXPECT_EQ(list, (Lines{"\x80\xFF", ""}));
    ini.EraseSection("");
    ini.WriteString("", "", "");
    // The section was erased and created again by the write. Its key now exists with an empty
    // value, which must be told apart from a missing key that would give "d".
    EXPECT_EQ(ini.ReadString("", "", "d"), "");
    ini.EraseSection("\x80\xFF");
    EXPECT_TRUE(ini.Save());
}

TEST(SettingsFile, UnreadableLinesAreKeptInPlaceAndNothingReadableIsLostBySaving)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> unreadable;
        std::string section, key, value; // a readable setting beside the damage
    };
    // The numbers of unreadable lines count from 1 and include headers. The setting to be read
    // stands after the damage in each text, so reading must go on past a bad line.
    const Case cases[] = {
        {"a NUL byte in a value", "[A]\r\nx=1\r\ny=2\0z\r\nz=3\r\n[B]\r\nk=v\r\n"s, {3}, "A", "z", "3"},
        {"a NUL byte in a header", "[A]\r\nx=1\r\n[B\0]\r\nk=v\r\n[C]\r\nc=3\r\n"s, {3}, "C", "c", "3"},
        {"a line of NUL bytes", "[A]\r\n\0\0\0\r\nx=1\r\n[B]\r\nk=v\r\n"s, {2}, "B", "k", "v"},
        {"several damaged lines", "[A]\r\nx=\0\r\n[B]\r\n\0k=v\r\nk=w\r\n"s, {2, 4}, "B", "k", "w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path name = dir / "vertret0.ini";
        writeFile(name, c.text);
        {
            tnewinifile ini(name);
            EXPECT_TRUE(ini.loadError().empty());
            EXPECT_EQ(ini.unreadableLines(), c.unreadable);
            // Readers that take a file whole or not at all still refuse it.
            EXPECT_NE(ini.wholeTextError().find("keine Textdatei"), std::string::npos);
            EXPECT_EQ(ini.ReadString(c.section, c.key, "fehlt"), c.value);
            ScriptedDialogs dialogs;
            dialogs.answer(Button::Ok, "Die Einstellungsdatei " + name.string() + " enth\xE4lt unlesbare Zeilen");
            // The warning appears although loadError is empty: a partly damaged file loads, but
            // the user still hears of it.
            EXPECT_TRUE(ini.warnIfLoadFailed());
            EXPECT_NE(dialogs.transcript().find(name.string() + ".defekt"), std::string::npos);
            ini.WriteString("Neu", "n", "1"); // the quit writes the settings back
        }
        // The copy holds the file byte for byte as it was before the save.
        EXPECT_EQ(readFile(dir / "vertret0.ini.defekt"), c.text);
        // This comparison works because the texts use CR LF throughout; other line breaks would be
        // changed by the save.
        EXPECT_EQ(readFile(name), c.text + "[Neu]\r\nn=1\r\n"); // every line, the damaged ones as they were
        const tnewinifile again(name);
        EXPECT_EQ(again.ReadString(c.section, c.key, "fehlt"), c.value);
        // The copy contains the same NUL bytes, so it is no whole text either.
        EXPECT_EQ(tnewinifile(dir / "vertret0.ini.defekt").wholeTextError().empty(), false);
        writeFile(dir / "ganz.ini", "[A]\r\nx=1\r\n");
        EXPECT_EQ(tnewinifile(dir / "ganz.ini").wholeTextError(), "");
        EXPECT_EQ(again.ReadString("Neu", "n", "fehlt"), "1");
    }
}

TEST(SettingsFile, ADamagedKeyIsNeverReadAndAWriteAddsTheKeyBesideIt)
{
    using namespace std::string_literals;
    TempDir dir;
    writeFile(dir / "a.ini", "[A]\r\nx=1\0\r\n"s);
    {
        tnewinifile ini(dir / "a.ini");
        // The line looks like x=1, but its NUL makes it unreadable, so the default is returned and
        // not "1".
        EXPECT_EQ(ini.ReadString("A", "x", "vor"), "vor");
        Lines keys;
        ini.ReadSection("A", keys);
        EXPECT_TRUE(keys.empty());
        ini.ReadSectionValues("A", keys);
        EXPECT_TRUE(keys.empty());
        ini.WriteString("A", "x", "2");
        EXPECT_EQ(ini.ReadString("A", "x", "vor"), "2");
    }
    // The write adds a line after the damaged one instead of replacing it, so nothing of the old
    // content is lost.
    EXPECT_EQ(readFile(dir / "a.ini"), "[A]\r\nx=1\0\r\nx=2\r\n"s);
}

TEST(SettingsFile, ADamagedLineOfAKeyIsFoundSoThatItsDefaultNeedNotStandIn)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string text;
        int line; // of [Optionen] vtpfad, 0 when it reads or was never there
    };
    // Names are compared as if the NUL were absent, in keys and in headers. Under a damaged header
    // the result is the line of the key, 2, not that of the header. A readable line for the key
    // gives 0 even beside a damaged one, and "vtpfadsic" doesn't match, because the whole name has
    // to agree.
    const Case cases[] = {
        {"a NUL byte in the value", "[Optionen]\r\nSeite=1\r\nvtpfad=/da\0ten/\r\n"s, 3},
        {"a NUL byte in the key", "[Optionen]\r\nVT\0PFAD=/daten/\r\n"s, 2},
        {"the key under a damaged header", "[Opti\0onen]\r\nvtpfad=/daten/\r\n"s, 2},
        {"read beside the damaged line", "[Optionen]\r\nvtpfad=\0\r\nvtpfad=/daten/\r\n"s, 0},
        {"another key damaged", "[Optionen]\r\nvtpfadsic=\0\r\n"s, 0},
        {"the key damaged in another section", "[Pfade]\r\nvtpfad=\0\r\n[Optionen]\r\nSeite=1\r\n"s, 0},
        {"no such key", "[Optionen]\r\nSeite=1\r\n"s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "vertret0.ini", c.text);
        const tnewinifile ini(dir / "vertret0.ini");
        EXPECT_EQ(ini.UnreadableKeyLine("Optionen", "vtpfad"), c.line);
    }
}

TEST(SettingsFile, AFileThatCouldNotBeReadIsCopiedBeforeTheDefaultsAreWrittenOverIt)
{
    TempDir dir;
    const fs::path name = dir / "korva0.ini";
    // More line breaks than a settings file can have: the file is refused whole.
    const std::string text = "[Pfade]\r\nDaten=/schule\r\n" + std::string((1u << 20) + 1, '\n');
    writeFile(name, text);
    const std::string copyName = name.string() + ".defekt";
    {
        ScriptedDialogs dialogs;
        dialogs.answer(Button::Ok, "Voreinstellungen");
        tnewinifile ini(name);
        EXPECT_FALSE(ini.loadError().empty());
        EXPECT_TRUE(ini.warnIfLoadFailed());
        EXPECT_NE(dialogs.transcript().find(copyName), std::string::npos);
        ini.WriteString("Hauptfenster", "Left", "10");
    }
    EXPECT_EQ(readFile(copyName), text);
    // Nothing of the refused file gets into the new one; it survives in the copy alone.
    EXPECT_EQ(readFile(name), "[Hauptfenster]\r\nLeft=10\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(copyName.c_str(), &st), 0);
    // Users outside the owner and group have no rights to the copy: the mask covers their read,
    // write and execute bits.
    EXPECT_EQ(st.st_mode & 0007, 0u);

    // An older copy is the file as first found damaged: it is kept, not replaced.
    writeFile(name, std::string("x=\0\r\n", 5));
    {
        tnewinifile ini(name);
        ini.WriteString("A", "b", "c");
    }
    EXPECT_EQ(readFile(copyName), text);
}

TEST(SettingsFile, ACopyThatCannotBeMadeStopsTheSave)
{
    using namespace std::string_literals;
    TempDir dir;
    const fs::path name = dir / "a.ini";
    const std::string text = "[A]\r\nx=\0\r\n"s;
    writeFile(name, text);
    {
        ScriptedDialogs dialogs;
        // The quit's save fails the same way and says so.
        dialogs.answer(Button::Ok, "a.ini.defekt der nicht lesbaren Datei konnte nicht angelegt werden: Kein Platz");
        // Declared before ini, so the failure is still in force when ini's destructor tries its
        // own save.
        testing_support::FailingFileSteps full(0);
        tnewinifile ini(name);
        ini.WriteString("A", "y", "1");
        const platform::FileResult saved = ini.Save();
        EXPECT_FALSE(saved);
        EXPECT_NE(saved.error.find("a.ini.defekt"), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "a.ini.defekt")); // no half copy passes for a whole one
    }
    // Without a copy the damaged line would exist nowhere else, so the file has to stay exactly as
    // it was and the new key is given up.
    EXPECT_EQ(readFile(name), text);
}
