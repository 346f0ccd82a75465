// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to every angle function. Besides the sanitizers'
// findings, it stops on a result text that is malformed or does not read
// back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "evaluation/angle_evaluation.h"

namespace {

// -?D+(.D+)?(E[+-]DD+)?, under the C locale's decimal point.
bool IsWellFormedResult(const std::string& text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i;
    return i - start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (digits() == 0) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < text.size() && text[i] == 'E') {
    ++i;
    if (i == text.size() || (text[i] != '+' && text[i] != '-')) return false;
    ++i;
    if (digits() < 2) return false;
  }
  return i == text.size() && text != "-0";
}

void Check(bool condition, const char* what, const std::string& result) {
  if (condition) return;
  std::fprintf(stderr, "%s: \"%s\"\n", what, result.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int rank = 0; rank < vesk::kAngleFunctionCount; ++rank) {
    const auto function = static_cast<vesk::AngleFunction>(rank);
    const vesk::Outcome<std::string> outcome = vesk::EvaluateAngleFunction(function, text);
    if (outcome.failed()) continue;
    const std::string& result = outcome.value();
    Check(IsWellFormedResult(result), "malformed result", result);
    // Fifteen significant digits survive a trip through a double unchanged.
    const vesk::Outcome<double> readBack = vesk::ParseLeadingNumber(result);
    Check(!readBack.failed() && vesk::FormatResult(readBack.value()) == result,
          "result does not read back", result);
  }
  return 0;
}
