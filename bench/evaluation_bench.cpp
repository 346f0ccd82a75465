// SPDX-License-Identifier: MIT
// Speed of one evaluation, beside a floor made of the bare steps it cannot do
// without: parse, multiply, divide, tangent, round, format, separator.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "evaluation/angle_evaluation.h"
#include "evaluation_floor.h"

namespace {

std::atomic<long> allocationCount{0};

}  // namespace

// Counting replacements of the global allocation functions; they pair malloc
// with free, which the compiler cannot see through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* pointer = std::malloc(size == 0 ? 1 : size)) return pointer;
  throw std::bad_alloc();
}
void operator delete(void* pointer) noexcept {
  std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  std::free(pointer);
}
#pragma GCC diagnostic pop

namespace {

using vesk::AngleFunction;
using vesk::bench::Input;
using vesk::bench::ShortInputs;

void CountAllocations(benchmark::State& state, long before) {
  state.counters["allocs/call"] = benchmark::Counter(
      static_cast<double>(allocationCount.load() - before), benchmark::Counter::kAvgIterations);
}

// Cycles through the short inputs, counting the allocations made on the way.
template <typename Evaluate>
void RunShortInputs(benchmark::State& state, Evaluate evaluate) {
  const auto& inputs = ShortInputs();
  std::size_t next = 0;
  const long before = allocationCount.load();
  for (auto _ : state) {
    const Input& input = inputs[next];
    next = next + 1 == inputs.size() ? 0 : next + 1;
    benchmark::DoNotOptimize(evaluate(input.function, input.text));
  }
  CountAllocations(state, before);
}

void BM_EvaluateShortInputs(benchmark::State& state) {
  RunShortInputs(state, [](AngleFunction function, const char* text) {
    return vesk::EvaluateAngleFunction(function, text);
  });
}
BENCHMARK(BM_EvaluateShortInputs);

void BM_FloorShortInputs(benchmark::State& state) {
  RunShortInputs(state, vesk::bench::BareSteps);
}
BENCHMARK(BM_FloorShortInputs);

// Long texts: many digits, or many spaces before the number. The time per
// byte must stay flat as the length grows.
void EvaluateLongText(benchmark::State& state, AngleFunction function, const std::string& text) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::EvaluateAngleFunction(function, text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}

void BM_EvaluateLongDigits(benchmark::State& state) {
  EvaluateLongText(state, AngleFunction::Sin,
                   "0." + std::string(static_cast<std::size_t>(state.range(0)), '3'));
}
BENCHMARK(BM_EvaluateLongDigits)->RangeMultiplier(8)->Range(1 << 10, 1 << 20)->Complexity();

void BM_EvaluateLongSpaces(benchmark::State& state) {
  EvaluateLongText(state, AngleFunction::Tg,
                   std::string(static_cast<std::size_t>(state.range(0)), ' ') + "30");
}
BENCHMARK(BM_EvaluateLongSpaces)->RangeMultiplier(8)->Range(1 << 10, 1 << 20)->Complexity();

void BM_EvaluateMegabyteTail(benchmark::State& state) {
  const std::string text = "45" + std::string(1 << 20, 'x');
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::EvaluateAngleFunction(AngleFunction::Cos, text));
  }
}
BENCHMARK(BM_EvaluateMegabyteTail);

}  // namespace

BENCHMARK_MAIN();
