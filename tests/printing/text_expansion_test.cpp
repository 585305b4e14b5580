#include "printing/field_values.h"
#include "printing/print_layout.h"
#include "printing/text_expansion.h"

#include "layout_fixture.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

namespace {

using namespace korva;

// Two classes, the first a pseudo-class "5a", the second "6b" with the flag 0x1000.
class ExpansionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout_fixture::AddClasses(plan, {"5a", "6b"});
        plan.schoolClass(1)->Klassenflags = 0x80;
        plan.schoolClass(2)->Klassenflags = 0x1000;
    }
    std::string expand(const std::string& text, std::size_t cls = 1, int mode = kExpandNormal)
    {
        TLoopRecord record;
        record.Kind = kRecordClassSlot;
        record.Second = MakeSecond(static_cast<std::uint32_t>(cls), 0);
        return ExpandFieldText(run, record, mode, text);
    }
    tdaten2 plan;
    PrintRun run{plan};
};

TEST_F(ExpansionTest, ConditionsGiveTheirBranchOrValue)
{
    struct Case {
        const char* text;
        std::size_t cls;
        const char* expected;
    };
    const Case cases[] = {
        {"Klasse {kk}", 1, "Klasse 5a"},
        {"{?kp}Pseudoklasse{/}Klasse{!} {kk}", 1, "Pseudoklasse 5a"},
        {"{?kp}Pseudoklasse{/}Klasse{!} {kk}", 2, "Klasse 6b"},
        {"{?=}{kk}{~}5a{|}ja{/}nein{!}", 1, "ja"},
        {"{?=}{kk}{~}5a{|}ja{/}nein{!}", 2, "nein"},
        {"{?<}9{~}10{|}a{/}b{!}", 1, "a"},     // both digit texts: numbers
        {"{?<}9{~}1x{|}a{/}b{!}", 1, "b"},     // as texts "9" is above "1x"
        {"{?<}{~}5{|}a{/}b{!}", 1, "a"},       // an empty term is no number
        {"{?>}10{~}9{|}a{/}b{!}", 1, "a"},
        {"{?<}99999999999{~}5{|}a{/}b{!}", 1, "a"}, // too big for a number counts 0
        {"{?<}5{~}5{|}a{/}b{!}", 1, "b"},      // equal terms are neither below nor above
        {"{?>}5{~}5{|}a{/}b{!}", 1, "b"},
        {"{?<}05{~}5{|}a{/}b{!}", 1, "b"},     // equal as numbers
        {"{?<}ab{~}ab{|}a{/}b{!}", 1, "b"},    // equal as texts
        {"{?>}ab{~}ab{|}a{/}b{!}", 1, "b"},
        {"{?<}{kk}{~}5a{|}a{/}b{!}", 1, "b"},  // a field against its own value
        {"{?<}4{~}5{|}a{/}b{!}", 1, "a"},      // one below
        {"{?>}6{~}5{|}a{/}b{!}", 1, "a"},      // one above
        {"Vor {?=}a{~}a{|}", 1, "#wahr"},      // without else the value stands alone
        {"{?kp}ja{!} mehr", 1, "#wahr"},
        {"{?kp}ja{!} mehr", 2, "#falsch"},
        {"{?kp}ja{/}{!} mehr", 2, " mehr"},
        {"{?*}{kp}{~}{kI}{|}", 1, "#falsch"},
        {"{?+}{kp}{~}{kI}{|}", 1, "#wahr"},
        {"{?+}{kp}{~}{kI}{|}", 2, "#wahr"},
        {"{?=}{?kp}ja{/}nein{!}{~}ja{|}J{/}N{!}", 1, "J"},  // a complete condition as a term
        {"{?=}{?kp}ja{/}nein{!}{~}ja{|}J{/}N{!}", 2, "N"},
        {"{?kp}{?=}{kk}{~}5a{|}A{/}B{!}{/}C{!}!", 1, "A!"},               // nested inside a branch
        {"{?kp}{?=}{kk}{~}5a{|}A{/}B{!}{/}C{!}!", 2, "C!"},
        {"{?kp}ja{/}nein", 2, "nein"},          // a missing end runs to the end of the text
        {"a{b", 1, "ab"},                       // a lone brace is dropped
        {"{kX}{lk}", 1, ""},                    // unknown letter; no teacher
        {"Hinweis: {yEDienstag}", 1, "Hinweis: Dienstag"},             // the free text as typed
        {"{?=}{yEja}{~}ja{|}frei{/}fest{!}", 1, "frei"},              // a free text as a term
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.text, c.cls), c.expected) << c.text << " class " << c.cls;
}

