/*
 * Replaces the brace codes in layout texts by their values and chooses between the branches of
 * conditions. A comparison is written "{?=}A{~}B{|}X{/}Y{!}": X if the terms A and B are equal,
 * else Y. Expansion consumes the text from the left and calls itself for terms and branches, which
 * may hold further conditions. The mark finders count from 1 and answer length + 1 for a missing
 * mark, so position - 1 is the length of the text before the mark, or of the whole text.
 */
#include "printing/text_expansion.h"

#include "printing/field_values.h"
#include "printing/print_layout.h"

#include <cstdint>
#include <cstring>

namespace korva {

namespace {

bool IsTextElement(const tvformatelement2* e)
{
    // Depends on the numeric order of the Art constants, as everything from kArtListe to
    // kArtTextfeld counts. Null gives false, so callers can pass on element() untested.
    return e && e->Art >= kArtListe && e->Art <= kArtTextfeld;
}

// Scans for "{c}" at nesting level 0; nested complete conditions are stepped over whole.
std::size_t FindTermMark(const std::string& t, char mark)
{
    const std::size_t len = t.size();
    std::size_t i = 0;
    while (i < len) {
        if (t[i] != '{' || i + 1 >= len) {
            ++i;
            continue;
        }
        const char c = t[i + 1];
        if (c == mark && i + 2 < len && t[i + 2] == '}')
            return i + 1;
        if (c == '?') {
            // A nested condition brings its own marks, so the scan jumps behind its "{!}". In
            // "{?a}x{/}y{!}{~}b" FindEndMark gets the text from "a" on and returns 8; 0 + 2 + 7 +
            // 3 = 12 is the index of "{~}", reported as 13.
            const std::size_t end = FindEndMark(t.substr(i + 2));
            if (end > len - (i + 2))
                return len + 1; // the nested condition runs to the end
            i = i + 2 + (end - 1) + 3;
            continue;
        }
        i += 2;
    }
    return len + 1;
}

std::int32_t DigitValue(const std::string& t)
{
    // Expects digits only. Stopping at the first value above INT32_MAX keeps the 64-bit sum from
    // overflowing on long texts; such a text counts as 0, while "2147483647" keeps its value.
    std::int64_t v = 0;
    for (char c : t) {
        v = v * 10 + (c - '0');
        if (v > INT32_MAX)
            return 0;
    }
    return static_cast<std::int32_t>(v);
}

// -1, 0 or 1: as numbers when both are digit texts, else byte by byte.
int CompareTerms(const std::string& a, const std::string& b)
{
    // So "9" is less than "10", but "9a" is greater than "10", since one letter turns it into a
    // byte comparison.
    if (IsDigitText(a) && IsDigitText(b)) {
        const std::int32_t x = DigitValue(a), y = DigitValue(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = a.compare(b); // std::string compares as unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

std::size_t FindElseMark(const std::string& t)
{
    const std::size_t len = t.size();
    int n = 0;
    std::size_t i = 0;
    while (i < len) {
        if (t[i] != '{' || i + 1 >= len) {
            ++i;
            continue;
        }
        const char c = t[i + 1];
        if (c == '?')
            ++n;
        else if (c == '!')
            --n;
        // One closing mark more than were opened ends the condition this text belongs to, so a
        // "{/}" behind it is not its own. In "a{?b}c{/}d{!}{/}e" the first "{/}" is passed at
        // depth 1 and the answer is 14.
        if (n < 0)
            return len + 1;
        if (n == 0 && c == '/' && i + 2 < len && t[i + 2] == '}')
            return i + 1;
        i += 2;
    }
    return len + 1;
}

std::size_t FindEndMark(const std::string& t)
{
    const std::size_t len = t.size();
    int n = 0;
    std::size_t i = 0;
    while (i < len) {
        if (t[i] != '{' || i + 1 >= len) {
            ++i;
            continue;
        }
        const char c = t[i + 1];
        if (c == '?') {
            ++n;
        } else if (c == '!' && i + 2 < len && t[i + 2] == '}') {
            if (n == 0)
                return i + 1;
            --n;
        }
        i += 2;
    }
    return len + 1;
}

std::size_t FindSecondTermMark(const std::string& text) { return FindTermMark(text, '~'); }
std::size_t FindConditionEndMark(const std::string& text) { return FindTermMark(text, '|'); }

bool IsDigitText(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

namespace {

std::string Expand(PrintRun& run, const TLoopRecord& record, int mode, const std::string& text, bool escape);

} // namespace

std::string ExpandFieldText(PrintRun& run, const TLoopRecord& record, int mode, const std::string& text)
{
    return Expand(run, record, mode, text, static_cast<bool>(run.fieldValueEscape));
}

namespace {

// Values that are printed pass the run's escape; the terms of a comparison are compared as the
// plan holds them.
std::string Expand(PrintRun& run, const TLoopRecord& record, int mode, const std::string& text, bool escape)
{
    const auto printed = [&](std::string value) { return escape ? run.fieldValueEscape(value) : value; };
    std::string rest = text;
    std::string result;
    while (!rest.empty()) {
        const std::size_t open = rest.find('{');
        if (open == std::string::npos) {
            result += rest;
            break;
        }
        result.append(rest, 0, open);
        rest.erase(0, open + 1);
        const std::size_t close = rest.find('}');
        if (rest.empty() || close == std::string::npos)
            continue; // the lone "{" is dropped, the rest is literal text
        if (rest[0] != '?') {
            result += printed(EvaluateFieldCode(run, record, rest.substr(0, close)).text);
            rest.erase(0, close + 1);
            continue;
        }
        std::string value;
        bool truth = false;
        const char op = rest.size() > 1 ? rest[1] : '\0';
        // strchr also finds the terminating zero of its list, so a zero byte as operator needs the
        // second test.
        if (std::strchr("<=>*+", op) == nullptr || op == '\0') {
            const FieldValue v = EvaluateFieldCode(run, record, rest.substr(1, close - 1));
            value = printed(v.text);
            truth = v.truth;
            rest.erase(0, close + 1);
        } else {
            rest.erase(0, rest.size() >= 3 ? 3 : rest.size());
            const std::size_t second = FindSecondTermMark(rest);
            const std::string a = Expand(run, record, mode, rest.substr(0, second - 1), false);
            rest.erase(0, std::min(rest.size(), second - 1 + 3));
            const std::size_t end = FindConditionEndMark(rest);
            const std::string b = Expand(run, record, mode, rest.substr(0, end - 1), false);
            rest.erase(0, std::min(rest.size(), end - 1 + 3));
            switch (op) {
            // Equality compares the texts, not numbers: "07" and "7" are unequal here, though
            // CompareTerms ranks neither lower. For '*' and '+' a term must expand to exactly
            // kTextTrue, as a nested comparison without "{/}" does when it holds.
            case '=': truth = a == b; break;
            case '<': truth = CompareTerms(a, b) < 0; break;
            case '>': truth = CompareTerms(a, b) > 0; break;
            case '*': truth = a == kTextTrue && b == kTextTrue; break;
            default: truth = a == kTextTrue || b == kTextTrue; break;
            }
            value = truth ? kTextTrue : kTextFalse;
        }
        const std::size_t elseMark = FindElseMark(rest);
        if (elseMark >= rest.size())
            return value; // a condition without "{/}" stands for its value alone
        // With kExpandAllBranches both branches are expanded, so that the codes in them are
        // evaluated whatever the condition says.
        if (truth || mode == kExpandAllBranches)
            result += Expand(run, record, mode, rest.substr(0, elseMark - 1), escape);
        rest.erase(0, elseMark - 1 + 3);
        const std::size_t endMark = FindEndMark(rest);
        if (!truth || mode == kExpandAllBranches)
            result += Expand(run, record, mode, rest.substr(0, endMark - 1), escape);
        rest.erase(0, std::min(rest.size(), endMark - 1 + 3));
    }
    return result;
}

} // namespace

void PrepareTextEvaluation(PrintRun& run, const std::string& text)
{
    // Of the switches only dayData is carried over the reset. The expanded text is thrown away:
    // the call is made for what evaluating the codes leaves behind in the run.
    const bool dayData = run.switches.dayData;
    run.switches = CollectionSwitches{};
    run.switches.dayData = dayData;
    SetLoopSourceSwitches(run);
    ExpandFieldText(run, TLoopRecord{}, kExpandAllBranches, text);
}

std::string ExtractFieldFragments(const std::string& text)
{
    std::string result;
    int depth = 0;
    for (char c : text) {
        // Depth rises before a character is kept and falls after it, so the enclosing marks are
        // kept too. "{?" raises it by two; the first "}" takes back one and "{|}" the other, so
        // that "{?=}A{~}B{|}X{/}Y{!}" keeps its terms and gives "{?=}A{~}B{|}{/}{!}".
        if (c == '?' || c == '{')
            ++depth;
        if (depth > 0)
            result += c;
        if ((c == '|' || c == '}') && depth > 0)
            --depth;
    }
    return result;
}

void CollectSubtreeFieldText(const tdruckformat2& layout, int index, std::string& text)
{
    const tvformatelement2* e = layout.element(index);
    if (IsTextElement(e))
        text += ExtractFieldFragments(e->Inhalt);
    // Children are searched only behind their mother, so an element has to stand after its mother
    // in the numbering; this also ends the recursion. `text` is added to, not cleared.
    for (int j = index + 1; j <= layout.Count; ++j)
        if (const tvformatelement2* d = layout.element(j); d && d->Mutter == index)
            CollectSubtreeFieldText(layout, j, text);
}

bool GetFreeTextPrompt(const tdruckformat2& layout, std::string& prompt)
{
    for (int i = 1; i <= layout.Count; ++i) {
        const tvformatelement2* e = layout.element(i);
        if (!IsTextElement(e))
            continue;
        const std::size_t at = e->Inhalt.find("{yE");
        if (at == std::string::npos)
            continue;
        // The first field found supplies the prompt for the entire layout: "{yETrip}" gives
        // "Trip". An unclosed field runs to the end of its text, and what exceeds 255 bytes is cut
        // off.
        const std::size_t from = at + 3;
        const std::size_t close = e->Inhalt.find('}', from);
        prompt = e->Inhalt.substr(from, (close == std::string::npos ? e->Inhalt.size() : close) - from);
        if (prompt.size() > 255)
            prompt.resize(255);
        return true;
    }
    prompt.clear();
    return false;
}

void SetFreeTextFields(tdruckformat2& layout, std::string answer)
{
    // A brace of the answer would end or open a field: it becomes a blank.
    std::bitset<256> braces;
    braces.set(static_cast<unsigned char>('{'));
    braces.set(static_cast<unsigned char>('}'));
    ReplaceCharsWithBlanks(braces, answer);
    for (int i = 1; i <= layout.Count; ++i) {
        tvformatelement2* e = layout.element(i);
        if (!IsTextElement(e))
            continue;
        std::string& t = e->Inhalt;
        std::size_t at = t.find("{yE");
        while (at != std::string::npos) {
            const std::size_t from = at + 3;
            const std::size_t close = t.find('}', from);
            if (close == std::string::npos) {
                t.erase(from);
                t += answer + "}";
                break;
            }
            t.replace(from, close - from, answer);
            // Goes on behind the closing brace: "{yEold} x" with the answer "new1" becomes
            // "{yEnew1} x", and the search resumes at 3 + 4 + 1 = 8.
            at = t.find("{yE", from + answer.size() + 1);
        }
    }
}

void ReplaceCharsWithBlanks(const std::bitset<256>& set, std::string& text)
{
    for (char& c : text)
        if (set.test(static_cast<unsigned char>(c)))
            c = ' ';
}

} // namespace korva
