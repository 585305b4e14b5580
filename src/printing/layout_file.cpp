/*
 * Turns print layouts into ini sections and back, and decodes the older fixed-size binary records.
 * Loading tries the binary form first: the bytes become OldFormatRecords, and if these look like a
 * layout they are converted; otherwise the same file is read as ini. On success both paths end in
 * RepairElementMothers, after which LoadPrintLayout drops extra document elements and raises
 * negative sizes. Saving writes the ini form alone. Elements are addressed by index with the root
 * at 0, and Count is the highest index, not the number of elements, so the loops over elements run
 * up to Count inclusive.
 */
#include "printing/layout_file.h"

#include "plandata/file_io_check.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "printing/element_tree.h"
#include "printing/selection_types.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace korva {

namespace fs = std::filesystem;

namespace {

const std::string kFormatSection = "Format";

std::string sectionName(int index) { return "DElem" + std::to_string(index); }

// This and the other has... tests decide which keys writeElement puts out. readElement does not
// ask them: it looks up each key for every kind and lets the defaults fill the gaps, so a kind can
// be added here without touching the reader.
bool hasSortKeys(int kind)
{
    return kind == kArtSortierung || kind == kArtSpaltenkopf || kind == kArtZeilenkopf || kind == kArtTabellenfeld
        || kind == kArtFilter || kind == kArtZeilenSpaltenfilter;
}

bool hasFontAndText(int kind) { return kind == kArtSeite || (kind >= kArtListe && kind <= kArtTextfeld); }
bool hasBorders(int kind) { return kind >= kArtSeite && kind <= kArtZeilenSpaltenfilter; }

bool hasFilterKey(int kind)
{
    return kind == kArtSortierung || kind == kArtSpaltenkopf || kind == kArtZeilenkopf || kind == kArtFilter
        || kind == kArtZeilenSpaltenfilter;
}

// Kinds whose binary record holds a filter set instead of a text.
bool oldRecordHoldsFilter(int kind)
{
    return kind == kArtSortierung || kind == kArtFilter || kind == kArtZeilenSpaltenfilter;
}

const char* const kBorderNames[4] = {"Links", "Rechts", "Oben", "Unten"};

Rahmenlinie& border(tvformatelement2& e, int side)
{
    switch (side) {
    case 0: return e.Links;
    case 1: return e.Rechts;
    case 2: return e.Oben;
    default: return e.Unten;
    }
}

// Writes one section. The key names and the signed or unsigned form of each number must match
// readElement, which is the only counterpart to this list.
void writeElement(tnewinifile& ini, const tdaten2& plan, const tvformatelement2& e, int index)
{
    const std::string s = sectionName(index);
    const int kind = e.Art;
    ini.WriteInteger(s, "Art", e.Art);
    if (hasSortKeys(kind)) {
        ini.WriteString(s, "Sort", std::string(1, e.Sort));
        ini.WriteInteger(s, "Aufsteigend", e.Aufsteigend ? 1 : 0);
    }
    ini.WriteInteger(s, "W_art", e.W_art);
    ini.WriteInteger(s, "XPos", e.XPos);
    ini.WriteInteger(s, "YPos", e.YPos);
    ini.WriteInteger(s, "XNach", e.XNach);
    ini.WriteInteger(s, "YNach", e.YNach);
    ini.WriteInteger(s, "XSizeMin", e.XSizeMin);
    ini.WriteInteger(s, "XSizeMax", e.XSizeMax);
    ini.WriteInteger(s, "YSizeMin", e.YSizeMin);
    ini.WriteInteger(s, "YSizeMax", e.YSizeMax);
    ini.WriteInteger(s, "XBezug", e.XBezug);
    ini.WriteInteger(s, "YBezug", e.YBezug);
    // Written as a signed 16-bit number and turned back on reading: 0xFFFF goes out as -1 and
    // comes back as 65535.
    ini.WriteInteger(s, "PosBezug", static_cast<std::int16_t>(e.PosBezug));
    if (hasFontAndText(kind)) {
        // The added quotes are the pair that StripQuotes takes off again, so a text with quotes of
        // its own keeps them.
        ini.WriteString(s, "FontName", "\"" + e.FontName.str() + "\"");
        ini.WriteInteger(s, "FontSize", e.FontSize);
        ini.WriteString(s, "FontStyle", FormatStyleLetters(e.FontStyle));
        ini.WriteInteger(s, "FontColor", static_cast<std::int32_t>(e.FontColor));
    }
    ini.WriteInteger(s, "BackStyle", e.BackStyle);
    ini.WriteInteger(s, "BackColor", static_cast<std::int32_t>(e.BackColor));
    ini.WriteInteger(s, "Mutter", e.Mutter);
    if (hasBorders(kind)) {
        // border() hands out a non-const reference, so the const element is copied to let reader
        // and writer share one mapping from side to member.
        tvformatelement2 copy = e;
        for (int side = 0; side < 4; ++side) {
            const Rahmenlinie& b = border(copy, side);
            const std::string name = kBorderNames[side];
            ini.WriteInteger(s, name + "Color", static_cast<std::int32_t>(b.Color));
            ini.WriteInteger(s, name + "Width", b.Width);
            ini.WriteInteger(s, name + "Style", b.Style);
        }
    }
    if (hasFontAndText(kind))
        ini.WriteString(s, "Inhalt", "\"" + e.Inhalt + "\"");
    // The members of the filter are plain numbers whose meaning depends on Sort, so Sort has to go
    // along when they are turned into names.
    if (hasFilterKey(kind))
        ini.WriteString(s, "Filter", FormatSelectionFilter(plan, e.Filter, e.Sort));
}

// Unknown kinds read as the default and are cleaned up; the root is always the document.
std::uint8_t elementKind(const tnewinifile& ini, int index)
{
    const int kind = ini.ReadInteger(sectionName(index), "Art", 0);
    return kind < 0 || kind > kArtHighest || index == 0 ? kArtDokument : static_cast<std::uint8_t>(kind);
}

// Expects an element already set up for its kind. A key missing from the section gets the default
// given here, which replaces the value from InitFormatElement.
void readElement(const tnewinifile& ini, const tdaten2& plan, tvformatelement2& e, int index)
{
    const std::string s = sectionName(index);
    auto i16 = [&](const char* key, int def) { return static_cast<std::int16_t>(ini.ReadInteger(s, key, def)); };
    auto u8 = [&](const char* key, int def) { return static_cast<std::uint8_t>(ini.ReadInteger(s, key, def)); };
    auto u32 = [&](const std::string& key, int def) { return static_cast<std::uint32_t>(ini.ReadInteger(s, key, def)); };

    // Only the first character counts. Sort must be read before the filter at the end, because
    // ParseSelectionFilter needs it. An empty value leaves Sort as it was.
    const std::string sort = ini.ReadString(s, "Sort", "-");
    if (!sort.empty())
        e.Sort = sort[0];
    e.Aufsteigend = ini.ReadInteger(s, "Aufsteigend", 1) != 0;
    e.W_art = static_cast<std::uint16_t>(ini.ReadInteger(s, "W_art", 0));
    e.XPos = i16("XPos", 0);
    e.YPos = i16("YPos", 0);
    e.XNach = i16("XNach", 0);
    e.YNach = i16("YNach", 0);
    e.XSizeMin = i16("XSizeMin", 1);
    e.XSizeMax = i16("XSizeMax", 100);
    e.YSizeMin = i16("YSizeMin", 1);
    e.YSizeMax = i16("YSizeMax", 100);
    e.XBezug = u8("XBezug", 0);
    e.YBezug = u8("YBezug", 0);
    e.PosBezug = static_cast<std::uint16_t>(i16("PosBezug", 0));
    e.FontName = StripQuotes(ini.ReadString(s, "FontName", ""));
    e.FontSize = i16("FontSize", 12);
    e.FontStyle = ParseStyleLetters(ini.ReadString(s, "FontStyle", ""));
    e.FontColor = u32("FontColor", 0);
    e.BackStyle = u8("BackStyle", 0);
    e.BackColor = u32("BackColor", static_cast<int>(kColorWhite));
    e.Mutter = i16("Mutter", 0);
    for (int side = 0; side < 4; ++side) {
        Rahmenlinie& b = border(e, side);
        const std::string name = kBorderNames[side];
        b.Color = u32(name + "Color", 0);
        b.Width = static_cast<std::int16_t>(ini.ReadInteger(s, name + "Width", 0));
        b.Style = static_cast<std::uint8_t>(ini.ReadInteger(s, name + "Style", 0));
    }
    e.Inhalt = StripQuotes(ini.ReadString(s, "Inhalt", ""));
    ParseSelectionFilter(plan, ini.ReadString(s, "Filter", ""), e.Sort, e.Filter);
}

// A Dokument below the root (a missing section reads as one) is removed, so that the root
// stays the only one; its daughters move up to its mother.
void removeExtraDocuments(tdruckformat2& layout)
{
    // Runs from the highest index down, so if a deletion closes the gap, only elements already
    // examined move to other indices.
    for (int i = layout.Count; i >= 1; --i)
        if (const tvformatelement2* e = layout.element(i); e != nullptr && e->Art == kArtDokument)
            DeleteFormatElement(layout, i);
}

// Puts the bytes together by hand, so the result depends neither on the byte order of the machine
// nor on alignment; fields such as the one at offset 61 are not aligned. The bytes 0xFF 0xFF give
// 65535 and, after the cast, -1.
std::int16_t le16(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
         | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A border takes seven bytes: four for the colour, two for the width, one for the style. That is
// why the four calls in decodeRecord stand seven offsets apart, at 75, 82, 89 and 96.
Rahmenlinie decodeBorder(const unsigned char* p) { return {le32(p), le16(p + 4), p[6]}; }

// Decodes one packed record by fixed offsets; r must point to kOldFormatRecordSize readable bytes.
// Links to mothers are taken as they stand and can point anywhere until ConvertOldPrintLayout
// repairs them.
tvformatelement2 decodeRecord(const unsigned char* r)
{
    tvformatelement2 e;
    InitFormatElement(e, r[0] <= kArtHighest ? r[0] : kArtDokument);
    // The kind is kept raw even when unknown, so DecodeOldPrintLayout can tell whether the first
    // record really is the document. ConvertOldPrintLayout maps unknown kinds later.
    e.Art = r[0];
    e.Sort = static_cast<char>(r[1]);
    e.W_art = static_cast<std::uint16_t>(le16(r + 2));
    e.XPos = le16(r + 8);
    e.YPos = le16(r + 10);
    e.XNach = le16(r + 12);
    e.YNach = le16(r + 14);
    e.XSizeMin = le16(r + 16);
    e.YSizeMin = le16(r + 18);
    e.XSizeMax = le16(r + 20);
    e.YSizeMax = le16(r + 22);
    e.XBezug = r[24];
    e.YBezug = r[25];
    e.PosBezug = static_cast<std::uint16_t>(le16(r + 26));
    // The name is a length byte at 28 and 32 characters at 29 to 60. The limit keeps a larger
    // length byte from running into the font size at 61.
    const std::size_t nameLength = std::min<std::size_t>(r[28], 32);
    e.FontName = std::string_view(reinterpret_cast<const char*>(r + 29), nameLength);
    e.FontSize = le16(r + 61);
    e.FontStyle = r[63];
    e.FontColor = le32(r + 64);
    e.BackStyle = r[68];
    e.BackColor = le32(r + 69);
    e.Mutter = le16(r + 73);
    e.Links = decodeBorder(r + 75);
    e.Rechts = decodeBorder(r + 82);
    e.Oben = decodeBorder(r + 89);
    e.Unten = decodeBorder(r + 96);
    e.Aufsteigend = true; // the old form knows no descending loops
    ClearSet(e.Filter);
    e.Inhalt.clear();
    // The bytes from 129 on have two meanings, chosen by the kind, so only one of Filter and
    // Inhalt is filled and the other stays empty.
    if (oldRecordHoldsFilter(e.Art)) {
        for (std::size_t w = 0; w < TAuswahlMenge::kWords; ++w)
            e.Filter.words[w] = le32(r + 129 + 4 * w);
    } else {
        // The text is a length byte followed by its characters. The largest length, 255, ends at
        // 130 + 255 = 385, exactly the end of the record.
        e.Inhalt.assign(reinterpret_cast<const char*>(r + 130), r[129]);
    }
    return e;
}

tvformatelement2 newRoot()
{
    tvformatelement2 root;
    InitFormatElement(root, kArtDokument);
    return root;
}

} // namespace

void WritePrintLayoutElement(tnewinifile& ini, const tdaten2& plan, const tvformatelement2& element, int index)
{
    writeElement(ini, plan, element, index);
}

// The element is first replaced by a fresh one, so nothing from its earlier use shows through.
// Mutter is taken over unchecked; after reading a whole layout, RepairElementMothers has to
// follow.
void ReadPrintLayoutElement(const tnewinifile& ini, const tdaten2& plan, tvformatelement2& element, int index)
{
    element = tvformatelement2{};
    InitFormatElement(element, elementKind(ini, index));
    readElement(ini, plan, element, index);
}

std::string FormatStyleLetters(std::uint8_t style)
{
    std::string text;
    if (style & kFontBold)
        text += 'b';
    if (style & kFontItalic)
        text += 'i';
    if (style & kFontUnderline)
        text += 'u';
    if (style & kFontStrikeOut)
        text += 's';
    return text;
}

// Other characters, capitals included, are ignored. The text "sb" sets bold and strike-out, and
// FormatStyleLetters gives it back as "bs".
std::uint8_t ParseStyleLetters(const std::string& text)
{
    std::uint8_t style = 0;
    if (text.find('b') != std::string::npos)
        style |= kFontBold;
    if (text.find('i') != std::string::npos)
        style |= kFontItalic;
    if (text.find('u') != std::string::npos)
        style |= kFontUnderline;
    if (text.find('s') != std::string::npos)
        style |= kFontStrikeOut;
    return style;
}

std::string StripQuotes(const std::string& text)
{
    std::string result = text;
    // A text that is a single quote is already empty after this step, which is why the next one
    // tests for empty again.
    if (!result.empty() && result.back() == '"')
        result.pop_back();
    if (!result.empty() && result.front() == '"')
        result.erase(0, 1);
    return result;
}

void RepairElementMothers(tdruckformat2& layout)
{
    // Afterwards each link points to a lower index, so following mothers upward always ends at the
    // root and cannot run in a circle. Element 3 with mother 5, or with itself as mother, goes to
    // 0.
    for (int i = 1; i <= layout.Count; ++i)
        if (tvformatelement2* e = layout.element(i); e != nullptr && (e->Mutter < 0 || e->Mutter >= i))
            e->Mutter = 0;
    if (tvformatelement2* root = layout.element(0))
        root->Mutter = 0;
}

// Also changes the layout: its Name becomes that of the target file, even if the save then fails.
// A memory shortage while the sections are built ends in the same warning as a failed write.
bool SavePrintLayout(const tdaten2& plan, tdruckformat2& layout, const fs::path& fileName)
{
    platform::FileResult result;
    try {
        layout.Name = SettingsTextFromPath(fileName);
        // Started without a remembered name, so that only the save below writes the file.
        std::unique_ptr<tnewinifile> ini = tnewinifile::CreateEmpty(fs::path());
        ini->WriteInteger(kFormatSection, "Zahl", layout.Count);
        // An empty slot gets no section but still counts in "Zahl". On loading it reads as a
        // document and is then taken out by removeExtraDocuments.
        for (int i = 0; i <= layout.Count; ++i)
            if (const tvformatelement2* e = layout.element(i))
                writeElement(*ini, plan, *e, i);
        result = ini->SaveToFile(fileName);
    } catch (const std::bad_alloc&) {
        result = platform::FileResult::failure("Zu wenig Arbeitsspeicher!");
    }
    if (!result) {
        ShowWarning("Das Druckformat " + layout.Name + " konnte nicht gespeichert werden:\r" + result.error);
        return false;
    }
    return true;
}

namespace {

// Fills a layout that the caller has already freed. Leaving early at one of the first two tests
// therefore leaves it without elements.
bool readIni(const tdaten2& plan, tdruckformat2& layout, const fs::path& fileName)
{
    const tnewinifile ini(fileName);
    // A file that cannot be read as text (unreadable, too large, binary bytes) is no layout;
    // taking it as an empty one would print nothing without a word.
    if (!ini.wholeTextError().empty())
        return false;
    // Every layout written has its count under "Format"; any other text file (another ini,
    // a note, an empty file) would otherwise load as an empty layout and report success.
    // (No line holds a line break, so it marks the missing key.)
    if (ini.ReadString(kFormatSection, "Zahl", "\n") == "\n")
        return false;
    layout.Name = SettingsTextFromPath(fileName);
    // A layout holds at most 400 elements beside the root; a larger count reads the first ones.
    const int count = std::clamp(ini.ReadInteger(kFormatSection, "Zahl", 0), 0, kMaxFormatElements);
    // "Zahl" does not count the root, so a count of 3 reads the four sections DElem0 to DElem3. A
    // negative count was clamped to 0 and reads the root alone.
    for (int i = 0; i <= count; ++i) {
        if (!NewFormatElement(layout, i, elementKind(ini, i))) {
            ClearPrintLayoutKeepRoot(layout);
            return false;
        }
        // Count follows the elements one by one, so it covers just those that exist if reading
        // this one throws and the caller has to clear the layout.
        layout.Count = i;
        readElement(ini, plan, *layout.element(i), i);
    }
    layout.Name = SettingsTextFromPath(fileName);
    RepairElementMothers(layout);
    return true;
}

} // namespace

// The old content is freed before anything is tested, so a false result does not bring the former
// layout back. The error_code overload makes a path that cannot be examined count as no file
// instead of throwing.
bool ReadPrintLayoutIni(const tdaten2& plan, tdruckformat2& layout, const fs::path& fileName)
{
    FreePrintLayout(layout);
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec))
        return false;
    try {
        return readIni(plan, layout, fileName);
    } catch (const std::bad_alloc&) {
        ClearPrintLayoutKeepRoot(layout);
        return false;
    }
}

