// The export profiles in the settings file, the names of the exported files, the export of the
// day plans into HTML or text files and their upload to an FTP server that the test starts on
// 127.0.0.1.
#include "substpublish/html_export_logic.h"

#include "publish_fixture.h"
#include "support/ftps_loopback.h"

#include "plandata/ini_file.h"
#include "plandata/scrambler.h"
#include "plandata/tdaten2.h"
#include "printing/html_output.h"
#include "substdata/day_numbers.h"
#include "substlayouts/subst_layout_files.h"
#include "printing/layout_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace korva;
using publish_tests::PublishTest;
using subst_tests::Date;
using testing_support::readFile;

// Exercises the HTML export from the stored profile to the finished page. Tests either build a
// profile with localProfile() or let ExportProfiles read one from the settings in ini; an
// HtmlExporter then turns it into files in the test's folder, which are read back. A refusal or
// failure shows in the returned bits and in the messages, while written(), uploaded() and
// lastRun() tell what a run did. Context, plan, day and today's date belong to the fixture, so a
// change to them reaches each object that is built on it.
class HtmlExportTest : public PublishTest {
protected:
    ExportProfile localProfile()
    {
        ExportProfile p;
        // Uploading is switched off here, so a test that wants it must set MitFTP and name a host
        // itself.
        p.MitFTP = false;
        p.TempPfad = (folder.path() / "out").string() + "/";
        std::filesystem::create_directories(folder.path() / "out");
        p.Druckformat = (folder.path() / "vert_st.ft").string();
        // With two days from Monday 11.03.2024 the export covers the 11th and the 12th.
        p.Start = subst_tests::kMonday;
        p.Tagezahl = 2;
        p.Dateiname[0] = "plan.html";
        return p;
    }
    // The environment holds pointers to the fixture's context and plan, so the exporter must not
    // outlive the test. The head given by default names no character set, which lets a test see
    // that one is added.
    HtmlExporter exporter(const std::string& head = "<head><title>Plan</title></head>")
    {
        ExportEnvironment env;
        env.ctx = &ctx;
        env.plan = &plan();
        env.frame.head = head;
        return HtmlExporter(env);
    }
    // gtest builds a new fixture for each test, so sections written by one test cannot turn up as
    // profiles in another.
    std::unique_ptr<tnewinifile> ini = tnewinifile::CreateEmpty({});
};

// Walks through the precedence of the naming rules: a single file for all days beats the date
// name, and the date name beats the list in Dateiname. The day index counts from 0, so index 1 is
// the second day.
TEST_F(HtmlExportTest, FileNamesFollowTheProfile)
{
    // localProfile() leaves Gesamtdatei alone, so the first DayFileName check also depends on its
    // default being true.
    ExportProfile p = localProfile();
    p.Druckformat = "/schule/formate/vert_st.ft";
    p.Dateiname[1] = "morgen.html";
    const std::int32_t friday = Date(2024, 3, 15);
    // The dated name is the layout's file name without folder and extension, followed by two-digit
    // year, month and day: vert_st and 15.03.2024 give vert_st_24_03_15.html.
    EXPECT_EQ(DatedFileName(p, friday), "vert_st_24_03_15.html");
    EXPECT_EQ(DayFileName(p, 1, friday), "plan.html"); // one file for all days
    p.Gesamtdatei = false;
    EXPECT_EQ(DayFileName(p, 1, friday), "morgen.html");
    p.Datum_Name = true;
    EXPECT_EQ(DayFileName(p, 1, friday), "vert_st_24_03_15.html");
    // Without a layout there is no stem to borrow, and the fixed word Vertretungsplan takes its
    // place.
    p.Druckformat.clear();
    EXPECT_EQ(DatedFileName(p, Date(2025, 1, 2)), "Vertretungsplan_25_01_02.html");
    // For the portal the first file name is only a number; prefix and .txt extension are added
    // around it.
    p.Infoportal = true;
    p.Dateiname[0] = "123456";
    EXPECT_EQ(SingleFileName(p), "Infoportal123456.txt");
}

TEST_F(HtmlExportTest, SchoolDaysAreCountedFromTheNormalisedStart)
{
    const ExportCalendar calendar(ctx, plan());
    const std::int32_t saturday = Date(2024, 3, 16);
    EXPECT_EQ(calendar.Normalise(saturday), Date(2024, 3, 18));
    EXPECT_EQ(calendar.Normalise(subst_tests::kMonday), subst_tests::kMonday);
    // Both ends are counted, so a range from a day to itself is 1 and not 0.
    EXPECT_EQ(calendar.CountSchoolDays(subst_tests::kMonday, subst_tests::kMonday), 1);
    EXPECT_EQ(calendar.CountSchoolDays(subst_tests::kMonday, Date(2024, 3, 12)), 2);
    // Monday to the following Monday is five days of the first week plus one, 6; Saturday and
    // Sunday do not count.
    EXPECT_EQ(calendar.CountSchoolDays(subst_tests::kMonday, Date(2024, 3, 18)), 6);
    // A range of a year stops at 50, so the result is a capped count and not the true distance for
    // long ranges.
    EXPECT_EQ(calendar.CountSchoolDays(subst_tests::kMonday, Date(2025, 3, 18)), 50);
    // The Saturday is first moved to Monday the 18th, and the two days are then taken from there.
    EXPECT_EQ(calendar.Days(saturday, 2), (std::vector<std::int32_t>{Date(2024, 3, 18), Date(2024, 3, 19)}));
}

