// SPDX-License-Identifier: MIT
// Evaluating: the angle read, converted to radians, the function applied and
// the value rounded and written (number_reading.cpp, result_writing.cpp).
#include "evaluation/angle_evaluation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vesk {

namespace {

// The degree-to-radian conversion uses this fixed constant, not the double
// nearest to pi; it lies just below pi, so no angle lands exactly on a pole of
// the tangent.
constexpr double kConversionPi = 3.14159265358979;
constexpr double kDegreesPerHalfTurn = 180.0;

constexpr EvaluationError kOverflow(EvaluationError::Kind::Overflow);
constexpr EvaluationError kDivisionByZero(EvaluationError::Kind::DivisionByZero);

// 1 / tan: none at the tangent's zeros, and beyond the double range close to them.
Outcome<double> Cotangent(double radians) {
  const double tangent = std::tan(radians);
  if (tangent == 0.0) return kDivisionByZero;
  const double cotangent = 1.0 / tangent;
  if (!std::isfinite(cotangent)) return kOverflow;
  return cotangent;
}

// The function's value of an angle in radians, or why there is none.
Outcome<double> Apply(AngleFunction function, double radians) {
  switch (function) {
    case AngleFunction::Sin:
      return std::sin(radians);
    case AngleFunction::Cos:
      return std::cos(radians);
    case AngleFunction::Tg:
      return std::tan(radians);
    case AngleFunction::Ctg:
      return Cotangent(radians);
  }
  // Only a number cast to AngleFunction from outside its members gets here.
  std::abort();
}

}  // namespace

void StopOnMisreadOutcome(const char* what) noexcept {
  std::fprintf(stderr, "vesk: read %s\n", what);
  std::abort();
}

double RoundToHundredths(double value) {
  const double scaled = value * kResultScale;
  if (!std::isfinite(scaled)) return value;
  return std::nearbyint(scaled) / kResultScale;
}

Outcome<std::string> EvaluateAngleFunction(AngleFunction function, std::string_view angleText) {
  const Outcome<double> degrees = ParseLeadingNumber(angleText);
  if (degrees.failed()) return degrees.error();
  const double product = degrees.value() * kConversionPi;
  if (!std::isfinite(product)) return kOverflow;
  const Outcome<double> value = Apply(function, product / kDegreesPerHalfTurn);
  if (value.failed()) return value.error();
  return FormatResult(RoundToHundredths(value.value()));
}

}  // namespace vesk