void DecodeOldPrintLayout(std::string_view bytes, OldFormatRecords& old)
{
    old.records.clear();
    old.count = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t whole = bytes.size() / kOldFormatRecordSize;
    const std::size_t taken = std::min<std::size_t>(whole, kOldFormatMaxRecords);
    // A record cut short within the records read is a read error: only a new root remains.
    const bool readError = whole < kOldFormatMaxRecords && bytes.size() % kOldFormatRecordSize != 0;
    // Input shorter than one record, empty input included, ends here too. With count 0
    // LoadPrintLayout does not take the file as binary.
    if (readError || taken == 0) {
        old.records.push_back(newRoot());
        return;
    }
    for (std::size_t n = 0; n < taken; ++n) {
        tvformatelement2 record = decodeRecord(data + n * kOldFormatRecordSize);
        // The first record then becomes element 1 behind the new root. With 400 such records this
        // gives 401 entries and a count of 400.
        if (n == 0 && record.Art != kArtDokument)
            old.records.push_back(newRoot()); // the file starts below the root
        old.records.push_back(std::move(record));
    }
    old.count = static_cast<int>(old.records.size()) - 1;

    // The earliest files had no output flags on the root and no row or column filters.
    tvformatelement2& root = old.records[0];
    if (root.W_art == 0) {
        for (tvformatelement2& r : old.records) {
            r.BackColor = kColorWhite;
            r.BackStyle = kBackNone;
        }
        for (std::size_t n = 1; n < old.records.size(); ++n) {
            tvformatelement2& r = old.records[n];
            // The links are not repaired yet at this point, so both ends of the range are checked
            // before Mutter is used as an index.
            if (r.Art != kArtFilter || r.Mutter < 0 || static_cast<std::size_t>(r.Mutter) >= old.records.size())
                continue;
            const int motherKind = old.records[static_cast<std::size_t>(r.Mutter)].Art;
            if (motherKind == kArtSpaltenkopf || motherKind == kArtZeilenkopf)
                r.Art = kArtZeilenSpaltenfilter;
        }
        // Set last, because the value 0 is what marks the earliest form in the test above.
        root.W_art = kWartNurFallsVorgaengerFertig;
    }
}

