#pragma once
// The single operations of the developers' anonymisation window that go beyond pseudonyms:
// numbering teachers, subjects and rooms, shuffling their order (the order of a school's tables
// gives away its alphabetical names), names taken from a list file, the anonymous pupil list,
// and the conversion of the upper-school pupil export files and of the teacher wish file to the
// new names. Everything works on the working copy or on file contents; nothing is written here.

#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/exchange_pseudonyms.h"

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

// "Lehrer nummerieren": every chosen teacher n becomes "L<n>" (short and print name), family name
// "Lehrer_<n>", without first name and salutation. The old short names come back as pseudonyms,
// so that the exchange files can be converted to the new names.
std::vector<Pseudonym> NumberTeachers(tdaten2& plan, const TAuswahlMenge& teachers);
// "Fächer nummerieren" and "Räume nummerieren": short and print name "F<n>" / "R<n>", long name
// "Fach_<n>" / "Raum_<n>".
void NumberSubjects(tdaten2& plan);
void NumberRooms(tdaten2& plan);

// "Anrechnungen, Funktion usw. löschen": every hour value but the fourth and the functions field
// of the chosen teachers become 0.
void ClearTeacherHourValues(tdaten2& plan, const TAuswahlMenge& teachers);
void ClearClassLeaders(tdaten2& plan);
void ClearTeacherRemarks(tdaten2& plan);
void ClearClassRemarks(tdaten2& plan);
// Every pupil n: "Schüler<n>", first name "M".
void AnonymisePupilNames(tdaten2& plan);

// Random reordering through the free number after the last entry: teachers only among the chosen
// ones (at least two, fewer than 250 teachers), subjects (fewer than 500) and rooms (fewer than
// 250) all of them. Every reference follows its entry. False when nothing could be done.
bool ShuffleTeachers(tdaten2& plan, const TAuswahlMenge& teachers, std::mt19937& random);
bool ShuffleSubjects(tdaten2& plan, std::mt19937& random);
bool ShuffleRooms(tdaten2& plan, std::mt19937& random);

// "Namensliste aus Datei verwenden": the first line of the file is its heading; line i + 1 holds
// "short name;family name;first name" of teacher i. Teachers whose short name has a "?" keep
// their names (and their line goes unused). Returns the number of teachers renamed; the renamed
// teachers' old short names are appended to `pseudonyms`.
std::size_t ApplyTeacherNameList(tdaten2& plan, const std::vector<std::string>& lines,
                                 std::vector<Pseudonym>* pseudonyms = nullptr);

// "Kürzel als Langnamen verwenden" and "Langnamen löschen" for the chosen teachers.
void UseShortNamesAsFamilyNames(tdaten2& plan, const TAuswahlMenge& teachers);
void ClearTeacherLongNames(tdaten2& plan, const TAuswahlMenge& teachers);

// "Lehrername übertragen": the lines "short name;long name" of a new-names list (the first
// occurrence of a short name counts, at most 250) are handed out in order to the chosen teachers
// in number order; a name that a teacher with a smaller number already carries is passed over.
// Teachers left over when the names run out keep theirs. Returns the renamed teachers' old and
// new short names.
std::vector<Pseudonym> TransferTeacherNames(tdaten2& plan, const TAuswahlMenge& teachers,
                                            const std::vector<std::string>& lines);

// Orders the teachers by the sort key of their family names (of equal keys the first found moves
// forward first); every
// reference follows. False with 250 teachers, as no number is free for the exchanges.
bool SortTeachersByName(tdaten2& plan);
// The same by the sort key of the short names, so that renamed teachers stand in the order of
// their new short names and their old order tells nothing.
bool SortTeachersByShortName(tdaten2& plan);

// "Anonyme Schülerliste als csv erzeugen": heading "Schluessel;Name;Vorname;Klasse", one made-up
// line per counted pupil of every ordinary class, then one line per pupil of the plan. The
// pupils' lines never carry their real names: they are numbered as "Schüler<n>", "M".
std::string AnonymousPupilList(const tdaten2& plan);

// The two upper-school pupil export files, converted together: in the pupil file every line
// after the heading gets the pupil key (field 8) "id<k>", the first name (field 2) "V<k>", the
// family name (field 3) "Schueler<k>" and the date of birth (field 7) "2000-01-01", wherever in
// the line these values stand as a whole field; in the pupil-subject file the key in field 1
// (and wherever else it stands) becomes the same "id<k>", a key unknown to the pupil file the
// next free number. Both files keep their encoding and line ends.
struct PupilExportConversion {
    std::string pupils;
    std::string subjects;
    std::size_t pupilLines = 0;
    std::size_t subjectLines = 0;
};
PupilExportConversion AnonymisePupilExportFiles(std::string_view pupilFile, std::string_view subjectFile);

// "Datei neu nummerieren": in every line after the heading the first field becomes the running
// number in double quotes, 1 for the second line.
std::string RenumberExchangeFile(std::string_view bytes);

// The teacher wish file converted to new short names: every line's first field is looked up
// among the old names of the table (first matching row with a new name); it becomes the new
// name cut to 5 characters, or "?" when there is none. Lines are split into at most 50 fields;
// a final empty field is dropped.
struct WishConversionRow {
    std::string oldName;
    std::string newName;
};
struct ConvertedWishLine {
    std::string text;
    bool unknown = false; // the first field became "?"
};
std::vector<ConvertedWishLine> ConvertWishLines(const std::vector<std::string>& lines,
                                                const std::vector<WishConversionRow>& table);
// The converted lines as a file in the given encoding, CR LF after every line.
std::string FormatWishLines(const std::vector<ConvertedWishLine>& lines, TextEncoding encoding);

// How an exchange file is written: UTF-8 when it has the byte-order mark or is wholly valid UTF-8
// with other than ASCII, else Windows-1252 byte for byte.
TextEncoding DetectFileEncoding(std::string_view bytes);

} // namespace korva::exchange
