// What the GPN import says about lines it cannot take over.

#include "exchange_timetable/untis_import.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using namespace korva::exchange;

namespace {

const std::string kGpnWeek = "AA11   06\nAA12   06\nAA51 0800 0845 0850 0935 0950 1035 1040 1125 1135 1220 1225 1310 \n";

std::string protocolText(const std::vector<std::string>& protocol)
{
    // One string lets a test search the whole protocol and print it when a check fails.
    std::string all;
    for (const std::string& l : protocol)
        all += l + "\n";
    return all;
}

// An import that reads `file` whatever name it is given.
void readFrom(UntisImport& im, const std::string& file)
{
    // The text is captured by value, because the source is called later, in run, when the
    // parameter of this function may be gone.
    im.fileSource = [file](const std::string&, std::string& out) {
        out = file;
        return true;
    };
}

} // namespace

TEST(GpnReaders, LostLinesAndRefusedShortNamesAreInTheProtocol)
{
    using namespace std::string_literals;
    // ok and protocolLine are independent: an import can succeed and still report lines it had to
    // leave out.
    struct Case {
        const char* what;
        std::string file;
        bool utf8;
        bool ok;
        std::string protocolLine; // empty: no error at all
    };
    const std::string base = kGpnWeek + "00F  ,D,\"Deutsch\",,D,,,,,,\n00K  ,5a,\"Klasse 5a\",,5a,,,,,,\n";
    const std::string ansiTeachers = "00L  ,M\xFC,\"M\xFCller\",,M\xFC,,,,,,\n00L  ,Ab,\"Abel\",,Ab,,,,,,\n00L  ,G\xF6,\"G\xF6tz\",,G\xF6,,,,,,\n";
    // Lost lines leave the import successful, while a control character in a short name stops it.
    // The name is shown with a question mark in place of the character. The s suffix on the last
    // file keeps the text behind the NUL, where a plain literal would end.
    const Case cases[] = {
        {"Windows-1252 read as UTF-8", base + ansiTeachers, true, true,
         "!!! FEHLER !!!   2 Zeilen von plan.gpn sind kein g\xFCltiges UTF-8 und wurden nicht gelesen: Zeile 6, 8. Die "
         "Datei ist vermutlich in Windows-1252 (ANSI) geschrieben. Lesen Sie die Datei ohne die Option UTF-8 ein."},
        {"Windows-1252 read as such", base + ansiTeachers, false, true, ""},
        {"UTF-8 read as UTF-8", base + "00L  ,M\xC3\xBC,\"M\xC3\xBCller\",,M\xC3\xBC,,,,,,\n", true, true, ""},
        {"a control character in a teacher", base + "00L  ,A\x01" "b,\"Abel\",,Ab,,,,,,\n", false, false,
         "!!! FEHLER !!!  Zeile 6 :   Lehrerk\xFCrzel \"A?b\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 1)"},
        {"a NUL in a class", kGpnWeek + "00F  ,D,\"Deutsch\",,D,,,,,,\n00K  ,5\0a,\"Klasse\",,5a,,,,,,\n"s, false, false,
         "!!! FEHLER !!!  Zeile 5 :   Klassenk\xFCrzel \"5?a\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plan = std::make_unique<tdaten2>();
        UntisImport im;
        readFrom(im, c.file);
        std::vector<std::string> protocol;
        EXPECT_EQ(im.run(*plan, "plan.gpn", &protocol, kUntisFormatGpn, c.utf8, false), c.ok) << protocolText(protocol);
        const std::string text = protocolText(protocol);
        if (c.protocolLine.empty()) {
            EXPECT_EQ(text.find("FEHLER"), std::string::npos) << text;
        } else {
            // The line end is part of the search, so nothing may follow the expected text in its
            // line.
            EXPECT_NE(text.find(c.protocolLine + "\n"), std::string::npos) << text;
        }
        // Holds for refused files too: no teacher with such a character may be left in the plan.
        // The NUL is added as a single char, since it would end a plain literal.
        for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
            EXPECT_EQ(plan->teacher(t)->Kuerzel.view().find_first_of("\x01"s + '\0'), std::string_view::npos);
    }
}

// A GPN file cut short is named as incomplete: cut inside a quoted name the import stops,
// cut before the lessons its base data are read but the file is said to be no whole school.
TEST(GpnReaders, AFileCutShortIsNamedIncomplete)
{
    const std::string teachers = kGpnWeek + "00L  ,AB,\"Abel\",,AB,,,,,,\n00L  ,CD,\"Cedel\",,CD,,,,,,\n";
    const std::string lesson = "0U ,1,\nUN02000001\nUf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\n";
    // A quote left open counts as a cut only in the last line with text, and blank lines after it
    // do not change that. With further records behind it, the line is read as it stands and only a
    // warning is given.
    struct Case {
        const char* what;
        std::string file;
        bool ok;
        const char* named; // in the protocol or in `incomplete()`; empty: whole
    } const cases[] = {
        {"ends inside a quoted class name", teachers + "00K  ,5a,\"Klas", false,
         "plan.gpn ist unvollst\xE4ndig: in Zeile 6, ihrer letzten, wird ein Anf\xFChrungszeichen nicht geschlossen"},
        {"ends inside a quoted name, then blank lines", teachers + "00K  ,5a,\"Klas\r\n\r\n", false,
         "plan.gpn ist unvollst\xE4ndig: in Zeile 6, ihrer letzten, wird ein Anf\xFChrungszeichen nicht geschlossen"},
        {"a quote left open in the middle", teachers + "00K  ,5a,\"Klasse 5a,,5a,,,,,,\n00F  ,D,\"Deutsch\",,D,,,,,,\n" + lesson, true,
         "Warnung: Zeile 6 :   In der Zeile wird ein Anf\xFChrungszeichen nicht geschlossen; sie wird gelesen, wie sie steht."},
        {"no lesson records", teachers + "00K  ,5a,\"Klasse 5a\",,5a,,,,,,\n", true, "sie enth\xE4lt keinen Unterricht (0U)"},
        {"whole", teachers + "00K  ,5a,\"Klasse 5a\",,5a,,,,,,\n00F  ,D,\"Deutsch\",,D,,,,,,\n" + lesson, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plan = std::make_unique<tdaten2>();
        UntisImport im;
        readFrom(im, c.file);
        std::vector<std::string> protocol;
        std::string box;
        EXPECT_EQ(im.run(*plan, "plan.gpn", &protocol, kUntisFormatGpn, false, false, &box), c.ok) << protocolText(protocol);
        // Depending on the case the text is in the protocol, in incomplete() or in the message for
        // the box, so the three are searched together.
        const std::string said = protocolText(protocol) + im.incomplete() + box;
        // A successful import alone is not enough: the file without lessons is read with success
        // and still reported as incomplete.
        const bool whole = c.ok && im.incomplete().empty();
        if (whole) {
            // The files that count as whole contain the one lesson, so exactly one unit must have
            // come out of it.
            EXPECT_EQ(plan->EinheitenZahl, 1);
        }
        if (*c.named == '\0') {
            EXPECT_TRUE(whole) << said;
        } else {
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
        }
    }
}