// A read error still returns true but leaves only a root in the records; a failed close returns
// false although the records were decoded.
bool ReadOldPrintLayout(const fs::path& fileName, OldFormatRecords& old)
{
    programState().FileErrorName = SettingsTextFromPath(fileName);
    FILE* f = nullptr;
    for (;;) {
        // Cleared before each attempt so that a value left by an earlier call is not reported. If
        // fopen fails without setting errno, ENOENT stands in, since 0 would mean success.
        errno = 0;
        f = std::fopen(fileName.c_str(), "rb");
        SetIOResult(f ? 0 : IOResultFromErrno(errno ? errno : ENOENT));
        if (CheckFileIOResult())
            break;
    }
    if (f == nullptr) {
        DecodeOldPrintLayout({}, old);
        return false;
    }
    // One byte more than the records read tells whether the last one was whole.
    std::string bytes(kOldFormatRecordSize * kOldFormatMaxRecords, '\0');
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    bytes.resize(n);
    const bool closed = std::fclose(f) == 0;
    // Forces a remainder of one byte, which the decoder treats as a record cut short. After 1000
    // bytes the size becomes 2 * 385 + 1 = 771. Without this, an error right after byte 770 would
    // pass as a complete file of two records.
    if (failed)
        bytes.resize(bytes.size() / kOldFormatRecordSize * kOldFormatRecordSize + 1); // a read error
    DecodeOldPrintLayout(bytes, old);
    return closed;
}

