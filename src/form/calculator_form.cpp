// SPDX-License-Identifier: MIT
#include "form/calculator_form.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vesk {

AngleFunction CalculatorForm::FunctionOfOption(int k) {
  return face::kOptions[IndexOf(k)].function;
}

namespace {

// A contract, not a failure of the user's: every caller passes one of its own
// options. Kept out of line so that the check in IndexOf stays small enough
// to inline.
[[noreturn]] void OptionOutOfRange(int k) {
  std::fprintf(stderr, "vesk: option number %d is not between 1 and %d\n", k,
               CalculatorForm::kOptionCount);
  std::abort();
}

}  // namespace

std::size_t CalculatorForm::IndexOf(int k) {
  if (k < 1 || k > kOptionCount) OptionOutOfRange(k);
  return static_cast<std::size_t>(k - 1);
}

void CalculatorForm::EnableOnlyField(int k) {
  for (int field = 1; field <= kOptionCount; ++field) {
    fieldEnabled_[IndexOf(field)] = field == k;
  }
}

void CalculatorForm::OnLoad() {
  if (selectedOption_ == 1) EnableOnlyField(1);
}

void CalculatorForm::OnOptionClick(int k) {
  IndexOf(k);
  if (selectedOption_ == k) EnableOnlyField(k);
}

std::optional<EvaluationError> CalculatorForm::OnComputeClick() {
  // Each option is tested on its own; with one selected, exactly one evaluates.
  for (int k = 1; k <= kOptionCount; ++k) {
    if (selectedOption_ == k) {
      Outcome<std::string> result =
          EvaluateAngleFunction(FunctionOfOption(k), fieldTexts_[IndexOf(k)]);
      if (result.failed()) return result.error();
      resultCaption_ = std::move(result).value();
    }
  }
  return std::nullopt;
}

void CalculatorForm::SelectOption(int k) {
  SetSelectedOption(k);
  OnOptionClick(k);
}

void CalculatorForm::SetFieldText(int k, std::string text) {
  fieldTexts_[IndexOf(k)] = std::move(text);
}

void CalculatorForm::SetSelectedOption(int k) {
  IndexOf(k);
  selectedOption_ = k;
}

const std::string& CalculatorForm::FieldText(int k) const {
  return fieldTexts_[IndexOf(k)];
}

bool CalculatorForm::IsFieldEnabled(int k) const {
  return fieldEnabled_[IndexOf(k)];
}

}  // namespace vesk