TEST_F(ExpansionTest, ModeOneExpandsBothBranches)
{
    EXPECT_EQ(expand("{?kp}ja{/}nein{!}", 1, kExpandAllBranches), "janein");
}

TEST_F(ExpansionTest, PreparingATextSetsTheSwitchesOfItsFieldsInEveryBranch)
{
    run.switches.dayData = true;
    run.switches.roomLoop = true;
    PrepareTextEvaluation(run, "{?kp}{ln}{/}{fk}{!}");
    EXPECT_TRUE(run.switches.dayData);     // kept
    EXPECT_FALSE(run.switches.roomLoop);   // cleared
    EXPECT_TRUE(run.switches.classField);
    EXPECT_TRUE(run.switches.teacherField);
    EXPECT_TRUE(run.switches.subjectField);
}

TEST(TextScanners, FindMarksAtTheOuterLevel)
{
    EXPECT_EQ(FindElseMark("a{/}b"), 2u);
    EXPECT_EQ(FindElseMark("{?x}a{/}b{!}c{/}d"), 14u);
    EXPECT_EQ(FindElseMark("ja{!} mehr{/}"), 14u); // stops at the closing mark
    EXPECT_EQ(FindEndMark("{?x}a{!}b{!}"), 10u);
    EXPECT_EQ(FindSecondTermMark("{?=}a{~}b{|}c{/}{!}x{~}"), 21u);
    EXPECT_EQ(FindConditionEndMark("abc"), 4u);
    EXPECT_TRUE(IsDigitText("0123"));
    EXPECT_FALSE(IsDigitText(""));
    EXPECT_FALSE(IsDigitText("1 2"));
}

TEST(TextFragments, KeepFieldsAndConditionHeads)
{
    EXPECT_EQ(ExtractFieldFragments("Klasse {kk}, {?=}{kk}{~}5a{|}ja{/}nein{!}"), "{kk}{?=}{kk}{~}5a{|}{/}{!}");
    auto layout = layout_fixture::MakeLayout({{kArtTabelle, 0}, {kArtTabellenfeld, 1}, {kArtTextfeld, 2}});
    layout.element(1)->Inhalt = "T {lk}";
    layout.element(2)->Inhalt = "Z {fk}";
    layout.element(3)->Inhalt = "{rk}";
    std::string text;
    CollectSubtreeFieldText(layout, 1, text);
    EXPECT_EQ(text, "{lk}{fk}{rk}");
}

TEST(FreeText, AskedOnceAndWrittenIntoEveryField)
{
    auto layout = layout_fixture::MakeLayout({{kArtTextfeld, 0}, {kArtTextfeld, 0}, {kArtFilter, 0}});
    layout.element(1)->Inhalt = "A {yEBitte Text} und {yEzweiter}.";
    layout.element(2)->Inhalt = "B {yEohne Ende";
    layout.element(3)->Inhalt = "{yEkein Text}";
    std::string prompt;
    ASSERT_TRUE(GetFreeTextPrompt(layout, prompt));
    EXPECT_EQ(prompt, "Bitte Text");
    std::string answer = "Neu {x}";
    std::bitset<256> braces;
    braces.set('{');
    braces.set('}');
    ReplaceCharsWithBlanks(braces, answer);
    EXPECT_EQ(answer, "Neu  x ");
    SetFreeTextFields(layout, answer);
    EXPECT_EQ(layout.element(1)->Inhalt, "A {yENeu  x } und {yENeu  x }.");
    EXPECT_EQ(layout.element(2)->Inhalt, "B {yENeu  x }");
    EXPECT_EQ(layout.element(3)->Inhalt, "{yEkein Text}"); // filters print nothing

    tdaten2 plan;
    PrintRun run{plan};
    EXPECT_EQ(ExpandFieldText(run, TLoopRecord{}, kExpandNormal, layout.element(1)->Inhalt), "A Neu  x  und Neu  x .");

    auto none = layout_fixture::MakeLayout({{kArtTextfeld, 0}});
    EXPECT_FALSE(GetFreeTextPrompt(none, prompt));
}

} // namespace