TEST_F(HtmlExportTest, ProfilesAreReadAsTheFileHoldsThem)
{
    // The older single section becomes profile 1 with its one file name; a section 3 without a
    // section 2 is never reached.
    ini->WriteString("FTP", "Hostname", "ftp.schule.test");
    // A stored 0 is below the lower bound and is read as 1, as the check on Tagezahl shows.
    ini->WriteInteger("FTP", "Tagezahl", 0);
    ini->WriteString("Export3", "Name", "verloren");
    {
        ExportProfiles profiles(ctx, plan(), *ini);
        ASSERT_EQ(profiles.count(), 1);
        // The flag tells that profile 1 came from the FTP section, which has neither a profile
        // name nor a numbered file name; both are filled in on reading.
        EXPECT_TRUE(profiles.readFromLegacySection());
        EXPECT_EQ(profiles.profile(1).Hostname, "ftp.schule.test");
        EXPECT_EQ(profiles.profile(1).Dateiname[0], "Vertretungsplan.html");
        EXPECT_EQ(profiles.profile(1).Tagezahl, 1);
        EXPECT_EQ(profiles.profile(1).Name, "Exportprofil 1");
        std::string error;
        // Writing moves the profile to Export1 and removes the sections that no longer stand for a
        // profile: the old FTP section and the Export3 that was never reached. The checks after
        // the block look at the settings alone.
        profiles.Write(*ini, error);
    }
    EXPECT_FALSE(ini->SectionExists("FTP"));
    EXPECT_FALSE(ini->SectionExists("Export3"));
    EXPECT_EQ(ini->ReadString("Export1", "Hostname", ""), "ftp.schule.test");
    EXPECT_EQ(ini->ReadString("Export1", "Dateiname0", ""), "Vertretungsplan.html");
}

TEST_F(HtmlExportTest, TheDayCountIsBoundedAsItIsRead)
{
    // The day count sizes the file-name grid of the window and every loop of the export.
    const struct {
        // Values above the limit are cut to kMaxExportDays, 0 and negative values are raised to 1,
        // and 7 passes unchanged. The rows at the limit and one above it pin the boundary itself.
        std::int32_t stored;
        std::int32_t read;
    } cases[] = {{2000000000, kMaxExportDays}, {kMaxExportDays + 1, kMaxExportDays}, {kMaxExportDays, kMaxExportDays},
                 {7, 7}, {0, 1}, {-2000000000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ini->WriteString("Export1", "Name", "a");
        ini->WriteInteger("Export1", "Tagezahl", c.stored);
        // The profiles are read from the settings when the object is built, so each stored value
        // needs a new one.
        ExportProfiles profiles(ctx, plan(), *ini);
        EXPECT_EQ(profiles.profile(1).Tagezahl, c.read);
    }
}

TEST_F(HtmlExportTest, TheSettingsFileSaysThatUploadsUseTls)
{
    ini->WriteString("Export1", "Name", "a");
    // A stored 0 does not switch TLS off: the profile reads as true regardless, and the next write
    // puts 1 into the file.
    ini->WriteInteger("Export1", "MitTLS", 0);
    ExportProfiles profiles(ctx, plan(), *ini);
    EXPECT_TRUE(profiles.profile(1).MitTLS);
    std::string error;
    profiles.Write(*ini, error);
    // The default of -1 keeps a missing key apart from a stored 0.
    EXPECT_EQ(ini->ReadInteger("Export1", "MitTLS", -1), 1);
}

TEST_F(HtmlExportTest, StartIsKeptAsSchoolDaysFromToday)
{
    // Today is Tuesday 12.3.; a start on Thursday is two school days later.
    ini->WriteString("Export1", "Name", "a");
    ExportProfiles profiles(ctx, plan(), *ini);
    profiles.profile(1).Start = Date(2024, 3, 14);
    std::string error;
    profiles.Write(*ini, error);
    // Tuesday is day 0, Wednesday 1, Thursday 2. The default of -9 would show that the key had not
    // been written.
    EXPECT_EQ(ini->ReadInteger("Export1", "Starttag", -9), 2);
    // A second object has only the stored offset to go by, so it must turn 2 back into the same
    // Thursday.
    ExportProfiles again(ctx, plan(), *ini);
    EXPECT_EQ(again.profile(1).Start, Date(2024, 3, 14));
    // On a Sunday the next school day is day 0.
    today = Date(2024, 3, 17);
    again.profile(1).Start = Date(2024, 3, 18);
    // This object was built while today was still Tuesday the 12th. Counted from there, Monday the
    // 18th would be 4; the expected 0 shows that the offset is counted from today's date at the
    // time of writing.
    again.Write(*ini, error);
    EXPECT_EQ(ini->ReadInteger("Export1", "Starttag", -9), 0);
}

TEST_F(HtmlExportTest, PasswordsNeverReachTheSettingsFile)
{
    ini->WriteString("Export1", "Username", "web");
    ini->WriteString("Export1", "Hostname", "ftp.schule.test");
    // Only Export1 asks for its password to be saved. Export2 lacks the key, and that difference
    // decides what the last two checks find.
    ini->WriteInteger("Export1", "Passwortspeichern", 1);
    ini->WriteString("Export1", "Passwort", ScrambleText(1, 0, "alt-geheim"));
    ini->WriteString("Export2", "Username", "web2");
    {
        ExportProfiles profiles(ctx, plan(), *ini);
        ASSERT_EQ(profiles.count(), 2);
        // The scrambled text is decoded on reading, so the profile holds the plain password before
        // anything is written.
        EXPECT_EQ(profiles.profile(1).Passwort, "alt-geheim");
        // This password lives only in the profile object. Since profile 2 is not to be saved, it
        // must be gone once the profiles are read anew.
        profiles.profile(2).Passwort = "nur-heute";
        std::string error;
        profiles.Write(*ini, error);
        EXPECT_EQ(error, "");
    }
    // The default "(fehlt)" separates a removed key from one left behind with an empty value; both
    // sections must have lost it.
    for (const char* s : {"Export1", "Export2"})
        EXPECT_EQ(ini->ReadString(s, "Passwort", "(fehlt)"), "(fehlt)") << s;
    ExportProfiles again(ctx, plan(), *ini);
    EXPECT_EQ(again.profile(1).Passwort, "alt-geheim"); // from the credential store
    EXPECT_EQ(again.profile(2).Passwort, "");           // not to be saved
}

// Runs the move twice, once with the fixture's credential store and once with a store that
// refuses. In both runs the password must vanish from the settings held in memory and still be
// found for the profile; what differs is the file on disk, the warning and the flag for saving.
TEST_F(HtmlExportTest, ScrambledPasswordsOfAnOlderFileMoveToTheKeychainAndLeaveTheFile)
{
    struct Case {
        const char* what;
        bool storeTakesIt;
    };
    for (const Case c : {Case{"the keychain takes it", true}, Case{"no keychain answers", false}}) {
        SCOPED_TRACE(c.what);
        platform::MemoryCredentialStore refusing(false);
        // setCredentialStore hands back the store that was in place, which the end of the pass
        // puts back. A null pointer marks the pass in which nothing was replaced. The order
        // matters because the refusing store is local to the pass and must not stay installed
        // after it.
        platform::CredentialStore* before = c.storeTakesIt ? nullptr : platform::setCredentialStore(&refusing);
        // The flag becomes part of the name, vertret0-1.ini and vertret0-0.ini, so the second pass
        // does not start from the file the first one changed.
        const std::filesystem::path name = folder.path() / ("vertret0-" + std::to_string(c.storeTakesIt) + ".ini");
        {
            auto old = tnewinifile::CreateEmpty(name);
            old->WriteString("FTP", "Hostname", "alt.schule.test");
            old->WriteString("FTP", "Username", "alt");
            old->WriteString("FTP", "Passwort", ScrambleText(1, 0, "sehr-alt"));
            old->WriteString("Export2", "Name", "Portal");
            old->WriteString("Export2", "Hostname", "ftp.schule.test");
            old->WriteString("Export2", "Username", "web");
            old->WriteInteger("Export2", "Port", 2121);
            old->WriteString("Export2", "Passwort", ScrambleText(1, 0, "alt-geheim"));
            // The old settings have to be on disk: the move works on a tnewinifile opened from
            // that name, and the test later reads the raw file to see whether it was rewritten.
            ASSERT_TRUE(old->Save());
        }
        tnewinifile file(name);
        const std::string warning = MoveScrambledFtpPasswords(file);
        for (const char* s : {"FTP", "Export2"})
            EXPECT_EQ(file.ReadString(s, "Passwort", "(fehlt)"), "(fehlt)") << s;
        // Moved into the keychain, the file is written at once; otherwise with its next write.
        EXPECT_EQ(readFile(name).find("Passwort=") == std::string::npos, c.storeTakesIt);
        EXPECT_EQ(warning.empty(), c.storeTakesIt) << warning;
        // The warning lists each affected password on a line of its own after \r, by the profile's
        // Name where there is one (Portal) and by the section for the old FTP block.
        if (!c.storeTakesIt) {
            EXPECT_NE(warning.find("\rPortal"), std::string::npos) << warning;
            EXPECT_NE(warning.find("\rFTP"), std::string::npos) << warning;
        }
        // Built by hand with the host, user and port of Export2, because a saved password is
        // looked up by these values. A different port would name another entry.
        ExportProfile profile;
        profile.Hostname = "ftp.schule.test";
        profile.Username = "web";
        profile.Port = 2121;
        // The old file has no such key. The move sets it only when the store accepted the
        // password, so a refused one is not marked as saved.
        profile.Passwortspeichern = file.ReadInteger("Export2", "Passwortspeichern", 0) != 0;
        EXPECT_EQ(profile.Passwortspeichern, c.storeTakesIt);
        ExportProfiles::FindPassword(profile); // from the keychain, or this session's memory
        EXPECT_EQ(profile.Passwort, "alt-geheim");
        if (c.storeTakesIt) {
            // The FTP section holds no port, and its entry is filed under 21. This check also
            // shows that the older single section is moved along with the numbered ones.
            EXPECT_EQ(store.read("ftp:alt@alt.schule.test:21"), std::optional<std::string>("sehr-alt"));
        }
        if (before)
            platform::setCredentialStore(before);
    }
}

TEST_F(HtmlExportTest, ProfilesAreCopiedAndRemoved)
{
    for (int n = 1; n <= 3; ++n)
        ini->WriteString("Export" + std::to_string(n), "Name", "P" + std::to_string(n));
    ExportProfiles profiles(ctx, plan(), *ini);
    // The copy goes directly behind its source, and the returned number is the copy's own: copying
    // 2 gives 3, and the former P3 becomes number 4.
    EXPECT_EQ(profiles.Add(2), 3);
    ASSERT_EQ(profiles.count(), 4);
    std::vector<std::string> names;
    for (const ExportProfile& p : profiles.profiles())
        names.push_back(p.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "P2", "Kopie_von_P2", "P3"}));
    // Remove returns the number of the profile that takes the removed one's place. Behind the last
    // there is none, so removing 4 of 4 answers 3; removing 1 answers 1 because the next profile
    // moves up.
    EXPECT_EQ(profiles.Remove(4), 3);
    EXPECT_EQ(profiles.Remove(1), 1);
    EXPECT_EQ(profiles.Remove(1), 1);
    EXPECT_EQ(profiles.count(), 1);
    EXPECT_EQ(profiles.Remove(1), 1); // the last one stays
    EXPECT_EQ(profiles.count(), 1);
    std::string error;
    profiles.Write(*ini, error);
    // The settings started with three sections while one profile is left, so writing must also
    // delete the surplus ones; otherwise they would be read as profiles again.
    EXPECT_FALSE(ini->SectionExists("Export2"));
    EXPECT_FALSE(ini->SectionExists("Export3"));
}

