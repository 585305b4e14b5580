// Files as the other timetable program and its users really hand them over: a page that is no
// export, CSV files cut by semicolons, byte-order marks, a code page other than the option says,
// decimals and codes of real exports, names with letters Windows-1252 lacks, and what the plan
// cannot take named in the protocol.

#include "exchange_timetable/untis_import.h"

#include "exchange_admin/exchange_encoding.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::exchange;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

XmlElement node(std::string name, std::string text = {}, std::vector<XmlElement> children = {})
{
    XmlElement e;
    e.name = std::move(name);
    e.text = std::move(text);
    e.children = std::move(children);
    return e;
}

XmlElement nodeWithId(std::string name, std::string id, std::vector<XmlElement> children = {})
{
    XmlElement e = node(std::move(name), {}, std::move(children));
    e.attributes.emplace_back("id", std::move(id));
    return e;
}

// A small export: one room, subject, teacher and class, and a lesson of them.
XmlElement smallExport(std::vector<XmlElement> extraSections = {}, std::vector<XmlElement> lessonChildren = {})
{
    std::vector<XmlElement> lesson = {node("periods", "2"), nodeWithId("lesson_subject", "SU_D"),
                                      nodeWithId("lesson_teacher", "TR_ABC"), nodeWithId("lesson_classes", "CL_5a")};
    for (XmlElement& c : lessonChildren)
        lesson.push_back(std::move(c));
    std::vector<XmlElement> sections = {
        node("timeperiods", {},
             {nodeWithId("timeperiod", "TP_1_1", {node("day", "1"), node("period", "1"), node("starttime", "0800"),
                                                 node("endtime", "0845")})}),
        node("rooms", {}, {nodeWithId("room", "RM_R101", {node("longname", "Raum 101")})}),
        node("subjects", {}, {nodeWithId("subject", "SU_D", {node("longname", "Deutsch")})}),
        node("teachers", {}, {nodeWithId("teacher", "TR_ABC", {node("surname", "Abel")})}),
        node("classes", {}, {nodeWithId("class", "CL_5a", {node("class_level", "5")})}),
        node("lessons", {}, {nodeWithId("lesson", "LS_100", std::move(lesson))}),
    };
    for (XmlElement& s : extraSections)
        sections.push_back(std::move(s));
    return node("document", {}, std::move(sections));
}

struct PeerRun {
    bool ok = false;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    std::vector<std::string> protocol;

