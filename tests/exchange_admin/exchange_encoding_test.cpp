/*
 * Covers the checks a file's bytes and identifiers go through on import. The tests find control
 * characters in identifiers, decode lines as UTF-8 or Windows-1252 with lists of the lines that
 * failed or were changed, and tell foreign file types by their content. Each test runs a table of
 * inputs and expected results. Expected German messages are written in Windows-1252, so an umlaut
 * is one escaped byte in them, whereas UTF-8 input needs two.
 */
#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/foreign_file_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korva::exchange;

TEST(ExchangeIdentifiers, ControlCharactersAreFoundAndNamed)
{
    using namespace std::string_literals;
    // One identifier with the index of its first control character and the message for it; npos
    // and an empty message mean that it is fine.
    struct Case {
        std::string identifier;
        std::size_t at;
        std::string problem;
    };
    // The index counts from 0 but the message from 1, so index 2 reads as "Stelle 3". Each control
    // character is shown as "?", yet only the first is reported, as in "X\r\n". The s suffix keeps
    // the NUL byte, at which a plain literal would end. Space and "~" lie just inside the
    // permitted range, 1F and 7F just outside.
    const Case cases[] = {
        {"M\xFCl", std::string::npos, ""},
        {"", std::string::npos, ""},
        {"A B~", std::string::npos, ""},
        {"AB\0"s, 2, "K\xFCrzel \"AB?\" enth\xE4lt an Stelle 3 ein Steuerzeichen (Code 0)"},
        {"\tX", 0, "K\xFCrzel \"?X\" enth\xE4lt an Stelle 1 ein Steuerzeichen (Code 9)"},
        {"X\r\n", 1, "K\xFCrzel \"X??\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 13)"},
        {"Ma\x7F", 2, "K\xFCrzel \"Ma?\" enth\xE4lt an Stelle 3 ein Steuerzeichen (Code 127)"},
        {"\x1F", 0, "K\xFCrzel \"?\" enth\xE4lt an Stelle 1 ein Steuerzeichen (Code 31)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(FindControlCharacter(c.identifier), c.at);
        EXPECT_EQ(ControlCharacterProblem(c.identifier), c.problem);
    }
    // Windows-1252 letters above 127 are no control characters, whatever their code.
    for (int b = 0x80; b <= 0xFF; ++b)
        EXPECT_FALSE(IsControlCharacter(static_cast<char>(b))) << b;
    // The second argument replaces the word "Kürzel" at the start of the message.
    EXPECT_EQ(ControlCharacterProblem("L\0"s, "Lehrerk\xFCrzel"),
              "Lehrerk\xFCrzel \"L?\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 0)");
}

TEST(ExchangeDecoding, LinesThatAreNoUtf8AreNumberedAndNamed)
{
    // The undecodable line numbers count from 1, and the message is the one built from that list
    // for a file named x.txt.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::size_t> undecodable;
        std::string message;
    };
    std::string eleven;
    for (int i = 1; i <= 12; ++i)
        eleven += i == 2 ? "ok\n" : "M\xFCller\n";
    // CR, LF and CR LF each end one line, so the third case has four lines and not five. The
    // message has a singular and a plural form, and after ten numbers it gives only the count of
    // the rest.
    const Case cases[] = {
        {"clean UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "a\xC3\xA4\r\nb\n", {}, ""},
        {"one Windows-1252 line", "kopf\r\nM\xFCller\r\nok\r\n", {2},
         "Zeile 2 von x.txt ist kein g\xFCltiges UTF-8 und wurde nicht gelesen. Die Datei ist vermutlich in "
         "Windows-1252 (ANSI) geschrieben."},
        {"lines counted over CR, LF and CR LF", "\xE4\r\xE4\n\xE4\r\nok", {1, 2, 3},
         "3 Zeilen von x.txt sind kein g\xFCltiges UTF-8 und wurden nicht gelesen: Zeile 1, 2, 3. Die Datei ist "
         "vermutlich in Windows-1252 (ANSI) geschrieben."},
        {"the first ten named", eleven, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         "11 Zeilen von x.txt sind kein g\xFCltiges UTF-8 und wurden nicht gelesen: Zeile 1, 3, 4, 5, 6, 7, 8, 9, 10, "
         "11 und 1 weitere. Die Datei ist vermutlich in Windows-1252 (ANSI) geschrieben."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::size_t> undecodable;
        const auto lines = DecodeLines(c.bytes, TextEncoding::Utf8, undecodable);
        EXPECT_EQ(undecodable, c.undecodable);
        // A bad line keeps its place as an empty one, so the numbers of later lines still match
        // the file. The list counts from 1 and the vector from 0, hence n - 1.
        for (std::size_t n : undecodable)
            EXPECT_EQ(lines.at(n - 1), "") << "line " << n << " reads as empty, as before";
        EXPECT_EQ(UndecodableLinesMessage("x.txt", undecodable, TextEncoding::Utf8), c.message);
        std::vector<std::size_t> ansi;
        (void)DecodeLines(c.bytes, TextEncoding::Windows1252, ansi);
        EXPECT_TRUE(ansi.empty()) << "Windows-1252 has a character for every byte";
    }
}

// Letters Windows-1252 lacks become their nearest letter; the ones it has stay, and what has no
// near letter becomes '?'. Either way the line is marked as changed.
TEST(ExchangeDecoding, LettersWindows1252LacksBecomeTheirNearestLetter)
{
    struct Case {
        const char* utf8;
        std::string cp1252;
        bool adjusted;
    };
    // Some literals are split, such as "\x9F" "ak", because a hex escape would otherwise swallow
    // the following letter a as another digit. The last case shows that a question mark already in
    // the text does not count as a change.
    const Case cases[] = {
        {"Y\xC4\xB1lmaz", "Yilmaz", true},              // dotless i
        {"\xC5\x81ukasz", "Lukasz", true},              // L with stroke
        {"Ba\xC5\x9F" "ak", "Basak", true},             // s cedilla
        {"Do\xC4\x9F" "an", "Dogan", true},             // g breve
        {"Miki\xC4\x87", "Mikic", true},                // c acute
        {"\xC8\x98tefan", "Stefan", true},              // S comma below
        {"\xC5\xA0" "ari\xC4\x87", "\x8A" "aric", true}, // S caron is in Windows-1252 and stays
        {"M\xC3\xBCller \xE2\x82\xAC", "M\xFCller \x80", false},
        {"\xE4\xB8\xAD", "?", true},
        {"wer?", "wer?", false},
    };
    for (const Case& c : cases) {
        // Starts with the opposite of the expected value, so the test fails if the function leaves
        // the flag untouched.
        bool adjusted = !c.adjusted;
        EXPECT_EQ(Utf8LineToCp1252(c.utf8, &adjusted), c.cp1252) << c.utf8;
        EXPECT_EQ(adjusted, c.adjusted) << c.utf8;
    }
    std::vector<std::size_t> undecodable, adjusted;
    const auto lines = DecodeLines("Abel\nY\xC4\xB1lmaz\nM\xC3\xBCller\n\xC5\x81ukasz", TextEncoding::Utf8, undecodable, adjusted);
    EXPECT_EQ(lines[1], "Yilmaz");
    EXPECT_EQ(adjusted, (std::vector<std::size_t>{2, 4}));
    EXPECT_TRUE(undecodable.empty());
}

// Files that are plainly no export text are told by their head; texts of every encoding the
// exports use stay texts, umlauts and a stray control character included.
TEST(ForeignFiles, TheKindOfAFileThatIsNoTextIsNamed)
{
    using namespace std::string_literals;
    // A byte-order mark, blanks or a comment may precede the HTML tag, and its case does not
    // matter. An XML declaration alone decides nothing: with an html root it is a page, with
    // another root a text. UTF-16 is recognised here with its byte-order mark; without one, the
    // many NUL bytes make the file count as binary, while a single NUL in an export line does not.
    const std::pair<std::string, std::string> cases[] = {
        {"<!DOCTYPE html>\n<html><body>x</body></html>", "eine HTML-Seite"},
        {"\xEF\xBB\xBF  <!-- gespeichert -->\n<HTML lang=\"de\">", "eine HTML-Seite"},
        {"<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">", "eine HTML-Seite"},
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "ein PNG-Bild"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "ein JPEG-Bild"},
        {"%PDF-1.7\n", "ein PDF-Dokument"},
        {"PK\x03\x04\x14\0\x06\0"s, "ein ZIP-Archiv (auch Excel- und Word-Dateien sind solche)"},
        {"\xFF\xFE" "A\0B\0"s, "eine Textdatei in UTF-16"},
        {"A\0B\0C\0D\0"s, "eine Bin\xE4rdatei, keine Textdatei"},
        // Texts:
        {"", ""},
        {"M\xFCller Gr\xF6\xDF" "e // Windows-1252\n", ""},
        {"\xEF\xBB\xBF\"M\xC3\xBCller\",\"5a\",\"D\"\r\n", ""},
        {"<?xml version=\"1.0\"?>\n<export><klasse/></export>", ""},
        {"\"1\",\"0815\",\"GY\",\"L\0a\",\"4\"\r\n\"1\",\"0815\",\"GY\",\"La\",\"4\"\r\n"s, ""},
        {"<htmlish>", ""},
    };
    for (const auto& [bytes, kind] : cases)
        EXPECT_EQ(ForeignFileKind(bytes), kind) << bytes;
}
