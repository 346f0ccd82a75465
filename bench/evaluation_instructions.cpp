// SPDX-License-Identifier: MIT
// The evaluation, or its floor, over one set of inputs many times, for
// counting its instructions under callgrind (evaluation_instructions.sh
// counts only inside CountedEvaluations).
// Usage: vesk_evaluation_instructions vesk|floor short|typical
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "evaluation/angle_evaluation.h"
#include "evaluation_floor.h"

namespace {

constexpr int kRounds = 100;

using vesk::bench::Input;

std::string Evaluate(bool floor, const Input& input) {
  if (floor) return vesk::bench::BareSteps(input.function, input.text);
  vesk::Outcome<std::string> result = vesk::EvaluateAngleFunction(input.function, input.text);
  if (result.failed()) return {};
  return std::move(result).value();
}

// Returns the total length of the results, so that none can be left out.
[[gnu::noinline]] std::size_t CountedEvaluations(bool floor, const std::vector<Input>& inputs) {
  std::size_t length = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (const Input& input : inputs) {
      length += Evaluate(floor, input).size();
    }
  }
  return length;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3 || (std::strcmp(argv[1], "vesk") != 0 && std::strcmp(argv[1], "floor") != 0) ||
      (std::strcmp(argv[2], "short") != 0 && std::strcmp(argv[2], "typical") != 0)) {
    std::fputs("usage: vesk_evaluation_instructions vesk|floor short|typical\n", stderr);
    return 2;
  }
  const bool floor = std::strcmp(argv[1], "floor") == 0;
  const std::vector<Input>& inputs = std::strcmp(argv[2], "short") == 0
                                         ? vesk::bench::ShortInputs()
                                         : vesk::bench::TypicalInputs();
  // One uncounted round first: whatever is set up on first use is not an
  // evaluation's cost.
  std::size_t length = 0;
  for (const Input& input : inputs)
    length += Evaluate(floor, input).size();
  length += CountedEvaluations(floor, inputs);
  std::printf("%zu evaluations, %zu characters\n", kRounds * inputs.size(), length);
  return 0;
}
