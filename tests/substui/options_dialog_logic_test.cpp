/*
 * Checks the logic behind the options dialog without opening a window. The fixture reads its
 * settings from an empty file, so a test starts from the defaults, changes values through the same
 * functions and field tables the pages use, and calls written() to see which keys and values reach
 * the settings file. Most values live in the context or the settings object, but colours and fonts
 * are in the global programState(), which a test has to put back.
 */
#include "substui/options_dialog_logic.h"

#include "plandata/display_colors.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "substdata/subst_context.h"
#include "substui/substitution_settings.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
namespace fs = std::filesystem;

namespace {

// Settings read from an empty file, changed through the pages, written back and read again.
class OptionsPages : public ::testing::Test {
protected:
    OptionsPages()
    {
        ctx.Programmordner = folder.path();
        ctx.clock = [] { return 46370; };
        ini = tnewinifile::CreateEmpty(folder / "vertret0.ini");
        // The context gets a plain pointer, and the fixture's unique_ptr keeps owning the object.
        ctx.VertretIni = ini.get();
        ReadSettings(ctx, *ini, settings, {1280, 800});
    }
    // Writes into a fresh settings object and reads that into a fresh context.
    std::unique_ptr<tnewinifile> written()
    {
        auto out = tnewinifile::CreateEmpty(folder / "neu.ini");
        WriteSettings(ctx, *out, settings);
        return out;
    }

    testing_support::TempDir folder;
    SubstContext ctx;
    std::unique_ptr<tnewinifile> ini;
    SubstitutionSettings settings;
};

} // namespace

