// SPDX-License-Identifier: MIT
// The state and event handlers of the calculator window, kept apart from any
// widget toolkit. The window forwards its events here and shows the state.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "evaluation/angle_evaluation.h"
#include "form/face.h"

namespace vesk {

// Options, fields and functions are numbered from 1 (face::kOptions): option k
// selects the function of row k (sine, cosine, tangent, cotangent), whose angle is typed into
// field k. Any other k is a programming error: the program stops with a message.
class CalculatorForm {
 public:
  static constexpr int kOptionCount = static_cast<int>(face::kOptions.size());

  CalculatorForm() noexcept { fieldEnabled_.fill(true); }

  // The function tied to option k.
  static AngleFunction FunctionOfOption(int k);

  // Run once when the window is loaded, before it is first shown.
  void OnLoad();
  // Run after option k has become the selected option.
  void OnOptionClick(int k);
  // Run when the compute button is pressed. Returns the failure of the evaluation, if
  // it failed, with the result caption left unchanged.
  [[nodiscard]] std::optional<EvaluationError> OnComputeClick();

  // The user selects option k: it becomes the selected option and its
  // handler runs, as every face does on a click or an arrow key.
  void SelectOption(int k);

  // The user's typing and selecting.
  void SetFieldText(int k, std::string text);
  void SetSelectedOption(int k);

  const std::string& FieldText(int k) const;
  bool IsFieldEnabled(int k) const;
  int SelectedOption() const noexcept { return selectedOption_; }
  const std::string& ResultCaption() const noexcept { return resultCaption_; }

 private:
  static std::size_t IndexOf(int k);
  void EnableOnlyField(int k);

  int selectedOption_ = 1;
  std::array<std::string, kOptionCount> fieldTexts_{};
  std::array<bool, kOptionCount> fieldEnabled_{};
  std::string resultCaption_;
};

}  // namespace vesk