// Each row spoils one thing in an otherwise valid profile. The exact comparison of the bits shows
// that no second error is reported beside the expected one, and written() shows that the refusal
// came before any file.
TEST_F(HtmlExportTest, RefusalsComeWithTheirBitAndText)
{
    struct Case {
        const char* what;
        std::function<void(ExportProfile&)> change;
        int bit;
        const char* text;
        // Left empty where the bit's text says enough; the export must then add no message at all.
        std::string detail; // the message beside the bit's text
    };
    const std::string missingLayout = "Das Druckformat wurde nicht gefunden: vert_st.ft.fehlt\rgesucht im Ordner " +
                                      folder.path().string() + " (auch mit der Endung .ft)";
    // The literals are split after \xDF because a hex escape takes in all hex digits that follow,
    // and the e of the next syllable is one.
    const Case cases[] = {
        {"period too long", [](ExportProfile& p) { p.Tagezahl = 51; }, kExportTooManyDays, "Zu gro\xDF" "er Zeitraum!", {}},
        {"unreadable date", [](ExportProfile& p) { p.Start = -1; }, kExportBadDate, "Ung\xFCltige Datumsangaben!", {}},
        {"no layout", [](ExportProfile& p) { p.Druckformat += ".fehlt"; }, kExportNoLayout,
         "Das Druckformat wurde nicht gefunden", missingLayout},
        {"no file name", [](ExportProfile& p) { p.Dateiname[0].clear(); }, kExportBadFile, "Fehlerhafter Dateiname",
         "Im Exportprofil ist kein Dateiname angegeben."},
        {"name leaving the folder", [](ExportProfile& p) { p.Dateiname[0] = "../plan.html"; }, kExportBadFile,
         "Fehlerhafter Dateiname", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportProfile p = localProfile();
        c.change(p);
        HtmlExporter e = exporter();
        std::vector<std::string> messages;
        const int bits = e.ExportProfile(p, messages);
        EXPECT_EQ(bits, c.bit);
        // rfind with position 0 can match only at the start, so this is a prefix test and the rest
        // of the text is free.
        EXPECT_EQ(ExportErrorText(bits, false).rfind(c.text, 0), 0u) << ExportErrorText(bits, false);
        EXPECT_EQ(messages, c.detail.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.detail});
        EXPECT_TRUE(e.written().empty());
    }
    // Seen from the out folder, "../plan.html" would land exactly here, one level up.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "plan.html"));
    // Each set bit yields one line ending in \r\n. The second argument changes the wording: false
    // speaks of "Das Druckformat", true of "Ein Druckformat", which suits a run over several
    // profiles.
    EXPECT_EQ(ExportErrorLines(kExportTooManyDays | kExportNoLayout, true),
              "Zu gro\xDF" "er Zeitraum!\r\nEin Druckformat wurde nicht gefunden\r\n");
}