TEST(OptionsDialog, OpensOnTheStoredPageOrOnTheAbsenceReasons)
{
    struct Case {
        int stored;
        bool weightsOnly;
        int page;
    };
    // A stored page from 1 to 11 is used as it is. Values outside, such as 0 and 12, open page 8,
    // the absence reasons. With weightsOnly the stored 7 is ignored and page 1 opens.
    const Case cases[] = {{1, false, 1}, {11, false, 11}, {4, false, 4}, {12, false, 8}, {0, false, 8}, {7, true, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(OptionsStartPage(c.stored, c.weightsOnly), c.page) << c.stored;
    ASSERT_EQ(OptionsPagesInTabOrder().size(), 11u);
    EXPECT_STREQ(OptionsPagesInTabOrder()[4].caption, "Spalten");
    EXPECT_STREQ(FindOptionsPage(OptionsPage::Rules)->helpTopic, "v_einstellungen_verb.html");
}

TEST_F(OptionsPages, EveryWeightFieldShowsAndStoresItsKey)
{
    // Range and step are in the shown scale, while a negated field is stored with the opposite
    // sign. G_SPRECH has the default 3 and shows -3; its upper end is 0, so the next value is -2
    // and the file gets 2.
    for (const WeightField& f : WeightFields()) {
        const std::int32_t shown = WeightFieldValue(ctx, f);
        EXPECT_EQ(shown, f.negated ? -f.fallback : f.fallback) << f.key;
        // One step inside the range, away from the default.
        const std::int32_t next = shown < f.high ? shown + 1 : shown - 1;
        SetWeightFieldValue(ctx, f, next);
        EXPECT_EQ(WeightFieldValue(ctx, f), next) << f.key;
    }
    const auto out = written();
    for (const WeightField& f : WeightFields()) {
        const std::int32_t shown = f.negated ? -f.fallback : f.fallback;
        const std::int32_t next = shown < f.high ? shown + 1 : shown - 1;
        // 999 comes back if the key was not written at all, which tells a missing key from a wrong
        // value.
        EXPECT_EQ(out->ReadInteger("Gewichte", f.key, 999), f.negated ? -next : next) << f.key;
    }
}

TEST_F(OptionsPages, APenaltyIsShownNegatedAndClampedIntoItsRange)
{
    const WeightField* sprech = nullptr;
    const WeightField* frei = nullptr;
    // The pointers are used after the loop, so the table WeightFields() returns has to outlive it.
    for (const WeightField& f : WeightFields()) {
        if (std::string_view(f.key) == "G_SPRECH")
            sprech = &f;
        if (std::string_view(f.key) == "G_FREIERTAG")
            frei = &f;
    }
    ASSERT_TRUE(sprech && frei);
    EXPECT_EQ(WeightFieldValue(ctx, *sprech), -3);
    SetWeightFieldValue(ctx, *sprech, -5);
    EXPECT_EQ(ctx.weight("G_SPRECH", 0), 5);
    SetWeightFieldValue(ctx, *sprech, 7); // above the field's 0
    EXPECT_EQ(ctx.weight("G_SPRECH", 0), 0);
    // Put into the map directly, past the setter's clamp. Reading clamps as well, so -120 is shown
    // as -100.
    ctx.Gewichte["G_FREIERTAG"] = -120;
    EXPECT_EQ(WeightFieldValue(ctx, *frei), -100);
}

TEST_F(OptionsPages, EveryCheckBoxAndNumberRoundTripsThroughTheSettingsFile)
{
    // Each field is set away from its default, written, and read back into a fresh context.
    std::vector<std::pair<const OptionField*, std::int32_t>> set;
    for (const OptionField& f : OptionFields()) {
        const std::int32_t before = OptionValue(ctx, settings, f.section, f.key);
        // A check box is flipped. A number becomes 7, or 8 where 7 is already the default, so the
        // value always differs from before. Both must lie within the field's range, or clamping
        // would make the next check fail.
        const std::int32_t value = f.isCheckBox ? !before : (before == 7 ? 8 : 7);
        SetOptionValue(ctx, settings, f.section, f.key, value);
        EXPECT_EQ(OptionValue(ctx, settings, f.section, f.key), value) << f.key;
        set.emplace_back(&f, value);
    }
    const auto out = written();
    SubstContext again;
    again.Programmordner = folder.path();
    again.clock = ctx.clock;
    SubstitutionSettings read;
    // A second context and a second settings object make sure that the values compared below come
    // out of the file and not from what the setters left in memory.
    ReadSettings(again, *out, read, {1280, 800});
    for (const auto& [f, value] : set)
        EXPECT_EQ(OptionValue(again, read, f->section, f->key), value) << f->section << "/" << f->key;
    // What the substitution data reads follows at once.
    EXPECT_EQ(ctx.Optionen.MaxSchZahl, 7);
    EXPECT_EQ(ctx.Optionen.Entfallgrenze, 7);
}

TEST_F(OptionsPages, NumbersAreClampedToTheirFields)
{
    // Out-of-range input is not rejected but moved to the nearest end: 300 becomes 250, and -3
    // below becomes 0.
    SetOptionValue(ctx, settings, "Optionen", "MaxSchZahl", 300);
    EXPECT_EQ(OptionValue(ctx, settings, "Optionen", "MaxSchZahl"), 250);
    SetOptionValue(ctx, settings, "Optionen", "Entfallgrenze", -3);
    EXPECT_EQ(OptionValue(ctx, settings, "Optionen", "Entfallgrenze"), 0);
}

// The dialog works with positions in its list, the file with codes. A code that is not in the list
// maps to position 0, the entry that shows nothing.
TEST_F(OptionsPages, StatisticColumnsStoreTheCodeOfTheChosenEntry)
{
    EXPECT_EQ(StatisticColumnPosition(StatisticColumnCode(settings, 1)), StatisticColumnPosition(24));
    EXPECT_EQ(StatisticColumnPosition(99), 0u) << "an unknown code shows \"(keine Anzeige)\"";
    EXPECT_EQ(StatisticColumnPosition(101), 0u) << "the exam columns are not offered";
    SetStatisticColumnPosition(settings, 3, StatisticColumnPosition(30));
    // A position beyond the list stores code 0 instead of reading past its end.
    SetStatisticColumnPosition(settings, 2, 9999);
    const auto out = written();
    EXPECT_EQ(out->ReadInteger("VLehrer", "Spalte3", -1), 30);
    EXPECT_EQ(out->ReadInteger("VLehrer", "Spalte2", -1), 0);
}

TEST(OptionsDialog, TheOlderWeekCountSplitsIntoItsOptionAndTheSupervisionBit)
{
    struct Case {
        std::int32_t stored;
        int option;
        bool supervisions;
    };
    // The low four bits hold the option and the bit 16 the supervisions: 21 is 16 + 5, so option 5
    // with supervisions. An option above 5 reads as 0, as with 9. Higher bits are ignored, so 0x43
    // gives 3.
    const Case cases[] = {{0, 0, false}, {3, 3, false}, {21, 5, true}, {16, 0, true}, {9, 0, false}, {0x43, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const WeekCountMode mode = DecodeWeekCountMode(c.stored);
        EXPECT_EQ(mode.option, c.option);
        EXPECT_EQ(mode.withSupervisions, c.supervisions);
    }
    EXPECT_EQ(EncodeWeekCountMode(0, {5, true}), 21);
    // The old choice is cleared before the new one goes in: 21 loses both its 5 and its 16, and 2
    // remains.
    EXPECT_EQ(EncodeWeekCountMode(21, {2, false}), 2);
    // 0x40 stays, 0x10 is added for the supervisions and 1 for the option, which gives 0x51.
    EXPECT_EQ(EncodeWeekCountMode(0x40, {1, true}), 0x51) << "bits beyond the choice stay";
    EXPECT_EQ(EncodeWeekCountMode(0, {9, false}), 5) << "an option beyond the list is the last";
    EXPECT_EQ(WeekCountOptions().size(), 6u);
}

TEST(OptionsDialog, AddendaHighlightKeepsTextAndBackgroundColouringApart)
{
    const std::int32_t start = 67108864; // bold only, black
    EXPECT_EQ(start & Highlight::ColourMask, 0);
    std::int32_t v = SetHighlightTextColoured(start, true);
    EXPECT_EQ(static_cast<std::uint32_t>(v), Highlight::Bold | Highlight::Text);
    v = SetHighlightBackgroundColoured(v, true);
    EXPECT_EQ(static_cast<std::uint32_t>(v), Highlight::Bold | Highlight::Background) << "never both";
    // The colour replaces only the bits of ColourMask. The style flags and the extra bit 0x1000000
    // set here must survive it.
    v = SetHighlightColour(v | 0x1000000, 0x123456);
    EXPECT_EQ(static_cast<std::uint32_t>(v), Highlight::Bold | Highlight::Background | 0x1000000 | 0x123456u);
    v = SetHighlightBold(v, false);
    EXPECT_EQ(v & Highlight::Bold, 0);
}

TEST_F(OptionsPages, HtmlTextsLoseTheirLineBreaksAndKeepOneStyleBlock)
{
    SetHtmlText(settings, HtmlText::Head, "<head>\r\n<title>X</title>\r\n</head>");
    EXPECT_EQ(GetHtmlText(settings, HtmlText::Head), "<head><title>X</title></head>");
    // The block goes directly before </head>. The result is optional because a head without that
    // tag has no place for it.
    const auto inserted = InsertStyleBlock(settings.htmlKopf, "td{}");
    ASSERT_TRUE(inserted);
    EXPECT_EQ(*inserted, "<head><title>X</title><style>td{}</style></head>");
    EXPECT_TRUE(HasStyleBlock(*inserted));
    EXPECT_EQ(RemoveStyleBlock(*inserted), "<head><title>X</title></head>");
    EXPECT_FALSE(InsertStyleBlock("<head><title>X</title>", "td{}")) << "no </head>, no block";
    // Both tags are present but in the wrong order, which does not count as a block.
    EXPECT_FALSE(HasStyleBlock("</style><style>"));

    // Only the CR LF is dropped. The space before it stays, so the tag name and its attribute do
    // not run together.
    SetHtmlText(settings, HtmlText::Body, "<body \r\nclass=\"a\">");
    EXPECT_EQ(written()->ReadString("Optionen", "htmlBody", ""), "<body class=\"a\">");
    ResetHtmlTexts(settings);
    const auto out = written();
    EXPECT_EQ(out->ReadString("Optionen", "htmlKopf", ""), kDefaultHtmlHead);
    EXPECT_EQ(out->ReadString("Optionen", "htmlDoctype", ""), "<!DOCTYPE html>");
    EXPECT_EQ(out->ReadString("Optionen", "htmlBody", ""), "<body>");
}

TEST_F(OptionsPages, AChosenDataFolderIsStoredWithASeparatorButNotUsedBeforeTheNextStart)
{
    const fs::path inUse = ctx.Optionen.vtpfad;
    const fs::path other = folder / "anders";
    fs::create_directories(other);
    ASSERT_TRUE(SetConfiguredDataFolder(ctx, settings, other.string()));
    // Appending an empty path gives the folder a trailing separator, the form in which the setting
    // is kept.
    EXPECT_EQ(settings.configuredDataFolder, other / "");
    EXPECT_EQ(ctx.Optionen.vtpfad, inUse);
    // The folder lies below Programmordner, so the file gets it relative to that, separator
    // included.
    EXPECT_EQ(written()->ReadString("Optionen", "vtpfad", ""), "anders/");

    ctx.Sandkastenmodus = true;
    // In this mode the call is refused and the folder chosen earlier stays.
    EXPECT_FALSE(SetConfiguredDataFolder(ctx, settings, (folder / "dritter").string()));
    EXPECT_EQ(settings.configuredDataFolder, other / "");
}

TEST_F(OptionsPages, ColoursAndFontsOfTheirPagesReachTheirKeys)
{
    // The rows write into global state that outlives this test, so both sets are copied here and
    // put back at the end. The ASSERT lines that could leave early stand before the first change.
    const SubstitutionColors saved = programState().SubstColors;
    const DisplayFonts savedFonts = programState().Fonts;
    ASSERT_EQ(ColourRows().size(), 25u);
    ASSERT_EQ(FontRows().size(), 7u);
    // Counting up gives each row its own colour, so two rows with swapped keys would be noticed.
    // The 25 rows get 0x010203 to 0x01021B.
    Color c = 0x010203;
    for (const ColourRow& row : ColourRows())
        programState().SubstColors.*row.colour = c++;
    for (const FontRow& row : FontRows())
        programState().Fonts.*row.font = DisplayFont{"Testschrift", 13};
    const auto out = written();
    // Starts the same sequence again, so the rows must come in the same order as when they were
    // set.
    c = 0x010203;
    for (const ColourRow& row : ColourRows())
        EXPECT_EQ(out->ReadInteger("Farben", row.key, -1), static_cast<std::int32_t>(c++)) << row.key;
    EXPECT_EQ(out->ReadString("Fonts", "grundFtyp", ""), "Testschrift");
    EXPECT_EQ(out->ReadInteger("Fonts", "AuswahlFsize", 0), 13);
    EXPECT_EQ(DescribeFont(programState().Fonts.grundF), "Testschrift (13)");
    programState().SubstColors = saved;
    programState().Fonts = savedFonts;
}