void ConvertOldPrintLayout(const OldFormatRecords& old, const std::string& fileName, tdruckformat2& layout)
{
    InitPrintLayout(layout);
    layout.Name = fileName;
    // Without records the upper limit is -1, so the loop does not run and Count is set to 0.
    const int count = std::min<int>(old.count, static_cast<int>(old.records.size()) - 1);
    layout.Count = std::max(count, 0);
    for (int i = 0; i <= count; ++i) {
        const tvformatelement2& record = old.records[static_cast<std::size_t>(i)];
        const std::uint8_t kind = i == 0 || record.Art > kArtHighest ? kArtDokument : record.Art;
        bool made = NewFormatElement(layout, i, kind);
        if (made) {
            // Copying the record copies its strings and can run out of memory; this is led into
            // the same clean-up as a failed NewFormatElement.
            try {
                *layout.element(i) = record;
            } catch (const std::bad_alloc&) {
                made = false;
            }
        }
        if (!made) {
            ClearPrintLayoutKeepRoot(layout);
            layout.Name = fileName;
            return;
        }
        tvformatelement2& e = *layout.element(i);
        // The copy above brought the raw kind along, so the mapped one is set again. The run state
        // starts at 0, as printing expects it before the first output.
        e.Art = kind;
        e.Zustand = 0;
        e.Zaehler = 0;
    }
    RepairElementMothers(layout);
}