    bool said(std::string_view part) const
    {
        return std::any_of(protocol.begin(), protocol.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    std::string all() const
    {
        std::string text;
        for (const std::string& l : protocol)
            text += l + "\n";
        return text;
    }
};

PeerRun runPeerXml(const XmlElement& doc, const TempDir& dir, int format = kUntisFormatXml, bool utf8 = false)
{
    writeFile(dir / "export.xml", "<document/>");
    PeerRun run;
    UntisImport im;
    im.xmlLoader = [&doc](const std::string&, XmlElement& root, std::string&) {
        root = doc;
        return true;
    };
    run.ok = im.run(*run.plan, (dir / "export.xml").string(), &run.protocol, format, utf8, false);
    return run;
}

PeerRun runPeerGpn(const std::string& bytes, bool utf8)
{
    TempDir dir;
    writeFile(dir / "plan.gpn", bytes);
    PeerRun run;
    UntisImport im;
    run.ok = im.run(*run.plan, (dir / "plan.gpn").string(), &run.protocol, kUntisFormatGpn, utf8, false);
    return run;
}

// The base-data files of the CSV export, to which a test adds or replaces one.
void writeCsvExport(const TempDir& dir)
{
    writeFile(dir / "GPU005.TXT", "\"R101\",\"Raum 101\"\n");
    writeFile(dir / "GPU006.TXT", "\"D\",\"Deutsch\"\n");
    writeFile(dir / "GPU004.TXT", "\"ABC\",\"Abel\"\n");
    writeFile(dir / "GPU003.TXT", "\"5a\",\"Klasse 5a\"\n");
    writeFile(dir / "GPU002.TXT", "100,2,,,5a,ABC,D\n");
    writeFile(dir / "GPU016.TXT", "");
}

const char* const kBom = "\xEF\xBB\xBF";

TEST(UntisPeerGpn, AFileOfAnotherKindIsRefusedNamingTheKindExpected)
{
    const std::pair<std::string, const char*> cases[] = {
        {"<!DOCTYPE html>\n<html><head><title>Stundenplan</title></head>\n<body>00F kein Satz</body></html>\n", "HTML"},
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02", 26), "PNG"},
        {"", "leer"},
    };
    for (const auto& [bytes, kind] : cases) {
        const PeerRun run = runPeerGpn(bytes, false);
        EXPECT_FALSE(run.ok) << kind;
        EXPECT_TRUE(run.said("plan.gpn ist keine GPN-Datei von UNTIS: sie enth\xE4lt keinen ihrer Datens\xE4tze"))
            << kind << "\n" << run.all();
        EXPECT_EQ(run.plan->EinheitenZahl, 0) << kind;
    }
    // One record of the format is enough to be read as a GPN file.
    EXPECT_TRUE(runPeerGpn("00F  ,D,\"Deutsch\"\n", false).ok);
}

TEST(UntisPeerXml, ADocumentThatIsNoExportIsRefusedNamingTheKindExpected)
{
    const std::pair<XmlElement, const char*> cases[] = {
        {node("html", {}, {node("body", "Anmeldung")}), "<html>"},
        {node("document", {}, {node("general", {}, {node("schoolname", "Schule")})}), "<document>"},
    };
    for (const auto& [doc, root] : cases) {
        TempDir dir;
        const PeerRun run = runPeerXml(doc, dir);
        EXPECT_FALSE(run.ok) << root;
        EXPECT_TRUE(run.said(std::string("export.xml ist kein XML-Export von UNTIS: ihr Dokumentelement ") + root
                             + " enth\xE4lt keinen der Abschnitte timeperiods, rooms, subjects, teachers, classes und lessons. "
                               "Erwartet wird der XML-Export von UNTIS"))
            << run.all();
        // Nothing but the import's own placeholders.
        EXPECT_LE(run.plan->LehrerZahl, 1) << root;
        EXPECT_LE(run.plan->KlassenZahl, 1) << root;
        EXPECT_EQ(run.plan->EinheitenZahl, 0) << root;
    }
}

TEST(UntisPeerXml, TargetHoursSalutationAndHomeRoomAsRealExportsWriteThem)
{
    struct Teacher {
        const char* id;
        const char* weektarget;
        const char* gender;
        int hours;
        int salutation;
    };
    const Teacher teachers[] = {
        {"TR_DEC", "26.000", "F", 26, 1},  // hours with decimals, a woman as the export writes her
        {"TR_THO", "23500", "W", 23, 1},   // thousandths, and the older letter
        {"TR_HALF", "12.750", "M", 12, 2}, // a fraction of an hour is cut
        {"TR_NONE", "", "X", 0, 0},
    };
    std::vector<XmlElement> list;
    for (const Teacher& t : teachers)
        list.push_back(nodeWithId("teacher", t.id, {node("surname", t.id), node("weektarget", t.weektarget), node("gender", t.gender)}));
    XmlElement doc = node(
        "document", {},
        {node("rooms", {}, {nodeWithId("room", "RM_R101"), nodeWithId("room", "RM_R 10a")}),
         node("teachers", {}, std::move(list)),
         node("classes", {},
              {nodeWithId("class", "CL_10a", {nodeWithId("class_room", "RM_R 10a")}),
               nodeWithId("class", "CL_5b", {node("class_room", "R101")}), nodeWithId("class", "CL_6c")})});
    TempDir dir;
    const PeerRun run = runPeerXml(doc, dir);
    ASSERT_TRUE(run.ok) << run.all();
    for (const Teacher& t : teachers) {
        const std::uint16_t n = FindEntityByShortName(*run.plan, EntityKind::Teachers, std::string(t.id + 3).substr(0, 5));
        ASSERT_NE(n, 0) << t.id;
        EXPECT_EQ(run.plan->teacher(n)->SollStunden, t.hours) << t.id;
        EXPECT_EQ(run.plan->teacher(n)->Anrede, t.salutation) << t.id;
    }
    const std::pair<const char*, const char*> homes[] = {{"10a", "R 10a"}, {"5b", "R101"}, {"6c", nullptr}};
    for (const auto& [klasse, room] : homes) {
        const std::uint16_t k = FindEntityByShortName(*run.plan, EntityKind::Classes, klasse);
        ASSERT_NE(k, 0) << klasse;
        EXPECT_EQ(run.plan->schoolClass(k)->Klassenraum, room ? FindEntityByShortName(*run.plan, EntityKind::Rooms, room) : 0)
            << klasse;
    }
}

TEST(UntisPeerXml, WhatThePlanCannotTakeIsNamedOncePerKindWithItsCount)
{
    XmlElement doc = smallExport(
        {node("holidays", {}, {nodeWithId("holiday", "HO_1"), nodeWithId("holiday", "HO_2")}),
         node("students", {}, {nodeWithId("student", "ST_1"), nodeWithId("student", "ST_2"), nodeWithId("student", "ST_3")})},
        {node("occurence", "A"), node("occurence", "A")});
    // A second lesson of the same kind of fortnightly lesson.
    XmlElement second = nodeWithId("lesson", "LS_200",
                                   {node("periods", "1"), nodeWithId("lesson_subject", "SU_D"),
                                    nodeWithId("lesson_teacher", "TR_ABC"), nodeWithId("lesson_classes", "CL_5a"),
                                    node("occurence", "B")});
    for (XmlElement& s : doc.children)
        if (s.name == "lessons")
            s.children.push_back(second);
    TempDir dir;
    const PeerRun run = runPeerXml(doc, dir);
    ASSERT_TRUE(run.ok) << run.all();
    const std::vector<std::string> lines = {
        "     Hinweis:  Nicht \xFC" "bernommen: der Abschnitt <holidays> mit 2 Eintr\xE4gen; diese Daten kennt der Stundenplan nicht.",
        "     Hinweis:  Nicht \xFC" "bernommen: der Abschnitt <students> mit 3 Eintr\xE4gen; diese Daten kennt der Stundenplan nicht.",
        "     Hinweis:  Nicht \xFC" "bernommen: die Angabe <occurence> bei 2 Unterrichten; sie werden ohne diese Angabe "
        "\xFC" "bernommen (im Wochenwechsel also jede Woche).",
    };
    for (const std::string& l : lines)
        EXPECT_EQ(std::count(run.protocol.begin(), run.protocol.end(), l), 1) << l << "\n" << run.all();
    EXPECT_EQ(run.plan->EinheitenZahl, 2) << "both lessons are taken, weekly";
}

// SP(J)K and SP(J) share their first five letters; the second is taken as SP?1, and its lesson
// goes to SP?1 as the warning says.
TEST(UntisPeerXml, ALessonOfTheSecondOfTwoSimilarNamesReachesItsReplacement)
{
    XmlElement doc = smallExport();
    for (XmlElement& s : doc.children) {
        if (s.name == "subjects")
            s.children = {nodeWithId("subject", "SU_SP(J)K"), nodeWithId("subject", "SU_SP(J)")};
        if (s.name == "lessons")
            s.children[0].children[1] = nodeWithId("lesson_subject", "SU_SP(J)");
    }
    TempDir dir;
    const PeerRun run = runPeerXml(doc, dir);
    ASSERT_TRUE(run.ok) << run.all();
    EXPECT_TRUE(run.said("SP?1")) << run.all();
    ASSERT_EQ(run.plan->EinheitenZahl, 1);
    EXPECT_EQ(run.plan->subject(run.plan->unit(1)->Fach)->Kuerzel.view(), "SP?1");
}

TEST(UntisPeerCsv, AFileCutByAnotherSeparatorIsRefusedWithItsLineAndTheFieldsExpected)
{
    struct Case {
        const char* file;
        std::string text;
        const char* said;
        bool ok; // the lessons' step goes on without them
    };
    const Case cases[] = {
        {"GPU004.TXT", "\"BraF\";\"Brandt\";;;\"TS 3\"\n\"Mei\";\"Meier\"\n",
         "GPU004.TXT konnte nicht geladen werden (keine Zeile hat die erwarteten Felder: Zeile 1 hat 1 "
         "Feld, erwartet werden mindestens 2 durch Kommas getrennte Felder; die Datei ist mit Semikolons getrennt)",
         false},
        {"GPU005.TXT", "\"TS 3\"\t\"Turnhalle\"\t\t40\n",
         "(keine Zeile hat die erwarteten Felder: Zeile 1 hat 1 Feld, erwartet werden mindestens 2 durch Kommas getrennte "
         "Felder; die Datei ist mit Tabulatoren getrennt)",
         false},
        {"GPU002.TXT", "\n100;2;;;5a;ABC;D\n",
         "(keine Zeile hat die erwarteten Felder: Zeile 2 hat 1 Feld, erwartet werden mindestens 7 durch Kommas getrennte "
         "Felder; die Datei ist mit Semikolons getrennt)",
         true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeCsvExport(dir);
        writeFile(dir / c.file, c.text);
        const PeerRun run = runPeerXml(smallExport(), dir, kUntisFormatXmlCsv);
        EXPECT_EQ(run.ok, c.ok) << c.file;
        EXPECT_TRUE(run.said(c.said)) << c.file << "\n" << run.all();
        EXPECT_EQ(FindEntityByShortName(*run.plan, EntityKind::Teachers, "\"BraF"), 0);
    }
}

TEST(UntisPeerCsv, AByteOrderMarkIsNoPartOfTheFirstName)
{
    for (const bool utf8 : {false, true}) {
        TempDir dir;
        writeCsvExport(dir);
        writeFile(dir / "GPU005.TXT", std::string(kBom) + "\"TS 3\",\"Turnhalle\"\n\"R101\",\"Raum 101\"\n");
        writeFile(dir / "GPU003.TXT", std::string(kBom) + "\"10a\",\"Klasse 10a\"\n");
        const PeerRun run = runPeerXml(smallExport(), dir, kUntisFormatXmlCsv, utf8);
        ASSERT_TRUE(run.ok) << run.all();
        EXPECT_NE(FindEntityByShortName(*run.plan, EntityKind::Rooms, "TS 3"), 0) << utf8 << "\n" << run.all();
        EXPECT_NE(FindEntityByShortName(*run.plan, EntityKind::Classes, "10a"), 0) << utf8;
        for (std::uint16_t r = 1; r <= run.plan->RaeumeZahl; ++r)
            EXPECT_EQ(run.plan->room(r)->Kuerzel.view().find_first_of("?\xEF"), std::string_view::npos) << utf8;
    }
}

// With the UTF-8 option on, a file in Windows-1252 with an "ß" is read in its own code page and
// the protocol names the code page and the first line that is no UTF-8.
TEST(UntisPeerCsv, AWindows1252FileUnderTheUtf8OptionIsReadInItsOwnCodePage)
{
    TempDir dir;
    writeCsvExport(dir);
    writeFile(dir / "GPU005.TXT", "\"R101\",\"Raum 101\"\n\"GR\",\"Gro\xDF" "raum\"\n");
    const PeerRun run = runPeerXml(smallExport(), dir, kUntisFormatXmlCsv, true);
    ASSERT_TRUE(run.ok) << run.all();
    const std::uint16_t r = FindEntityByShortName(*run.plan, EntityKind::Rooms, "GR");
    ASSERT_NE(r, 0);
    EXPECT_EQ(run.plan->room(r)->Langname.view(), "Gro\xDF" "raum");
    EXPECT_TRUE(run.said("   Warnung:  GPU005.TXT ist nicht in UTF-8 geschrieben (Zeile 2 ist kein g\xFCltiges UTF-8) und wird "
                         "als Windows-1252 (ANSI) gelesen."))
        << run.all();
    EXPECT_FALSE(run.said("kein Raumk\xFCrzel"));
}

// Field 31 of the teachers' file: 1 a woman, 2 a man; anything else leaves the salutation.
TEST(UntisPeerCsv, TheSalutationFollowsTheCodesOfTheExport)
{
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"2", 2}, {"", 0}, {"9", 0}};
    TempDir dir;
    writeCsvExport(dir);
    std::string teachers;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        teachers += "\"T" + std::to_string(i) + "\",\"Name\"" + std::string(29, ',') + cases[i].first + "\n";
    writeFile(dir / "GPU004.TXT", teachers);
    const PeerRun run = runPeerXml(smallExport(), dir, kUntisFormatXmlCsv);
    ASSERT_TRUE(run.ok) << run.all();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::uint16_t t = FindEntityByShortName(*run.plan, EntityKind::Teachers, "T" + std::to_string(i));
        ASSERT_NE(t, 0);
        EXPECT_EQ(run.plan->teacher(t)->Anrede, cases[i].second) << "field 31 = " << cases[i].first;
    }
}

