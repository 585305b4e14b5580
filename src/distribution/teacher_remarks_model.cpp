/*
 * Reads and writes one teacher's remarks and four key rows directly in the plan, with the current
 * teacher held as a number counted from 1. Show copies the record into texts and Store takes
 * edited texts back. Moving to another teacher stores nothing by itself, so the caller has to call
 * Store first.
 */
#include "distribution/teacher_remarks_model.h"

#include "plandata/tdaten2.h"

#include <charconv>
#include <cctype>

namespace korva {

namespace {

std::string remarksTrimmed(const std::string& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

} // namespace

// A number outside 1..LehrerZahl becomes 1; without teachers m_teacher stays 0.
TeacherRemarksModel::TeacherRemarksModel(tdaten2& plan, std::size_t teacher) : m_plan(plan)
{
    if (plan.LehrerZahl > 0)
        m_teacher = teacher >= 1 && teacher <= plan.LehrerZahl ? teacher : 1;
}

std::string TeacherRemarksModel::FamilyName() const
{
    const TLehrer* l = m_plan.teacher(m_teacher);
    return l ? l->Name.str() : std::string();
}

TeacherRemarksTexts TeacherRemarksModel::Show() const
{
    TeacherRemarksTexts texts;
    const TLehrer* l = m_plan.teacher(m_teacher);
    if (!l)
        return texts;
    texts.remark1 = l->Bemerkung.str();
    texts.remark2 = l->Zusatzinfo.str();
    for (std::size_t i = 0; i < 4; ++i) {
        // Infos counts from 1, so row 0 of the texts belongs to Infos[1].
        const TLehrerInfo& info = l->Infos[i + 1];
        texts.keyText[i] = info.Schluessel.str();
        // -100000 is still shown as a number; -100001, written for a refused entry, shows as an
        // empty cell.
        texts.keyValue[i] = info.Wert < kNoKeyValue ? std::string() : std::to_string(info.Wert);
    }
    return texts;
}

// Both remarks and the rows before a refused one stay stored; nothing is rolled back.
TeacherRemarksStore TeacherRemarksModel::Store(const TeacherRemarksTexts& texts)
{
    TLehrer* l = m_plan.teacher(m_teacher);
    if (!l)
        return {};
    l->Bemerkung.assign(texts.remark1);
    l->Zusatzinfo.assign(texts.remark2);
    for (std::size_t i = 0; i < 4; ++i) {
        TLehrerInfo& info = l->Infos[i + 1];
        info.Schluessel.assign(texts.keyText[i]);
        const std::string v = remarksTrimmed(texts.keyValue[i]);
        if (v.empty())
            continue; // an emptied cell keeps the stored value
        long long value = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
        // The whole text must be used up, so "12a" is refused although from_chars reads 12 from
        // it.
        const bool number = ec == std::errc() && end == v.data() + v.size();
        if (!number || value < kNoKeyValue || value > 2147483647LL) {
            info.Wert = kNoKeyValueWritten;
            return {false, static_cast<int>(i + 1), "Ung\xFCltige Werteingabe " + texts.keyValue[i]};
        }
        info.Wert = static_cast<std::int32_t>(value);
    }
    return {};
}

void TeacherRemarksModel::Previous()
{
    if (m_plan.LehrerZahl == 0)
        return;
    // Wraps round from teacher 1 to the last, as Next does the other way.
    m_teacher = m_teacher <= 1 ? m_plan.LehrerZahl : m_teacher - 1;
}

void TeacherRemarksModel::Next()
{
    if (m_plan.LehrerZahl == 0)
        return;
    m_teacher = m_teacher >= m_plan.LehrerZahl ? 1 : m_teacher + 1;
}

void TeacherRemarksModel::ShowTeacher(std::size_t teacher)
{
    if (teacher >= 1 && teacher <= m_plan.LehrerZahl)
        m_teacher = teacher;
}

} // namespace korva
