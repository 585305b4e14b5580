/*
 * Pins the exact bytes of the HTML export at three levels: encoding of expanded text, escaping of
 * plan values while fields are expanded, and the fragments written around grids, rows and cells.
 * The helpers append to the text of an HtmlOutput, whose html flag chooses between markup and
 * plain separated text. Plan names go through the escape hook of PrintRun first, so that
 * HtmlEncodeText can then leave tags alone without letting markup from a name through. The
 * document start comes from the shared programState, which its test saves and puts back.
 */
#include "printing/html_output.h"

#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "printing/text_expansion.h"

#include "layout_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace korva;

TEST(HtmlText, BlanksUmlautsAndTagsAsTheBrowserNeedsThem)
{
    struct Case {
        const char* text;
        const char* html;
    };
    // In a run of blanks the last one stays an ordinary blank, so "a   b" gets two &nbsp; and one
    // blank, but a blank that starts the text is always &nbsp;. The split literals end a hex
    // escape: without the split, \xDC would swallow the "be" of "ber" as further digits.
    const Case cases[] = {
        {"a   b", "a&nbsp;&nbsp; b"},
        {" M\xFCller", "&nbsp;M&uuml;ller"},
        {"\xC4rger \xD6l \xDC" "ber Stra\xDF" "e \xE4 \xF6", "&Auml;rger &Ouml;l &Uuml;ber Stra&szlig;e &auml; &ouml;"},
        {"<b class=\"\xFC\">gr\xFCn</b>", "<b class=\"\xFC\">gr&uuml;n</b>"}, // tags stay as they are
        {"<i>  </i>", "<i>&nbsp; </i>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        HtmlOutput out;
        EXPECT_EQ(HtmlEncodeText(out, c.text, true, false), c.html) << c.text;
        EXPECT_EQ(out.text, c.html);
        HtmlOutput text{false};
        EXPECT_EQ(HtmlEncodeText(text, c.text, true, false), c.text); // the text form is unchanged
    }
    // With the third argument false the result is returned but not appended to the output.
    HtmlOutput silent;
    HtmlEncodeText(silent, "x", false, false);
    EXPECT_EQ(silent.text, "");
}

TEST(HtmlText, ChangedRecordsAreHighlightedAsTheSettingSays)
{
    HtmlOutput out;
    EXPECT_EQ(HtmlEncodeText(out, "Ma", false, true), "<b>Ma</b>");
    // The low byte of the colour is red, so 255 becomes FF0000 and 0x123456 becomes 563412. With
    // both flags set the font tag encloses the bold tag.
    out.highlight = kHighlightColor | 255;
    EXPECT_EQ(HtmlEncodeText(out, "Ma", false, true), "<font color=\"#FF0000\">Ma</font>");
    out.highlight = kHighlightBold | kHighlightColor | 0x00FF00;
    EXPECT_EQ(HtmlEncodeText(out, "Ma", false, true), "<font color=\"#00FF00\"><b>Ma</b></font>");
    EXPECT_EQ(ColorToHtmlHex(0x123456), "563412");
}

TEST(HtmlText, FileNamesAndWidths)
{
    // The ending is compared with its case, which is why PLAN.HTM counts as text.
    for (const auto& [name, html] : {std::pair{"plan.htm", true}, std::pair{"plan.html", true}, std::pair{"a.php", true},
                                     std::pair{"plan.txt", false}, std::pair{"PLAN.HTM", false}})
        EXPECT_EQ(IsHtmlFileName(name), html) << name;
    EXPECT_EQ(HtmlWidth(250), 125);
}

// A class name with markup characters prints as text, while the layout's own tags stay markup.
TEST(HtmlText, PlanValuesAreEscapedButTheLayoutsMarkupIsNot)
{
    tdaten2 plan;
    layout_fixture::AddClasses(plan, {"5<&a"});
    PrintRun run{plan};
    run.fieldValueEscape = HtmlFieldValueEscape;
    TLoopRecord record;
    record.Kind = kRecordClassSlot;
    record.Second = MakeSecond(1, 0);
    EXPECT_EQ(ExpandFieldText(run, record, kExpandNormal, "<b>{kk}</b>"), "<b>5&lt;&amp;a</b>");
    // Comparisons see the name as the plan holds it.
    EXPECT_EQ(ExpandFieldText(run, record, kExpandNormal, "{?=}{kk}{~}5<&a{|}gleich{/}{kk}{!}"), "gleich");
    // The comparison fails here, so the other branch prints the name, and printed output is
    // escaped even though the comparison used the raw value.
    EXPECT_EQ(ExpandFieldText(run, record, kExpandNormal, "{?=}{kk}{~}x{|}gleich{/}{kk}{!}"), "5&lt;&amp;a");
    HtmlOutput out;
    // Encoding after expansion must not escape a second time: &lt; stays &lt; and does not become
    // &amp;lt;.
    HtmlEncodeText(out, ExpandFieldText(run, record, kExpandNormal, "<b>{kk}</b>"), true, false);
    EXPECT_EQ(out.text, "<b>5&lt;&amp;a</b>");
    run.fieldValueEscape = nullptr;
    EXPECT_EQ(ExpandFieldText(run, record, kExpandNormal, "{kk}"), "5<&a");
}

TEST(HtmlFragments, GridsRowsAndCells)
{
    using layout_fixture::MakeLayout;
    tdruckformat2 layout = MakeLayout({{kArtListe, 0}, {kArtZeilenkopf, 1}, {kArtSpaltenkopf, 1}, {kArtTabelle, 0}});
    tvformatelement2& list = *layout.element(1);
    layout.element(2)->Sort = 'l';
    list.XSizeMin = list.XSizeMax = 250;
    list.YSizeMax = 50;
    list.Links.Width = 2;
    HtmlOutput out;
    HtmlElementText(out, layout, 1, 7);
    EXPECT_EQ(out.text, "<table class=\"l\" border=\"2\"><tr><th width=\"125\">\r\n");
    out.text.clear();
    // A height of 0 takes the head row away, and the column widths then move into a colgroup at
    // half their layout size: 500 gives 250.
    list.YSizeMax = 0;
    layout.element(3)->XSizeMax = 500;
    HtmlElementText(out, layout, 1, 7);
    EXPECT_EQ(out.text, "<table class=\"l\" border=\"2\"><colgroup><col width=\"125\"/><col width=\"250\"/></colgroup>");
    out.text.clear();
    layout.element(4)->XSizeMax = static_cast<std::int16_t>(layout.element(4)->XSizeMin + 1);
    HtmlElementText(out, layout, 4, 7);
    HtmlElementText(out, layout, 2, 29, 3);
    HtmlElementText(out, layout, 2, 30);
    HtmlElementText(out, layout, 1, 8); // the list has no head row now: nothing
    EXPECT_EQ(out.text, "<table class=\"aussen\"><tr><th>\r\n"
                        "<tbody class=\"l\"><tr class=\"l\"><th rowspan=\"3\" class=\"l\">\r\n"
                        "</tr><tr class=\"l\">\r\n");
    // The text form: a row head and two cells.
    HtmlOutput text{false};
    for (const int f : {29, 13, 14, 22, 14, 22, 15})
        HtmlElementText(text, layout, 2, f);
    EXPECT_EQ(text.text, ";;;\r\n");
    HtmlOutput page;
    HtmlElementText(page, layout, 0, 0);
    EXPECT_NE(page.text.find("charset=windows-1252"), std::string::npos);
}

TEST(HtmlFragments, TheDocumentStartIsTheFrameOfTheSettings)
{
    tdruckformat2 layout = layout_fixture::MakeLayout({});
    // Put back on the last line of the test. The checks in between are EXPECT, since a failing
    // ASSERT would return early and leave the changed start to later tests.
    const HtmlExportStart saved = programState().HtmlStart;
    struct Case {
        // The parts are given in the order head, document type, body tag.
        HtmlExportStart start;
        const char* expected;
    } cases[] = {
        // A part left empty takes the standard one.
        {{}, "<!DOCTYPE html>\r\n<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=windows-1252\"><link rel=\"stylesheet\" type=\"text/css\" href=\"korva.css\"></link><script "
             "src=\"korva.js\" type=\"text/javascript\"></script><title>KORVA</title></head>\r\n<body>\r\n"},
        // A head that declares its character set stays as the school wrote it.
        {{"<head><meta charset=\"windows-1252\"><title>Plan</title></head>", "<!DOCTYPE html>", "<body id=\"p\">"},
         "<!DOCTYPE html>\r\n<html>\r\n<head><meta charset=\"windows-1252\"><title>Plan</title></head>\r\n"
         "<body id=\"p\">\r\n"},
    };
    for (const Case& c : cases) {
        programState().HtmlStart = c.start;
        HtmlOutput page;
        HtmlElementText(page, layout, 0, 0);
        EXPECT_EQ(page.text, c.expected);
        HtmlOutput text{false};
        HtmlElementText(text, layout, 0, 0);
        EXPECT_EQ(text.text, "");
    }
    programState().HtmlStart = saved;
}

} // namespace
