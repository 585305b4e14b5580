/*
 * Keeps the print menu as a list of "caption=value" lines in memory and applies edits to it by
 * 1-based entry number. Load fills the list from what the menu shows, the edits rewrite single
 * lines, and Save replaces the whole settings section. The captions become the keys of that
 * section, so SetCaption and newEntry both compare them in German upper case to keep them unique.
 * The private key and value helpers do no range check; their callers make sure that the number
 * lies between 1 and Count.
 */
#include "printing/print_menu_editor_logic.h"

#include "printing/print_menu.h"
#include "printing/selection_types.h"

#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"

#include <algorithm>
#include <system_error>

namespace korva {

PrintMenuEditorLogic::PrintMenuEditorLogic(int mode, std::filesystem::path programFolder)
    : m_mode(mode), m_folder(std::move(programFolder))
{
}

void PrintMenuEditorLogic::Load(const tnewinifile& ini)
{
    m_lines.clear();
    // What the menu shows, so that saving an append keeps the standard entries an empty section
    // stands for.
    for (const PrintMenuItem& item : PrintMenuItems(ini, m_mode == 1 ? kPrintMenuSubstitution : kPrintMenuPlanner)) {
        // The closing item is not a stored entry; without this test Save would write it into the
        // section. An entry of the same caption that has a value is kept.
        if (item.value.empty() && item.caption == kMoreLayoutsCaption)
            continue;
        // Each loaded line gets a selection part, so "vert_st.ft" becomes "vert_st.ft~-" and
        // SetSelectionByName can replace its last character.
        std::string v = item.value;
        if (v.find('~') == std::string::npos)
            v += "~-";
        m_lines.push_back(item.caption + "=" + v);
    }
}

std::string PrintMenuEditorLogic::key(int i) const
{
    const std::string& line = m_lines[static_cast<std::size_t>(i - 1)];
    return line.substr(0, line.find('='));
}

std::string PrintMenuEditorLogic::value(int i) const
{
    const std::string& line = m_lines[static_cast<std::size_t>(i - 1)];
    const auto eq = line.find('=');
    // The split is at the first "=", so a later one stays in the value: "A=b=c" gives "b=c".
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

PrintMenuEditorRow PrintMenuEditorLogic::Row(int i) const
{
    // A number outside the list gives a row of empty texts, without even a number.
    PrintMenuEditorRow row;
    if (i < 1 || i > Count())
        return row;
    row.number = std::to_string(i);
    row.caption = key(i);
    const std::string v = value(i);
    const auto tilde = v.find('~');
    row.layoutFile = v.substr(0, tilde);
    const char letter = tilde != std::string::npos && tilde + 1 < v.size() ? v[tilde + 1] : '-';
    row.selectionName = SelectionTypeName(SelectionTypeTable(), letter);
    return row;
}

std::string PrintMenuEditorLogic::SetCaption(int i, const std::string& caption)
{
    if (i < 1 || i > Count())
        return {};
    if (caption.find('=') != std::string::npos)
        return kCaptionWithEquals;
    // Only the test trims the caption; it is stored with its blanks.
    if (TrimBlanks(caption).empty())
        return kCaptionEmpty;
    const std::string wanted = UpperCaseGerman(caption);
    // The entry itself is left out of the comparison, so a caption can be changed in letter case
    // alone.
    for (int j = 1; j <= Count(); ++j)
        if (j != i && UpperCaseGerman(key(j)) == wanted)
            return kCaptionExists;
    m_lines[static_cast<std::size_t>(i - 1)] = caption + "=" + value(i);
    return {};
}

std::string PrintMenuEditorLogic::SetLayoutFile(int i, const std::string& name)
{
    if (i < 1 || i > Count())
        return {};
    // A relative name, with a folder or without, is one below or beside the program folder.
    std::string portable = name;
    std::replace(portable.begin(), portable.end(), '\\', '/');
    const std::filesystem::path given = PathFromSettingsText(portable);
    // ResolveLayoutPath leaves a relative name with a folder unanchored, so such a name is joined
    // to the program folder first. An absolute name goes in as typed.
    const std::filesystem::path full =
        ResolveLayoutPath(given.is_relative() ? SettingsTextFromPath(m_folder / given) : name, m_folder);
    std::error_code ec;
    std::string warning;
    // The warning does not stop the edit: the name is stored below either way. With the error
    // code, a failed query counts as a missing file instead of throwing.
    if (!std::filesystem::is_regular_file(full, ec))
        warning = kLayoutFileMissing;
    std::string base = m_folder.string();
    // An empty folder stays empty, since adding the slash would turn it into the root directory.
    if (!base.empty() && base.back() != '/')
        base += '/';
    const std::string relative = MakeRelativePath(full.string(), base);
    const std::string v = value(i);
    // The selection part is carried over: giving "Kplan.ft~k" the file "x.ft" stores "x.ft~k".
    const auto tilde = v.find('~');
    m_lines[static_cast<std::size_t>(i - 1)] =
        key(i) + "=" + relative + (tilde == std::string::npos ? std::string("~-") : v.substr(tilde));
    return warning;
}

std::string PrintMenuEditorLogic::ChosenFileText(const std::filesystem::path& chosen) const
{
    std::string folder = chosen.parent_path().string();
    std::string program = m_folder.string();
    // parent_path gives a folder without a trailing slash, so the slashes are dropped here too
    // before comparing. The size test keeps a lone "/" intact.
    while (program.size() > 1 && program.back() == '/')
        program.pop_back();
    if (UpperCaseGerman(folder) == UpperCaseGerman(program))
        return chosen.filename().string();
    return chosen.string();
}

std::vector<std::string> PrintMenuEditorLogic::SelectionNames() const
{
    const std::uint16_t bit = m_mode == 1 ? kOfferSubstitution : kOfferTimetable;
    std::vector<std::string> names;
    for (const SelectionWord* w = SelectionTypeTable(); w && w->letter != kTableEndLetter; ++w)
        if (w->mask & bit)
            names.emplace_back(w->word);
    return names;
}

void PrintMenuEditorLogic::SetSelectionByName(int i, const std::string& name)
{
    if (i < 1 || i > Count())
        return;
    const SelectionWord* table = SelectionTypeTable();
    // The position found is 1-based, and anything below 1 means the name is unknown; the entry
    // then stays as it is.
    const int at = FindSelectionTypeByName(table, name);
    if (at < 1)
        return;
    const char letter = table[at - 1].letter;
    std::string& line = m_lines[static_cast<std::size_t>(i - 1)];
    // A line ending in "~" and one character has that character replaced: "a=b.ft~k" with 'l'
    // becomes "a=b.ft~l". Any other line has the pair appended.
    if (line.size() >= 2 && line[line.size() - 2] == '~')
        line.back() = letter;
    else
        line += std::string("~") + letter;
}

void PrintMenuEditorLogic::Delete(int i)
{
    if (i >= 1 && i <= Count())
        m_lines.erase(m_lines.begin() + (i - 1));
}

std::string PrintMenuEditorLogic::newEntry() const
{
    // Two new entries of one caption would end as one key in the settings file.
    const std::string entry = kNewPrintMenuEntry;
    const std::string caption = entry.substr(0, entry.find('='));
    const std::string rest = entry.substr(entry.find('='));
    auto taken = [&](const std::string& c) {
        for (int j = 1; j <= Count(); ++j)
            if (UpperCaseGerman(key(j)) == UpperCaseGerman(c))
                return true;
        return false;
    };
    if (!taken(caption))
        return entry;
    // Numbering starts at 2, so a second new entry is "Neuer Menüpunkt 2". The loop ends because
    // the list can occupy no more numbers than it has entries.
    for (int n = 2;; ++n)
        if (!taken(caption + " " + std::to_string(n)))
            return caption + " " + std::to_string(n) + rest;
}

int PrintMenuEditorLogic::Insert(int i)
{
    if (i < 1 || i > Count())
        return Append();
    m_lines.insert(m_lines.begin() + (i - 1), newEntry());
    return i;
}

int PrintMenuEditorLogic::Append()
{
    m_lines.push_back(newEntry());
    return Count();
}

void PrintMenuEditorLogic::Save(tnewinifile& ini) const
{
    // Erasing first removes the keys of deleted and renamed entries, which writing alone would
    // leave behind.
    ini.EraseSection(kPrintMenuSection);
    for (int i = 1; i <= Count(); ++i)
        ini.WriteString(kPrintMenuSection, key(i), value(i));
}

} // namespace korva