const std::string kPeerWeek = "AA11   04\nAA51 0800 0845 0850 0935 0950 1035 1040 1125 \n";

TEST(UntisPeerGpn, AByteOrderMarkIsNoPartOfTheFirstRecord)
{
    for (const bool utf8 : {false, true}) {
        const PeerRun run = runPeerGpn(std::string(kBom) + kPeerWeek + "00L  ,M\xC3\xBC,\"M\xC3\xBCller\",,M\xC3\xBC,,,,,,\n", utf8);
        ASSERT_TRUE(run.ok) << run.all();
        EXPECT_EQ(run.plan->TageZahl, 1) << utf8;
        EXPECT_EQ(run.plan->StundenProTag, 4) << utf8;
        EXPECT_NE(FindEntityByShortName(*run.plan, EntityKind::Teachers, "M\xFC"), 0) << utf8 << "\n" << run.all();
        EXPECT_EQ(run.said("Byte Order Mark"), !utf8) << run.all();
    }
}

TEST(UntisPeerGpn, LettersWindows1252LacksBecomeTheNearestAndTheNamesAreListed)
{
    const std::string body = kPeerWeek + "00L  ,YIL,\"Y\xC4\xB1lmaz\",,YIL,,,,,,\n"
                             "00L  ,LUK,\"\xC5\x81ukasz\",,LUK,,,,,,\n"
                             "00L  ,MUE,\"M\xC3\xBCller\",,MUE,,,,,,\n";
    const PeerRun run = runPeerGpn(body, true);
    ASSERT_TRUE(run.ok) << run.all();
    const std::pair<const char*, const char*> names[] = {{"YIL", "Yilmaz"}, {"LUK", "Lukasz"}, {"MUE", "M\xFCller"}};
    for (const auto& [shortName, name] : names)
        EXPECT_EQ(run.plan->teacher(FindEntityByShortName(*run.plan, EntityKind::Teachers, shortName))->Name.view(), name);
    EXPECT_TRUE(run.said("     Hinweis:  Zeichen, die Windows-1252 nicht kennt, wurden durch den n\xE4" "chsten Buchstaben "
                         "(sonst \"?\") ersetzt: Yilmaz (Zeile 3), Lukasz (Zeile 4). Die Namen nach dem Einlesen in den "
                         "Stammdaten pr\xFC" "fen."))
        << run.all();
}

} // namespace

