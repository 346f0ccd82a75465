// SPDX-License-Identifier: MIT
// The calculator form for the web page: a plain C interface over one
// CalculatorForm, for the JavaScript glue. Option numbers from JavaScript are
// checked here before they reach the form, which takes only its own.
#include <cstdint>
#include <string>
#include <string_view>

#include "form/calculator_form.h"
#include "form/face.h"

namespace {

vesk::CalculatorForm form;
// Text passed in from JavaScript: it reserves room, writes UTF-8 bytes there
// and then names the field they are for.
std::string incomingText;
// What the user is told of the last computation's failure; empty after a
// computation that set the result.
std::string_view failureMessage;

bool IsOption(int k) {
  return k >= 1 && k <= vesk::CalculatorForm::kOptionCount;
}

}  // namespace

#define VESK_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Room for `length` bytes of text; returns where to write them.
VESK_EXPORT(vesk_reserve_text) char* VeskReserveText(std::uint32_t length) {
  incomingText.resize(length);
  return incomingText.data();
}

// Takes the reserved text as the text of field k. Returns 0, or -1 for a k
// that is no option's.
VESK_EXPORT(vesk_set_field_text) int VeskSetFieldText(int k) {
  if (!IsOption(k)) return -1;
  form.SetFieldText(k, std::move(incomingText));
  incomingText.clear();
  return 0;
}

VESK_EXPORT(vesk_load) void VeskLoad() {
  form.OnLoad();
}

// The user selected option k: selects it and runs the option's handler.
// Returns 0, or -1 for a k that is no option's.
VESK_EXPORT(vesk_select_option) int VeskSelectOption(int k) {
  if (!IsOption(k)) return -1;
  form.SelectOption(k);
  return 0;
}

// The compute button: 0 when the result caption was set, 1 when the computation failed
// (the caption then keeps its text, and vesk_failure_message tells why).
VESK_EXPORT(vesk_compute) int VeskCompute() {
  const auto failure = form.OnComputeClick();
  failureMessage = failure ? vesk::face::FailureMessage(failure->kind()) : std::string_view();
  return failure ? 1 : 0;
}

// The message of the last failure, UTF-8, as both faces show it.
VESK_EXPORT(vesk_failure_message) const char* VeskFailureMessage() {
  return failureMessage.data();
}
VESK_EXPORT(vesk_failure_message_length) std::uint32_t VeskFailureMessageLength() {
  return static_cast<std::uint32_t>(failureMessage.size());
}

// How many options (and fields) the form has, numbered from 1.
VESK_EXPORT(vesk_option_count) int VeskOptionCount() {
  return vesk::CalculatorForm::kOptionCount;
}

VESK_EXPORT(vesk_selected_option) int VeskSelectedOption() {
  return form.SelectedOption();
}

// 1 when field k is enabled, 0 when disabled, -1 for a k that is no option's.
VESK_EXPORT(vesk_field_enabled) int VeskFieldEnabled(int k) {
  if (!IsOption(k)) return -1;
  return form.IsFieldEnabled(k) ? 1 : 0;
}

// The result caption, UTF-8, with a period as the decimal separator (the C
// locale); the page puts in the separator of the browser's language.
VESK_EXPORT(vesk_result_text) const char* VeskResultText() {
  return form.ResultCaption().data();
}
VESK_EXPORT(vesk_result_length) std::uint32_t VeskResultLength() {
  return static_cast<std::uint32_t>(form.ResultCaption().size());
}