TEST_F(HtmlExportTest, OneFileHoldsEveryDayWithContentsAndEscapedValues)
{
    // The comment of a real entry is given markup and an ampersand, so the page shows whether
    // values from the plan are escaped on their way into the HTML.
    day->entry(static_cast<std::size_t>(entryAt(1, 1))).Kommentar = "<b>Raum & Zeit</b>";
    ExportProfile p = localProfile();
    HtmlExporter e = exporter();
    std::vector<std::string> messages;
    ASSERT_EQ(e.ExportProfile(p, messages), 0);
    const std::string html = readFile(folder.path() / "out" / "plan.html");
    // A head without a character set is told the pages' Windows-1252; the anchor is closed.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\r\n<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                         "charset=windows-1252\"><title>Plan</title></head>\r\n<body>\r\n<a name=\"oben\"></a>",
                         0),
              0u)
        << html.substr(0, 300);
    // The list at the top links to #date and each day carries an anchor of the same date, so both
    // places must format the date alike or the links lead nowhere.
    EXPECT_NE(html.find("<a href=\"#11.03.2024\">11.03.2024</a><br />"), std::string::npos);
    EXPECT_NE(html.find("<a name=\"12.03.2024\"><hr /></a>"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;Raum &amp; Zeit&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<b>Raum"), std::string::npos);
    // The closing tags are 14 characters long, so this also rules out anything after them, even a
    // line break.
    EXPECT_EQ(html.substr(html.size() - 14), "</body></html>");
}

// Every href and src of a page that is not an anchor on the page itself.
std::vector<std::string> LinkedNames(const std::string& html)
{
    std::vector<std::string> names;
    // The page is searched once per attribute, so all href values come before the src values
    // whatever their order in the page. The expected list, stylesheet then script, relies on that.
    for (const std::string attribute : {"href=\"", "src=\""})
        for (std::size_t at = html.find(attribute); at != std::string::npos; at = html.find(attribute, at + 1)) {
            const std::size_t begin = at + attribute.size();
            // The name runs from behind the opening quote up to the next quote; the second
            // argument of substr is a length, hence the subtraction.
            const std::string name = html.substr(begin, html.find('"', begin) - begin);
            // Names beginning with # are jumps within the page, such as the day list, and have no
            // file beside it.
            if (name.rfind("#", 0) != 0)
                names.push_back(name);
        }
    return names;
}

// With the programs' default head a page links a stylesheet and a script: both lie beside it,
// a school's own stylesheet is kept, and the heading and the title name the school and the days
// (the days alone for a plan without the school's title).
TEST_F(HtmlExportTest, PagesWithTheDefaultHeadFindWhatTheyLinkAndNameThemselves)
{
    struct Case {
        const char* what;
        const char* school;
        bool oneFile;
        const char* file;
        const char* heading; // empty: the page has none
        const char* title;
    };
    const Case cases[] = {
        {"one file", "Gymnasium S\xFC" "d", true, "plan.html",
         "<h1>Vertretungspl&auml;ne f&uuml;r Gymnasium S&uuml;d</h1>",
         "<title>Vertretungsplan Gymnasium S&uuml;d, 11.03.2024 bis 12.03.2024</title>"},
        {"one file without the school's title", "", true, "plan.html",
         "<h1>Vertretungspl&auml;ne f&uuml;r 11.03.2024 bis 12.03.2024</h1>",
         "<title>Vertretungsplan 11.03.2024 bis 12.03.2024</title>"},
        {"a file a day", "Schule <am> Park", false, "vert_st_24_03_12.html", "",
         "<title>Vertretungsplan Schule &lt;am&gt; Park, 12.03.2024</title>"},
    };
    const std::filesystem::path out = folder.path() / "out";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row produced, so a linked file found later was written in this
        // pass. It has to come before localProfile(), which creates the folder again.
        std::filesystem::remove_all(out);
        plan().PlanTitel1 = c.school;
        ExportProfile p = localProfile();
        p.Gesamtdatei = c.oneFile;
        // Set for all rows; with a single file for all days it has no effect, so the first two
        // rows still write plan.html.
        p.Datum_Name = true;
        HtmlExporter e = exporter(kDefaultHtmlHead);
        std::vector<std::string> messages;
        ASSERT_EQ(e.ExportProfile(p, messages), 0);
        const std::string html = readFile(out / c.file);
        EXPECT_NE(html.find(c.title), std::string::npos) << html.substr(0, 400);
        // The default head brings a title of its own, which must be replaced by the one with
        // school and days and not merely stand beside it.
        EXPECT_EQ(html.find("<title>KORVA</title>"), std::string::npos);
        EXPECT_NE(html.find("charset=windows-1252"), std::string::npos);
        if (*c.heading) {
            EXPECT_NE(html.find(c.heading), std::string::npos) << html.substr(0, 600);
        }
        const std::vector<std::string> linked = LinkedNames(html);
        EXPECT_EQ(linked, (std::vector<std::string>{"korva.css", "korva.js"}));
        // The names in the page are relative, so each must be a file in the same folder as the
        // page for a browser to find it.
        for (const std::string& name : linked)
            EXPECT_TRUE(std::filesystem::is_regular_file(out / name)) << name;
    }
    EXPECT_NE(readFile(out / "korva.js").find("scrollIntoView"), std::string::npos);

    // The school's own stylesheet stays as it is.
    testing_support::writeFile(out / "korva.css", "body { color: navy; }");
    ExportProfile p = localProfile();
    std::vector<std::string> messages;
    ASSERT_EQ(exporter(kDefaultHtmlHead).ExportProfile(p, messages), 0);
    EXPECT_EQ(readFile(out / "korva.css"), "body { color: navy; }");
}

