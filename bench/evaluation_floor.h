// SPDX-License-Identifier: MIT
// What the evaluation's benchmarks share: the inputs, and the floor made of
// the bare steps an evaluation cannot do without (parse, multiply, divide,
// tangent, round, format, separator).
#pragma once

#include <charconv>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include <fast_float/fast_float.h>

#include "evaluation/angle_evaluation.h"

namespace vesk::bench {

struct Input {
  AngleFunction function;
  const char* text;
};

// Angles of the reference results, without the ones that fail.
inline const std::vector<Input>& ShortInputs() {
  static const std::vector<Input> inputs{
      {AngleFunction::Sin, "30"},  {AngleFunction::Sin, "45"},  {AngleFunction::Sin, "180"},
      {AngleFunction::Sin, "360"}, {AngleFunction::Sin, "-30"}, {AngleFunction::Cos, "90"},
      {AngleFunction::Cos, ""},    {AngleFunction::Tg, "45"},   {AngleFunction::Tg, "60"},
      {AngleFunction::Tg, "89"},   {AngleFunction::Tg, "90"},   {AngleFunction::Ctg, "0.5"},
      {AngleFunction::Ctg, "90"},  {AngleFunction::Ctg, "180"}, {AngleFunction::Ctg, "1E-300"},
  };
  return inputs;
}

// What people type: each function at whole degrees from -30 to 366 in steps
// of 4, every fifth with a half degree; 400 angles, none of them failing.
inline const std::vector<Input>& TypicalInputs() {
  static const std::vector<std::string> angles = [] {
    std::vector<std::string> made;
    for (int k = 0; k < 100; ++k)
      made.push_back(std::to_string(-30 + 4 * k) + (k % 5 == 4 ? ".5" : ""));
    return made;
  }();
  static const std::vector<Input> inputs = [] {
    std::vector<Input> made;
    for (const AngleFunction function :
         {AngleFunction::Sin, AngleFunction::Cos, AngleFunction::Tg, AngleFunction::Ctg}) {
      for (const std::string& angle : angles)
        made.push_back({function, angle.c_str()});
    }
    return made;
  }();
  return inputs;
}

// The inputs through the bare steps. The result text is built the same way
// (15 significant digits, then the separator put in) but without the
// positional/exponent rules, the negative-zero rule or failure checks.
inline std::string BareSteps(AngleFunction function, const char* text) {
  double degrees = 0.0;
  // The parser that the evaluation itself falls back on.
  fast_float::from_chars(text, text + std::char_traits<char>::length(text), degrees);
  const double radians = degrees * 3.14159265358979 / 180.0;
  double value = 0.0;
  switch (function) {
    case AngleFunction::Sin:
      value = std::sin(radians);
      break;
    case AngleFunction::Cos:
      value = std::cos(radians);
      break;
    case AngleFunction::Tg:
      value = std::tan(radians);
      break;
    case AngleFunction::Ctg:
      value = 1.0 / std::tan(radians);
      break;
  }
  value = std::nearbyint(value * 100.0) / 100.0;
  char digits[32];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15).ptr;
  std::string result(digits, end);
  if (const auto point = result.find('.'); point != std::string::npos) {
    result.replace(point, 1, std::localeconv()->decimal_point);
  }
  return result;
}

}  // namespace vesk::bench
