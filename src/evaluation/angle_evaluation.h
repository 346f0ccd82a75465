// Arithmetic of the calculator: reads an angle in degrees from the text of a
// field, applies one of the four angle functions and writes the value rounded
// to hundredths as the text the window shows.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk {

// The order is fixed: it is the order in which the window tests its options.
enum class AngleFunction { Sin, Cos, Tg, Ctg };

class EvaluationError : public std::runtime_error {
 public:
  enum class Kind { DivisionByZero, Overflow };

  explicit EvaluationError(Kind kind);

  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// Throws EvaluationError of `kind`. In builds without exceptions (the web
// page), which use the Try forms below only, it aborts instead.
[[noreturn]] void RaiseEvaluationError(EvaluationError::Kind kind);

// Reads the number at the start of `text` (UTF-8). Spaces, tabs and line feeds
// are ignored wherever they stand; only the period is a decimal separator,
// whatever the process locale. A text that does not start with a number reads
// as 0. Throws EvaluationError(Overflow) for a number beyond the double range.
double ParseLeadingNumber(std::string_view text);

// Rounds to two decimal places, halfway cases to the even hundredth. A value
// too large to be scaled by 100 is returned unchanged (it is already whole).
double RoundToHundredths(double value);

// Writes `value` with 15 significant digits, positionally for decimal
// exponents -4 to 14 and in exponent form (1E+15) otherwise. The decimal
// separator is the LC_NUMERIC decimal point of the process locale.
std::string FormatResult(double value);

// Parse, convert degrees to radians, apply `function`, round and format.
std::string EvaluateAngleFunction(AngleFunction function, std::string_view angleText);

// The same evaluation for builds without exceptions (the web page): the kind
// of failure that EvaluateAngleFunction would raise comes back as a value.
struct EvaluationOutcome {
  std::string text;  // empty when `failure` is set
  std::optional<EvaluationError::Kind> failure;
};
EvaluationOutcome TryEvaluateAngleFunction(AngleFunction function, std::string_view angleText);

}  // namespace vesk