namespace {

// The import's own lines as the conversion's manual and users know them come first, word for
// word; what to do follows as a sentence of its own.
TEST(UntisProtocolTexts, TheImportsOwnLineComesFirstAndTheAdviceAfterIt)
{
    const std::pair<std::string, const char*> cases[] = {
        {UntisDuplicateText(kUntisTeacherWords, "MUELLERS", "MU?1"), "Doppeltes Lehrerk\xFCrzel MUELLERS wird ersetzt durch MU?1"},
        {UntisDuplicateText(kUntisRoomWords, "R101", "R11"), "Doppeltes Raumk\xFCrzel R101 wird ersetzt durch R11"},
        {UntisDuplicateText(kUntisSubjectWords, "SP(J)", "SP?1"), "Doppeltes Fachk\xFCrzel SP(J) wird ersetzt durch SP?1"},
        {UntisDuplicateText(kUntisClassWords, "5a", "5a1"), "Doppeltes Klassenk\xFCrzel 5a wird ersetzt durch 5a1"},
        {UntisDuplicateText(kUntisSubjectWords, "D", "D?1", "F\xE4" "cherk\xFCrzel"), "Doppeltes F\xE4" "cherk\xFCrzel D wird ersetzt durch D?1"},
        {UntisTableFullText(kUntisTeacherWords, "MEI"), "Keine weitere Lehrkraft m\xF6glich MEI"},
        {UntisTableFullText(kUntisSubjectWords, "D"), "Kein weiteres Fach m\xF6glich D"},
        {UntisTableFullText(kUntisClassWords, "5a"), "Keine weitere Klasse m\xF6glich 5a"},
        {UntisTableFullText(kUntisRoomWords, "R1"), "Kein weiterer Raum m\xF6glich R1"},
        {UntisMissingNameText(kUntisRoomWords, "R 1"), "Ung\xFCltiges Raumk\xFCrzel R 1"},
        {UntisMissingNameText(kUntisTeacherWords, ""), "Ung\xFCltiges Lehrerk\xFCrzel"},
        {UntisUnknownText(kUntisSubjectWords, "X", kUntisLessonRefused), "Unbekanntes Fach X"},
        {UntisUnknownText(kUntisTeacherWords, "NIEMAND", kUntisLessonRefused), "Unbekannter Lehrer NIEMAND"},
        {UntisUnknownText(kUntisTeacherWords, "XY", kUntisLessonRefused, "Unbekannte Lehrkraft"), "Unbekannte Lehrkraft XY"},
        {UntisUnknownText(kUntisClassWords, "9z", kUntisLessonRefused), "Unbekannte Klasse 9z"},
        {UntisUnknownText(kUntisRoomWords, "R9", kUntisLessonRefused), "Unbekannter Raum R9"},
        {UntisBadHoursText(""), "Ung\xFCltige Stundenzahl! Wird abge\xE4ndert in 2 WS"},
        {UntisBadHoursText("00"), "Ung\xFCltige Stundenzahl 00! Wird abge\xE4ndert in 2 WS"},
        {UntisNoGradeText("AG"), "Klasse AG   Klassenstufe ist 0"},
    };
    for (const auto& [text, own] : cases) {
        ASSERT_TRUE(text.starts_with(own)) << text;
        const std::string rest = text.substr(std::string_view(own).size());
        // A full stop ends the line of its own; the advice begins as a sentence.
        ASSERT_GE(rest.size(), 3u) << text;
        EXPECT_EQ(rest.substr(0, 2), ". ") << text;
        EXPECT_TRUE(rest[2] >= 'A' && rest[2] <= 'Z') << text;
    }
}

} // namespace

