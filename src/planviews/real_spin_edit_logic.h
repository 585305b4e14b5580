#pragma once
// The number behind the real-number spin edit: reading a German number text, limiting,
// formatting with a fixed number of decimals and stepping by an increment.

#include <optional>
#include <string>
#include <string_view>

namespace korva {

// Optional sign, digits with an optional decimal comma, optional exponent ("E" or "e", sign,
// digits); blanks around it are allowed. nullopt for anything else.
std::optional<double> ParseGermanReal(std::string_view text);

struct RealSpinValue {
    double MinValue = 0;
    double MaxValue = 0;
    double Increment = 1.0;
    int Dezimalen = 1;  // below 0: the shortest form
    int MaxLength = 0;  // significant digits of the fixed form; 10 below 1
    bool EditorEnabled = true;

    // The text as a number; MinValue when it is none.
    double Read(std::string_view text) const;
    // Below MinValue gives MinValue, else above MaxValue gives MaxValue (tested in that order).
    double Limit(double value) const;
    // The limited value as the field shows it.
    std::string Format(double value) const;
    // The value rounded to the nearest multiple of the increment (halves to even), one
    // increment up or down; the plain sum when the division fails.
    double Step(double value, bool up) const;
    // Digits, "+", "-", "E", "e", the decimal comma and control characters but Enter; with
    // the editor off only control characters other than Enter and Backspace.
    bool IsValidChar(char key) const;
};

} // namespace korva