TEST_F(HtmlExportTest, DayFilesAreNamedByDateOrList)
{
    ExportProfile p = localProfile();
    p.Gesamtdatei = false;
    p.Datum_Name = true;
    // The second file carries the 18th and not the 16th, because the days of an export are school
    // days.
    p.Start = Date(2024, 3, 15); // Friday, then Monday
    HtmlExporter e = exporter();
    std::vector<std::string> messages;
    ASSERT_EQ(e.ExportProfile(p, messages), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "vert_st_24_03_15.html"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "vert_st_24_03_18.html"));

    // A list with a text file: no HTML around the rendered text; a missing name stops before
    // anything is written.
    p.Datum_Name = false;
    p.Dateiname[0] = "heute.txt";
    // The first name is valid and the second is empty. The absence of heute.txt proves that all
    // names are checked before the first day is written, so a refusal leaves no half-finished set.
    p.Dateiname[1].clear();
    EXPECT_EQ(e.ExportProfile(p, messages), kExportBadFile);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "heute.txt"));
    p.Dateiname[1] = "morgen.txt";
    ASSERT_EQ(e.ExportProfile(p, messages), 0);
    // The .txt extension alone changes the output here; layout and profile are otherwise those of
    // the HTML files.
    const std::string text = readFile(folder.path() / "out" / "heute.txt");
    EXPECT_EQ(text.find("<html>"), std::string::npos);
    EXPECT_EQ(text.find("</body></html>"), std::string::npos);
}

// A layout that runs over the days itself is rendered once over the chosen days, in the frame of
// the layout engine, each day with its own records.
TEST_F(HtmlExportTest, ADaySortedLayoutRunsOnceOverTheChosenDays)
{
    tdruckformat2 layout = layout_fixture::MakeLayout({{kArtSortierung, 0}, {kArtTextfeld, 1}});
    tvformatelement2& days = *layout.element(1);
    // 'V' is the selection letter for the days of the range, and it makes this element repeat its
    // contents once per day.
    days.Sort = 'V';
    days.YBezug = 1;
    days.YSizeMax = 2000;
    FillSet(days.Filter);
    // The square brackets are plain text around the code for the day; they give the checks below
    // something to find that the page frame does not contain.
    layout.element(2)->Inhalt = "[Tag {yZx}]";
    ASSERT_TRUE(SavePrintLayout(plan(), layout, folder.path() / "tage.ft"));
    FreePrintLayout(layout);
    ExportProfile p = localProfile();
    p.Druckformat = (folder.path() / "tage.ft").string();
    p.Tagezahl = 3;
    struct Case {
        // With a base of kMonday - 40 the school year spans 141 days, yet the page must still show
        // just the three chosen ones. The 0 checks that the days are found without a school year
        // range as well.
        std::int32_t phaseBase; // the school year's day sets start here; 0 none
    } cases[] = {{0}, {subst_tests::kMonday - 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phaseBase);
        ctx.Schuljahr.Phasenbeginn = c.phaseBase;
        ctx.Schuljahr.Phasenende = c.phaseBase ? subst_tests::kMonday + 100 : 0;
        HtmlExporter e = exporter();
        std::vector<std::string> messages;
        ASSERT_EQ(e.ExportProfile(p, messages), 0) << (messages.empty() ? "" : messages.front());
        const std::string html = readFile(folder.path() / "out" / "plan.html");
        // One document: the engine's frame once, no day list of its own around it.
        EXPECT_EQ(html.rfind("<!DOCTYPE", 0), 0u) << html.substr(0, 200);
        // The search begins at 1 to pass over the declaration at the very start; a second one
        // would mean that a page had been nested in another.
        EXPECT_EQ(html.find("<!DOCTYPE", 1), std::string::npos) << html;
        // This rule is what the exporter puts between the days when it strings them together
        // itself, so it must not appear when the layout does the repeating.
        EXPECT_EQ(html.find("<hr />"), std::string::npos) << html;
        const std::size_t monday = html.find("[Tag 11.03.");
        const std::size_t tuesday = html.find("[Tag 12.03.");
        const std::size_t wednesday = html.find("[Tag 13.03.");
        ASSERT_NE(monday, std::string::npos) << html;
        ASSERT_NE(tuesday, std::string::npos) << html;
        ASSERT_NE(wednesday, std::string::npos) << html;
        // The positions prove the order of the days, which finding the three texts alone would
        // not.
        EXPECT_LT(monday, tuesday);
        EXPECT_LT(tuesday, wednesday);
        EXPECT_EQ(html.find("[Tag 14.03."), std::string::npos) << "three days were chosen:\n" << html;
        EXPECT_EQ(html.substr(html.size() - 14), "</body></html>");
    }

    // For the information portal the text names the school where the plan's text stands, and
    // ends with its check line; the plan keeps its own text.
    layout = layout_fixture::MakeLayout({{kArtSortierung, 0}, {kArtTextfeld, 1}});
    layout.element(1)->Sort = 'V';
    layout.element(1)->YBezug = 1;
    layout.element(1)->YSizeMax = 2000;
    FillSet(layout.element(1)->Filter);
    // {yn} prints the plan's text. In the portal file the number from Dateiname[0] is expected in
    // its place, so the output reads [4711 11.03. and so on.
    layout.element(2)->Inhalt = "[{yn} {yZx}]";
    ASSERT_TRUE(SavePrintLayout(plan(), layout, folder.path() / "tage.ft"));
    FreePrintLayout(layout);
    plan().PlanText = "Stundenplan 2024";
    p.Infoportal = true;
    p.Dateiname[0] = "4711";
    HtmlExporter e = exporter();
    std::vector<std::string> messages;
    ASSERT_EQ(e.ExportProfile(p, messages), 0);
    const std::string text = readFile(folder.path() / "out" / "Infoportal4711.txt");
    EXPECT_NE(text.find("[4711 11.03."), std::string::npos) << text;
    EXPECT_NE(text.find("[4711 13.03."), std::string::npos) << text;
    EXPECT_NE(text.rfind(";HSH;"), std::string::npos) << text;
    // The replacement lasts only for the rendering. Were it left in the plan, later printouts
    // would carry the portal number.
    EXPECT_EQ(plan().PlanText, "Stundenplan 2024");
}

