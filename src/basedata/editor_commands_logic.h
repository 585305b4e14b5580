#pragma once
// What the base-data editor's further commands decide, apart from their windows: counting every
// unit fully in the statistics, the colour shared by the class and teacher colour popups, the
// hint over the teacher part of a unit-matrix cell and the texts of the teacher-wish box.

#include "basedata/base_data_columns.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct tdaten2;

// "Alle Unterrichte in Statistik voll zählen": the hours counted for the teacher and for the
// class of every lesson unit become its weekly hours. Returns the number of units changed.
std::size_t CountAllUnitsFully(tdaten2& plan);

// The colour popups of classes and teachers share one copied colour; 0 means no colour.
enum class ColourCommand { Copy, Paste, Clear };
// Carries out the command on the colour of class or teacher n (kind 1 class, 2 teacher). False
// when n names no entry or nothing changed.
bool ApplyColourCommand(tdaten2& plan, int kind, std::size_t n, ColourCommand command, std::uint32_t& copied);

// The hint over the teacher part of the matrix cell of class and subject whose teacher text is
// shown: "Weitere Lehrkraft:" and, one per line, the teacher of every other unit of that class
// and subject with another teacher (in unit order). Empty when the text names no teacher or
// there is no other one.
std::string MatrixTeacherHint(const tdaten2& plan, std::size_t klasse, std::size_t subject, std::string_view teacherText);

// The caption of the teacher-wish box with the number of loaded wishes.
std::string TeacherWishCaption(std::size_t loaded);
// The hint over the box: what is loaded from where, or that the file is loaded when the box is
// ticked.
std::string TeacherWishHint(bool checkOn, std::size_t loaded, std::string_view wishFile);

// How the current list of a page is printed directly and exported: the print orientation
// (0 portrait, 1 landscape) and the workbook's file and sheet names. `print` and `export_` are
// false on pages that have no such list; `secondGrid` says that the subject-room page prints
// both its grids and exports its second one.
struct ListOutput {
    bool print = false;
    bool export_ = false;
    int orientation = 0;
    bool secondGrid = false;
    std::string fileName;
    std::string sheetName;
};
ListOutput ListOutputOf(EditorPage page, bool matrixShown);

} // namespace korva
