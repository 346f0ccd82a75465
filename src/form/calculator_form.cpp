#include "form/calculator_form.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace vesk {

AngleFunction CalculatorForm::FunctionOfOption(int k) {
  static constexpr std::array<AngleFunction, kOptionCount> kFunctions{
      AngleFunction::Sin, AngleFunction::Cos, AngleFunction::Tg, AngleFunction::Ctg};
  return kFunctions[IndexOf(k)];
}

namespace {

// Kept out of line so that the check in IndexOf stays small enough to inline,
// and a caller that has checked k itself never reaches a throw.
[[noreturn]] void ThrowOptionOutOfRange(int k) {
#if defined(__cpp_exceptions)
  throw std::out_of_range("option number " + std::to_string(k) + " is not between 1 and 4");
#else
  // Builds without exceptions (the web page) check k before calling.
  static_cast<void>(k);
  std::abort();
#endif
}

}  // namespace

std::size_t CalculatorForm::IndexOf(int k) {
  if (k < 1 || k > kOptionCount) ThrowOptionOutOfRange(k);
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

void CalculatorForm::OnComputeClick() {
  if (const auto failure = TryComputeClick()) RaiseEvaluationError(*failure);
}

std::optional<EvaluationError::Kind> CalculatorForm::TryComputeClick() {
  // Each option is tested on its own; with one selected, exactly one evaluates.
  for (int k = 1; k <= kOptionCount; ++k) {
    if (selectedOption_ == k) {
      EvaluationOutcome outcome =
          TryEvaluateAngleFunction(FunctionOfOption(k), fieldTexts_[IndexOf(k)]);
      if (outcome.failure) return outcome.failure;
      resultCaption_ = std::move(outcome.text);
    }
  }
  return std::nullopt;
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