TEST_F(HtmlExportTest, FreeTextIsAskedAndKeptInTheLayout)
{
    tdruckformat2 layout;
    ASSERT_TRUE(LoadPrintLayout(plan(), layout, folder.path() / "vert_st.ft"));
    int text = 0;
    // Elements are numbered from 1, so 0 can mean "none found yet" and ends the loop at the first
    // text field.
    for (int i = 1; i <= layout.Count && !text; ++i)
        if (layout.element(i) && layout.element(i)->Art == kArtTextfeld)
            text = i;
    ASSERT_GT(text, 0);
    // Whatever follows yE up to the closing brace is the question put to the user.
    layout.element(text)->Inhalt += " {yEHinweis des Tages}";
    ASSERT_TRUE(SavePrintLayout(plan(), layout, folder.path() / "frei.ft"));
    ExportProfile p = localProfile();
    p.Druckformat = (folder.path() / "frei.ft").string();

    ExportEnvironment env;
    env.ctx = &ctx;
    env.plan = &plan();
    std::string asked;
    // Returning false stands for a cancelled question. The export then ends with kExportOther and
    // leaves no page behind.
    env.askFreeText = [&](const std::string& prompt, std::string&) {
        asked = prompt;
        return false;
    };
    std::vector<std::string> messages;
    EXPECT_EQ(HtmlExporter(env).ExportProfile(p, messages), kExportOther);
    EXPECT_EQ(asked, "Hinweis des Tages");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "plan.html"));

    // The answer contains braces on purpose. They delimit codes in a layout, so they are replaced
    // by blanks: "Raum {1}" becomes "Raum  1 ", and the page shows the two blanks as &nbsp; and a
    // space.
    env.askFreeText = [](const std::string&, std::string& answer) {
        answer = "Raum {1}";
        return true;
    };
    ASSERT_EQ(HtmlExporter(env).ExportProfile(p, messages), 0);
    EXPECT_NE(readFile(folder.path() / "out" / "plan.html").find("Raum&nbsp; 1"), std::string::npos)
        << readFile(folder.path() / "out" / "plan.html").substr(0, 2000);
    // The export changes the layout file itself: the answer is stored in place of the question,
    // and the code turns from yE into yER.
    tdruckformat2 saved;
    ASSERT_TRUE(LoadPrintLayout(plan(), saved, folder.path() / "frei.ft"));
    EXPECT_NE(saved.element(text)->Inhalt.find("{yERaum  1 }"), std::string::npos) << saved.element(text)->Inhalt;
}

TEST_F(HtmlExportTest, InfoportalTextEndsWithItsCheckLine)
{
    ExportProfile p = localProfile();
    p.Infoportal = true;
    p.Dateiname[0] = "4711";
    HtmlExporter e = exporter();
    std::vector<std::string> messages;
    ASSERT_EQ(e.ExportProfile(p, messages), 0);
    const std::string text = readFile(folder.path() / "out" / "Infoportal4711.txt");
    const std::size_t last = text.rfind(";HSH;");
    ASSERT_NE(last, std::string::npos);
    // The check value covers everything before the last ;HSH; and not the line it stands in. Text
    // added to the file must therefore go in before the value is computed.
    const std::string body = text.substr(0, last);
    EXPECT_EQ(text.substr(last), ";HSH;" + std::to_string(ComputeCheckValue(body)) + ";\r\n");
    // Line breaks do not count.
    EXPECT_EQ(ComputeCheckValue("ab\r\ncd"), ComputeCheckValue("abcd"));
    // Swapped letters give another value, so the computation depends on position and is no plain
    // sum of the characters.
    EXPECT_NE(ComputeCheckValue("abcd"), ComputeCheckValue("abdc"));
}

TEST_F(HtmlExportTest, OnlyDueProfilesRunWhenAllAreExported)
{
    std::vector<ExportProfile> profiles(3, localProfile());
    profiles[0].Dateiname[0] = "eins.html";
    profiles[1].Dateiname[0] = "zwei.html";
    profiles[1].MitFTP = true;
    // Enough to make this profile due although it holds no password. It is therefore tried, and
    // fails only at the connection.
    profiles[1].Passwortspeichern = true;
    profiles[1].Hostname = "127.0.0.1";
    profiles[1].Port = 1; // nothing listens: the upload fails
    profiles[2].Dateiname[0] = "drei.html";
    // The third profile wants to upload but has neither a password nor the flag for a saved one.
    // It is skipped as a whole, so not even its local file appears.
    profiles[2].MitFTP = true;
    profiles[2].Hostname = "127.0.0.1";
    HtmlExporter e = exporter();
    std::vector<std::string> messages;
    // The skipped profile adds no bit; the result comes from the second one alone.
    EXPECT_EQ(e.RunAllExports(profiles, messages), kExportNoConnection);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "eins.html"));
    // The local file is written before the upload starts and stays when the upload fails.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "zwei.html"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "drei.html"));
    // One message for the failed connection. The skipped profile is reported through lastRun()
    // instead, so a caller that shows only the messages would not learn of it.
    EXPECT_EQ(messages.size(), 1u);
    // The report says per profile what was written, and why the third wrote nothing.
    ASSERT_EQ(e.lastRun().size(), 3u);
    EXPECT_EQ(e.lastRun()[0].written, (std::vector<std::filesystem::path>{folder.path() / "out" / "eins.html"}));
    EXPECT_TRUE(e.lastRun()[2].skipped);
    const std::string report = ExportRunReport(e.lastRun());
    EXPECT_NE(report.find("geschrieben " + (folder.path() / "out" / "eins.html").string() + "; nicht per FTP"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("FTP-Passwort f\xFCr 127.0.0.1 ist weder gespeichert"), std::string::npos) << report;
}

