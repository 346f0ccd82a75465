// SPDX-License-Identifier: MIT
// Arithmetic of the calculator: reads an angle in degrees from the text of a
// field, applies one of the angle functions and writes the value rounded
// to hundredths as the text the window shows.
//
// A failure is a value: the steps that can fail return an Outcome holding
// either their result or the EvaluationError that ended them, and it travels
// as such through the form to whichever face shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vesk {

// The order is fixed: it is the order in which the window tests its options.
enum class AngleFunction { Sin, Cos, Tg, Ctg };

// Whether `function` is a member of the enumeration. The switch has no
// default, so a new member does not compile until it is named here too.
constexpr bool IsAngleFunction(AngleFunction function) {
  switch (function) {
    case AngleFunction::Sin:
    case AngleFunction::Cos:
    case AngleFunction::Tg:
    case AngleFunction::Ctg:
      return true;
  }
  return false;
}

// How many functions there are: the members run from 0 without a gap.
inline constexpr int kAngleFunctionCount = [] {
  int count = 0;
  while (IsAngleFunction(static_cast<AngleFunction>(count)))
    ++count;
  return count;
}();

// Why an evaluation produced no result.
class EvaluationError {
 public:
  enum class Kind { DivisionByZero, Overflow };

  constexpr explicit EvaluationError(Kind kind) noexcept : kind_(kind) {}

  constexpr Kind kind() const noexcept { return kind_; }
  friend constexpr bool operator==(EvaluationError, EvaluationError) = default;

 private:
  Kind kind_;
};

// Reading the value of a failed outcome, or the error of one that holds a
// value, is a programming error: the program stops with a message, in every
// build, instead of going on with a made-up value.
[[noreturn]] void StopOnMisreadOutcome(const char* what) noexcept;

// The result of a step that can fail: its value, or the error that ended it.
template <typename T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}     // NOLINT: a result is an outcome
  Outcome(EvaluationError error) : error_(error) {}  // NOLINT: and so is a failure

  bool failed() const noexcept { return error_.has_value(); }
  // Only for a failed outcome.
  EvaluationError error() const noexcept {
    if (!failed()) StopOnMisreadOutcome("the error of an outcome that holds a value");
    return *error_;
  }
  // Only for an outcome that did not fail.
  const T& value() const& noexcept {
    if (failed()) StopOnMisreadOutcome("the value of a failed outcome");
    return value_;
  }
  T&& value() && noexcept {
    if (failed()) StopOnMisreadOutcome("the value of a failed outcome");
    return std::move(value_);
  }

  // Equal to a value only when it holds that value.
  friend bool operator==(const Outcome& outcome, const T& value) {
    return !outcome.failed() && outcome.value_ == value;
  }

 private:
  T value_{};
  std::optional<EvaluationError> error_;
};

// Reads the number at the start of `text` (UTF-8). Spaces, tabs and line feeds
// are ignored wherever they stand; only the period is a decimal separator,
// whatever the process locale. A text that does not start with a number reads
// as 0. Fails with Overflow for a number beyond the double range.
Outcome<double> ParseLeadingNumber(std::string_view text);

// The decimal places a result is rounded to, and the scale that rounds to
// them: what RoundToHundredths rounds to and what FormatResult's short path
// expects of an evaluation's result.
inline constexpr int kResultDecimals = 2;
inline constexpr double kResultScale = [] {
  double scale = 1;
  for (int i = 0; i < kResultDecimals; ++i)
    scale *= 10;
  return scale;
}();

// Rounds to two decimal places, halfway cases to the even hundredth. A value
// too large to be scaled by 100 is returned unchanged (it is already whole).
double RoundToHundredths(double value);

// Writes `value`, which must be finite, with 15 significant digits,
// positionally for decimal exponents -4 to 14 and in exponent form (1E+15)
// otherwise. The decimal separator is the LC_NUMERIC decimal point of the
// process locale. A value that is not finite stops the program.
std::string FormatResult(double value);

namespace detail {
// FormatResult's two ways to round a value that is not a whole number of
// hundredths to 15 significant digits: from its shortest text (quick; the
// window's) or by the C library's printf (small; the web page's). Both are
// built everywhere, so that the tests hold them to the same texts.
std::string FormatResultFromShortestText(double value);
std::string FormatResultByCLibrary(double value);
}  // namespace detail

// Parse, convert degrees to radians, apply `function`, round and format.
// Fails with DivisionByZero (the cotangent of 0) or Overflow.
Outcome<std::string> EvaluateAngleFunction(AngleFunction function, std::string_view angleText);

}  // namespace vesk