namespace {

// The lines of the lesson reader, builder and placer and of the supervision places of a GPN file
// begin with the conversion's texts; what to do follows as a sentence of its own.
TEST(UntisProtocolTexts, TheLessonLinesOfAGpnFileBeginWithTheConversionsTexts)
{
    const std::string base = kPeerWeek + "00R  ,R1,\"Raum 1\",,R1,,,,,,\n00F  ,D,\"Deutsch\",,D,,,,,,\n"
                             "00L  ,AB,\"Abel\",,AB,,,,,,\n00L  ,CD,\"Cedel\",,CD,,,,,,\n"
                             "00K  ,5a,\"5a\",,5a,,,,,,\n00K  ,5b,\"5b\",,5b,,,,,,\n";
    const auto lesson = [](int number, const char* teacher, const char* klasse, const char* time) {
        return "0U ," + std::to_string(number) + ",\nUN01000001\nUf ,,D,\nUk ,," + klasse + ",\nUl ,," + teacher
             + ",\nUz01010101\nUZ  ," + time + ",,R1\n";
    };
    // A lesson record of number 1 with the given sub-records after its hours.
    const auto record = [](int number, const char* lines) { return "0U ," + std::to_string(number) + ",\nUN01000001\n" + lines; };
    // The line number a record appended to the body gets.
    const auto next = [](const std::string& body) { return std::to_string(std::count(body.begin(), body.end(), '\n') + 1); };
    const auto filled = [&](const char* tag, const char* prefix, std::size_t count) {
        std::string body = base;
        for (std::size_t n = 1; n <= count; ++n) {
            const std::string name = prefix + std::to_string(n);
            body += std::string(tag) + "  ," + name + ",\"" + name + "\",," + name + ",,,,,,\n";
        }
        return body;
    };
    const std::string fullClasses = filled("00K", "K", kMaxKlassen - 2);
    const std::string fullTeachers = filled("00L", "T", kMaxLehrer - 2);
    const std::string fullSubjects = filled("00F", "F", kMaxFaecher - 1);
    std::string places = base;
    for (std::size_t n = 1; n <= kMaxAufsichtsorte + 1; ++n)
        places += "00H  ,G" + std::to_string(n) + ",\"Gang\"\n";
    struct Case {
        const char* what;
        std::string body;
        bool pseudo;
        std::string start;
    };
    const Case cases[] = {
        {"the same teacher, class and subject twice", base + lesson(1, "AB", "5a", "1/1") + lesson(2, "AB", "5a", "1/2"), false,
         "   Warnung: Unterricht 2  Doppelte Unterrichtseinheit. Das Fach D wird durch D?1 ersetzt. "},
        {"the same teacher, class and subject twice and no room for a replacement subject",
         fullSubjects + lesson(1, "AB", "5a", "1/1") + lesson(2, "AB", "5a", "1/2"), false,
         "!!! FEHLER !!!  Unterricht 2  Doppelte Unterrichtseinheit;Korrektur gescheitert. "},
        {"a room taken at that time", base + lesson(1, "AB", "5a", "1/1") + lesson(2, "CD", "5b", "1/1"), false,
         "   Warnung: Unterricht 2  Zeit: 1/1 Raumplan R1 ist schon belegt! Wird ohne Raum verplant. "},
        {"a teacher taken at that time", base + lesson(1, "AB", "5a", "1/1") + lesson(2, "AB", "5b", "1/1"), false,
         "   Warnung: Unterricht 2   Zeit: 1/1 Lehrerplan AB schon belegt! "},
        {"a class taken at that time", base + lesson(1, "AB", "5a", "1/1") + lesson(2, "CD", "5a", "1/1"), false,
         "   Warnung: Unterricht 2   Zeit: 1/1 Klassenplan 5a schon belegt! "},
        {"a class taken at that time, with pseudo units", base + lesson(1, "AB", "5a", "1/1") + lesson(2, "CD", "5a", "1/1"), true,
         "PR\xDC" "FEN:  Unterricht 2  Unterricht wird in eine PSEUDOEINHEIT umgewandelt. "},
        {"lesson number 0", base + "0U ,0,\n", false, "!!! FEHLER !!!  Zeile 9 :   Ung\xFCltige Unterrichtsnummer 0. "},
        {"no class", base + record(1, "Uf ,,D,\nUl ,,AB,\nUz01010101\n"), false,
         "     Hinweis: Zeile 13 :  Unterricht 1  Ersatzklasse K?1 eingesetzt! "},
        {"no class and no room for one", fullClasses + record(1, "Uf ,,D,\nUl ,,AB,\nUz01010101\n"), false,
         "!!! FEHLER !!!  Zeile " + std::to_string(std::stoi(next(fullClasses)) + 4)
             + " :  Unterricht 1  Keine Klasse vorhanden und eintragbar. "},
        {"no teacher", base + record(1, "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz00010101\n"), false,
         "     Hinweis: Zeile 14 :  Unterricht 1  Ersatzlehrkraft L??1 eingesetzt! "},
        {"no teacher and no room for one", fullTeachers + record(1, "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz00010101\n"), false,
         "!!! FEHLER !!!  Zeile " + std::to_string(std::stoi(next(fullTeachers)) + 5)
             + " :  Unterricht 1  Eintrag eines Ersatzlehrers gescheitert. "},
        {"no subject", base + record(1, "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010100\n"), false,
         "!!! FEHLER !!!  Zeile 14 :  Unterricht 1  Ung\xFCltiges Fach in Zuordnung. "},
        {"time without day", base + record(1, "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ  ,0/1,\n"), false,
         "!!! FEHLER !!!  Zeile 15 :  Unterricht 1  Ung\xFCltige Zeitangabe. "},
        {"unknown room of a time", base + record(1, "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ  ,1/1,,R9\n"), false,
         "   Warnung: Zeile 15 :  Unterricht 1  Unbekannter Raum in Verplanung: R9. "},
        {"time beyond the week", base + lesson(1, "AB", "5a", "2/1"), false,
         "   Warnung: Unterricht 1   Zeit: 2/1 Fehler bei Zeitumwandlung, Stunde nicht verplant. "},
        {"class-collision mark at a free slot", base + record(1, "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ 1 ,1/1,\n"), false,
         "PR\xDC" "FEN:  Unterricht 1  Zeit: 1/1 Trotz Kl.Koll.zeichen verplant! "},
        {"class-collision mark at a taken slot",
         base + lesson(1, "AB", "5a", "1/1") + record(2, "Uf ,,D,\nUk ,,5a,\nUl ,,CD,\nUz01010101\nUZ 1 ,1/1,\n"), false,
         "   Warnung: Unterricht 2  Zeit: 1/1 Klassenkollisionen sind in KORVA nicht verplanbar. "},
        {"supervision place without name", base + "00H  ,,\n", false,
         "   Warnung: Zeile 9 :    Ung\xFCltiger Aufsichtsort (Gang). "},
        {"one supervision place too many", places, false,
         "   Warnung: Zeile " + std::to_string(9 + kMaxAufsichtsorte) + " :    Kein weiterer Aufsichtsort m\xF6glich G"
             + std::to_string(kMaxAufsichtsorte + 1) + ". "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "plan.gpn", c.body);
        PeerRun run;
        UntisImport im;
        im.pseudoUnits = c.pseudo;
        run.ok = im.run(*run.plan, (dir / "plan.gpn").string(), &run.protocol, kUntisFormatGpn, false, false);
        // The advice after the conversion's text begins as a sentence.
        EXPECT_TRUE(std::any_of(run.protocol.begin(), run.protocol.end(), [&](const std::string& l) {
            return l.starts_with(c.start) && l.size() > c.start.size() && l[c.start.size()] >= 'A' && l[c.start.size()] <= 'Z';
        })) << c.what << "\n" << run.all();
    }
    // A class record without a short name gets one.
    const PeerRun run = runPeerGpn(base + "00K  ,,\"Ohne\"\n", false);
    EXPECT_TRUE(run.said("   Warnung: Zeile 9 :   Fehlendes Klassenk\xFCrzel wird erg\xE4nzt durch 1. ")) << run.all();
}

// A time wish of an entry the base data lack names the entry's kind in the conversion's words.
TEST(UntisProtocolTexts, TimeWishesOfUnknownEntriesBeginWithTheConversionsTexts)
{
    TempDir dir;
    writeCsvExport(dir);
    writeFile(dir / "GPU016.TXT", "L,NIEMAND,1,1,1\nK,9z,1,1,1\nR,R999,1,1,1\nL,ABC,0,1,1\n");
    const PeerRun run = runPeerXml(smallExport(), dir, kUntisFormatXmlCsv);
    const char* const starts[] = {
        "   Warnung: Zeile 1 :   Ung\xFCltiger Lehrername bei Zeitwunscheintrag NIEMAND. GPU016.TXT: Die Lehrkraft NIEMAND ",
        "   Warnung: Zeile 2 :   Ung\xFCltiger Klassenname bei Zeitwunscheintrag 9z. GPU016.TXT: Die Klasse 9z ",
        "   Warnung: Zeile 3 :   Ung\xFCltiger Raumname bei Zeitwunscheintrag R999. GPU016.TXT: Der Raum R999 ",
        "   Warnung: Zeile 4 :   Ung\xFCltiger Zeitwunscheintrag ABC. GPU016.TXT: Der Zeitwunsch f\xFCr die Lehrkraft ABC ",
    };
    for (const char* start : starts)
        EXPECT_TRUE(std::any_of(run.protocol.begin(), run.protocol.end(), [&](const std::string& l) {
            return l.starts_with(start) && l.ends_with(".");
        })) << start << "\n" << run.all();
}

} // namespace