// A run that writes nothing never reads as published: the success lines need a written file,
// the FTP line an uploaded one, and every profile tells what became of it.
TEST_F(HtmlExportTest, TheRunsMessageTellsWhatWasWrittenAndSent)
{
    const std::string plan = (folder.path() / "out" / "plan.html").string();
    struct Case {
        const char* name;
        std::function<void(ExportProfile&)> change;
        std::vector<std::string> said;
        std::vector<std::string> notSaid;
    } cases[] = {
        {"local", [](ExportProfile&) {}, {"Die HTML-Datei(en) wurden erzeugt.\r\n\r\n\"P\": geschrieben " + plan}, {"FTP-\xDC" "bertragungen"}},
        {"no file name", [](ExportProfile& p) { p.Dateiname[0].clear(); },
         {"Fehlerhafter Dateiname", "Im Exportprofil \"P\" ist kein Dateiname angegeben.", "\"P\": keine Datei geschrieben"},
         {"wurden erzeugt"}},
        {"upload without password",
         [](ExportProfile& p) {
             // The empty file name is never complained about here: the missing password has the
             // profile skipped before its names are looked at.
             p.Dateiname[0].clear();
             p.MitFTP = true;
             p.Hostname = "ftp.schule.test";
         },
         {"Es wurde keine HTML-Datei erzeugt und nichts \xFC" "bertragen.", "FTP-Passwort f\xFCr ftp.schule.test ist weder"},
         {"wurden erzeugt", "erfolgreich"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A page left by the previous row could pass for one written in this pass.
        std::filesystem::remove(plan);
        std::vector<ExportProfile> profiles{localProfile()};
        profiles[0].Name = "P";
        c.change(profiles[0]);
        HtmlExporter e = exporter();
        std::vector<std::string> messages;
        const int bits = e.RunAllExports(profiles, messages);
        // The text is put together from three sources, the bits, the record per profile and the
        // messages, and all must come from the same run.
        const std::string text = ExportRunMessage(bits, e.lastRun(), messages);
        for (const std::string& part : c.said)
            EXPECT_NE(text.find(part), std::string::npos) << text;
        for (const std::string& part : c.notSaid)
            EXPECT_EQ(text.find(part), std::string::npos) << text;
    }
}

// A layout named without a folder is found as the print commands find it: in the data folder
// first, then beside the program; ".ft" may be left off; what was looked for is named.
TEST_F(HtmlExportTest, LayoutsAreFoundByNameInTheDataFolderThenBesideTheProgram)
{
    const std::filesystem::path data = folder.path() / "daten";
    const std::filesystem::path program = folder.path() / "programm";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(program);
    ctx.Optionen.vtpfad = data;
    ctx.Programmordner = program;
    // vert_kl lies in both folders and vert_le only beside the program, so the first shows which
    // folder wins and the second that the search goes on.
    for (const auto& file : {data / "vert_kl.ft", program / "vert_kl.ft", program / "vert_le.ft"})
        std::filesystem::copy_file(folder.path() / "vert_st.ft", file);
    struct Case {
        const char* name;
        std::filesystem::path expected; // empty: not found
    };
    const Case cases[] = {
        {"vert_kl", data / "vert_kl.ft"},
        {"vert_kl.ft", data / "vert_kl.ft"},
        {"vert_le", program / "vert_le.ft"},
        {"vert_le.ft", program / "vert_le.ft"},
        {"", {}},
        {"vert_xy", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutLookup lookup = FindSubstLayoutFile(ctx, c.name);
        EXPECT_EQ(lookup.found, !c.expected.empty());
        if (lookup.found) {
            EXPECT_EQ(lookup.file, c.expected);
        }
    }
    // A name with a folder is taken as it stands, without a search in the two places.
    const std::string full = (folder.path() / "vert_st.ft").string();
    EXPECT_EQ(FindSubstLayoutFile(ctx, full).file, folder.path() / "vert_st.ft");

    const std::string text = LayoutNotFoundText(FindSubstLayoutFile(ctx, "vert_xy"));
    EXPECT_EQ(text, "Das Druckformat wurde nicht gefunden: vert_xy\rgesucht im Ordner " + data.string() +
                        " und im Ordner " + program.string() + " (auch mit der Endung .ft)");
    EXPECT_EQ(LayoutNotFoundText(FindSubstLayoutFile(ctx, "")),
              "Das Druckformat wurde nicht gefunden: es ist kein Druckformat angegeben.");

    // The profile keeps the bare name in the file and exports with the layout it names.
    ini->WriteString("Export1", "Druckformat", "vert_le");
    ini->WriteString("Export1", "TempPfad", (folder.path() / "out").string() + "/");
    ini->WriteString("Export1", "Dateiname0", "plan.html");
    ExportProfiles profiles(ctx, plan(), *ini);
    // Reading keeps the bare name. Since vert_le exists only in the program folder, the export
    // further down succeeds only if it searches as FindSubstLayoutFile does.
    EXPECT_EQ(profiles.profile(1).Druckformat, "vert_le");
    std::filesystem::create_directories(folder.path() / "out");
    profiles.profile(1).Start = subst_tests::kMonday;
    HtmlExporter e = exporter();
    std::vector<std::string> messages;
    EXPECT_EQ(e.ExportProfile(profiles.profile(1), messages), 0) << (messages.empty() ? "" : messages.front());
    std::string error;
    profiles.Write(*ini, error);
    // The found path must not be written back: the profile would then be tied to one folder, and a
    // layout added later to the data folder would be ignored.
    EXPECT_EQ(ini->ReadString("Export1", "Druckformat", ""), "vert_le");
}

// A profile that names no server writes its files and uploads nothing: neither a new one (the
// upload is off until a server is named) nor one with the upload ticked and the host left empty.
TEST_F(HtmlExportTest, ExportWithoutAHostWritesTheLocalFileAndUploadsNothing)
{
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "upload ticked, no host" : "new profile");
        auto settings = tnewinifile::CreateEmpty({});
        settings->WriteString("Export1", "Druckformat", "vert_st");
        settings->WriteString("Export1", "TempPfad", (folder.path() / "lokal").string() + "/");
        settings->WriteString("Export1", "Dateiname0", "heute.html");
        if (ticked)
            settings->WriteInteger("Export1", "MitFTP", 1);
        std::filesystem::remove_all(folder.path() / "lokal");
        std::filesystem::create_directories(folder.path() / "lokal");
        ExportProfiles profiles(ctx, plan(), *settings);
        ExportProfile& p = profiles.profile(1);
        // The tick is kept as the user set it. Whether files go up is a separate question for
        // UploadsFiles, which also requires a host.
        EXPECT_EQ(p.MitFTP, ticked);
        EXPECT_FALSE(UploadsFiles(p));
        p.Start = subst_tests::kMonday;
        ExportEnvironment env;
        env.ctx = &ctx;
        env.plan = &plan();
        int uploads = 0;
        // Stands in for the real upload. It counts its calls and answers with a failure, so an
        // unwanted upload would show in the count and in the result bits too.
        env.upload = [&](platform::FtpsConnection&, const platform::FtpsAccount&, const std::string&, const std::string&,
                         const std::filesystem::path&) {
            ++uploads;
            return platform::FtpResult{false, "kein Server", false, true, {}};
        };
        HtmlExporter e(env);
        std::vector<std::string> messages;
        // Without a server there is no password to wait for, so the profile counts as due even
        // with the upload ticked.
        EXPECT_TRUE(HtmlExporter::IsDue(p));
        ASSERT_EQ(e.RunAllExports(profiles.profiles(), messages), 0) << (messages.empty() ? "" : messages.front());
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(uploads, 0);
        const std::string page = readFile(folder.path() / "lokal" / "heute.html");
        EXPECT_NE(page.find("Vertretungspl&auml;ne"), std::string::npos);
        EXPECT_NE(page.find("</body></html>"), std::string::npos);
    }
}

// Adds a real FTP server on the loopback address to the export tests. The server is started in
// each test because the two need different kinds; uploading() then completes the local profile
// with its port and certificate.
class HtmlUploadTest : public HtmlExportTest {
protected:
    void SetUp() override
    {
        // FAIL in SetUp is fatal, so gtest does not run the test body and no server is started
        // without its tools.
        if (!testing_support::LoopbackFtpServerAvailable()) {
            FAIL() << "python3-pyftpdlib, python3-openssl or openssl is missing (tools/setup installs them)";
        }
    }
    ExportProfile uploading(const testing_support::LoopbackFtpServer& server)
    {
        ExportProfile p = localProfile();
        p.MitFTP = true;
        p.Hostname = "127.0.0.1";
        // The port is known only once the server runs, which is why the profile is built from the
        // server and each test first asserts that the port is above 0.
        p.Port = server.port();
        p.Username = "planer";
        p.Passwort = "geheim";
        p.Passive = true;
        p.ftpPfad = "/web";
        // The server's own certificate is handed over as the authority to check against, since no
        // public one vouches for a loopback server.
        p.caFile = server.certificate().string();
        return p;
    }
};

TEST_F(HtmlUploadTest, ExportedFilesArriveWholeOverOneConnection)
{
    testing_support::LoopbackFtpServer server(folder.path() / "srv", {});
    ASSERT_GT(server.port(), 0);
    // The profile's /web is this folder below the server's root, and it is created before the
    // upload needs it.
    std::filesystem::create_directories(server.root() / "web");
    ExportProfile p = uploading(server);
    p.Gesamtdatei = false;
    p.Datum_Name = true;
    p.Tagezahl = 3;
    HtmlExporter e = exporter(kDefaultHtmlHead);
    std::vector<std::string> messages;
    ASSERT_EQ(e.ExportProfile(p, messages), 0) << (messages.empty() ? "" : messages.front());
    // Counts the three day pages only. The stylesheet and the script are not listed, although they
    // are uploaded too.
    ASSERT_EQ(e.written().size(), 3u);
    for (const auto& file : e.written()) {
        EXPECT_EQ(readFile(server.root() / "web" / file.filename()), readFile(file)) << file;
        // The report names each file where it went.
        EXPECT_NE(std::find(e.uploaded().begin(), e.uploaded().end(), "127.0.0.1/web/" + file.filename().string()),
                  e.uploaded().end())
            << file;
    }
    // What the pages link goes up beside them.
    for (const char* linked : {"korva.css", "korva.js"})
        EXPECT_EQ(readFile(server.root() / "web" / linked), readFile(folder.path() / "out" / linked)) << linked;
    // Three pages and two linked files make five transfers, and all of them must share a single
    // login.
    EXPECT_EQ(server.sessions(), 1);
}

TEST_F(HtmlUploadTest, ServerWithoutTlsIsRefused)
{
    // This server offers no encryption. The export must give up with kExportNoConnection and not
    // fall back to sending the password and the page in the clear.
    testing_support::LoopbackFtpServer server(folder.path() / "srv", {.plain = true});
    ASSERT_GT(server.port(), 0);
    std::filesystem::create_directories(server.root() / "web");
    ExportProfile p = uploading(server);
    HtmlExporter e = exporter();
    std::vector<std::string> messages;
    EXPECT_EQ(e.ExportProfile(p, messages), kExportNoConnection);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("keine verschl\xFCsselte Verbindung"), std::string::npos) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(server.root() / "web" / "plan.html"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "plan.html")); // the local file stays
}

} // namespace
