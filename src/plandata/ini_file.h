#pragma once
// tnewinifile: the settings-file object. The whole ini file is held as its list of lines; reads
// scan the list, writes change it in place (so comments, blank lines and the order of keys
// stay as they were), and the file is written back once, when the object goes and something
// changed. Loading and saving are retried for up to 2 seconds, because settings and layout
// files may lie in a shared folder that another workstation holds for a moment.
//
// Sections, keys and values are Windows-1252 texts. Section names compare case-blind; keys
// compare after UpperCaseGerman and must be followed directly by "=" (no blanks are trimmed).

#include "platform/files.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korva {

class tnewinifile {
public:
    // Loads the file when the name is not empty and the file exists; an unreadable file leaves
    // the object empty (see loadError()). Lines holding a NUL byte are unreadable: they are kept
    // in place and written back as they were, but never read as a key or a section.
    explicit tnewinifile(std::filesystem::path fileName);
    // Starts empty without looking at the disk, to write a file from scratch.
    static std::unique_ptr<tnewinifile> CreateEmpty(std::filesystem::path fileName);
    // Saves when changed; a failed save is shown as a warning naming the file and the cause.
    ~tnewinifile();

    tnewinifile(const tnewinifile&) = delete;
    tnewinifile& operator=(const tnewinifile&) = delete;

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    // The key names of the section (lines with "=" and a non-empty name).
    void ReadSection(const std::string& section, std::vector<std::string>& list) const;
    // All section names in file order.
    void ReadSections(std::vector<std::string>& list) const;
    // Every non-empty line of the section, unchanged.
    void ReadSectionValues(const std::string& section, std::vector<std::string>& list) const;
    bool SectionExists(const std::string& section) const;
    int CountSectionKeys(const std::string& section) const;

    // Each write marks the object changed, also when the value stays the same. Line breaks and
    // NUL bytes in the texts become blanks, so no text can break the file's line structure.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);
    // The section erased and written anew at the end of the file with the given lines; its
    // unreadable lines follow them.
    void ReplaceSection(const std::string& section, const std::vector<std::string>& lines);

    // Replaces the lines by the file's (retried up to 2 s) and remembers the name either way.
    bool LoadFromFile(const std::filesystem::path& fileName);
    // Writes the lines, each ended by CR LF, atomically (retried up to 2 s). A name whose folder
    // does not exist is refused at once. Saving under the remembered name clears changed().
    platform::FileResult SaveToFile(const std::filesystem::path& fileName);
    platform::FileResult Save();

    bool changed() const { return m_changed; }
    // Forgets the file name, so that nothing is written when the object goes (a sandbox session
    // must leave the real settings file alone).
    void ForgetFileName() { m_fileName.clear(); }
    const std::filesystem::path& fileName() const { return m_fileName; }
    const std::vector<std::string>& lines() const { return m_lines; }

    // Why the last load failed (German); empty after a successful load or when no file existed.
    const std::string& loadError() const { return m_loadError; }
    // For readers that take a file whole or not at all (imports, layouts, comparison files):
    // loadError(), or the German note of its unreadable lines; empty for a whole text file.
    std::string wholeTextError() const;
    // The line numbers (1-based) of the unreadable lines of the last load.
    const std::vector<int>& unreadableLines() const { return m_unreadableLines; }
    // The line (1-based) of an unreadable line that looks like the key of the section (its NUL
    // bytes left out), or a line of the key under an unreadable header of the section; 0 when the
    // key reads or no such line is there. A caller whose default would be a poor stand-in asks.
    int UnreadableKeyLine(const std::string& section, const std::string& key) const;
    // Before the first save over a file that could not be read whole (under whatever name the
    // object holds by then), the file is copied as it was to its name + ".defekt" (an older copy
    // of that name is kept); a failed copy stops the save.
    std::filesystem::path damagedCopyName() const;
    // The German message naming the file when its last load failed or found unreadable lines
    // (and where the copy goes); empty otherwise. `settings`: the file's values have defaults.
    std::string damageReport(std::string_view fileKind = "Die Einstellungsdatei", bool settings = true) const;
    // For a program's main settings file: shows damageReport() as a warning. Returns true when it warned.
    bool warnIfLoadFailed() const;

    // Files larger than this are not loaded.
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

private:
    struct EmptyTag {};
    tnewinifile(std::filesystem::path fileName, EmptyTag);

    int FindSection(const std::string& section) const;
    int FindKey(const std::string& section, const std::string& key) const;
    int NextSectionStart(int line) const;
    int SectionEnd(int headerLine) const;
    void voidCache() const;
    platform::FileResult keepDamagedCopy();

    std::vector<std::string> m_lines;
    bool m_changed = false;
    std::filesystem::path m_fileName;
    std::filesystem::path m_loadedFrom;
    // The first line of each readable header, by its case-folded text; built when a section is
    // first looked for and dropped by any change that moves lines or may add a header.
    mutable std::unordered_map<std::string, int> m_sectionLines;
    mutable bool m_sectionLinesValid = false;
    std::string m_loadError;
    std::vector<int> m_unreadableLines;
    bool m_copyBeforeSave = false;
};

} // namespace korva