bool LoadPrintLayout(const tdaten2& plan, tdruckformat2& layout, const fs::path& fileName)
{
    bool result = false;
    bool isOld = false;
    try {
        OldFormatRecords old;
        const bool read = ReadOldPrintLayout(fileName, old);
        // Tells the two forms apart. A text file whose size is not a multiple of 385 decodes to a
        // lone root with count 0. If the size happens to fit, Mutter of element 1 comes from two
        // text characters, which are not zero bytes, so the test on it fails.
        isOld = read && !old.records.empty() && old.records[0].Art == kArtDokument && old.count >= 1
             && old.records[1].Mutter == 0;
        if (isOld) {
            // Built aside and moved over at the end, so running out of memory on the way does not
            // leave a half-converted layout behind.
            tdruckformat2 converted;
            ConvertOldPrintLayout(old, SettingsTextFromPath(fileName), converted);
            result = converted.element(0) != nullptr;
            layout = std::move(converted);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory in the binary reading: the file is not taken as binary; the ini
        // reading below runs into the same shortage and reports it.
        isOld = false;
    }
    if (!isOld)
        result = ReadPrintLayoutIni(plan, layout, fileName);
    // Must come after the links are repaired, since the daughters of a removed document move up to
    // its mother.
    removeExtraDocuments(layout);
    // The string literals below are split after some hex escapes because an escape takes in all
    // hex digits that follow: without the break, the letter e after \xDF would become part of the
    // number.
    if (result && RaiseNegativeElementSizes(layout) > 0)
        ShowWarning("Das Druckformat " + SettingsTextFromPath(fileName)
                    + " enth\xE4lt Elemente mit negativer Gr\xF6\xDF" "e; sie wurden auf die Gr\xF6\xDF" "e 0 gesetzt. "
                      "Das Druckformat im Druckformateditor pr\xFC" "fen.");
    return result;
}

} // namespace korva
