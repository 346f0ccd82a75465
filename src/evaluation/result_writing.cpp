// SPDX-License-Identifier: MIT
// Writing the result: a value as the text the window shows.
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "evaluation/angle_evaluation.h"

namespace vesk {

namespace {

constexpr int kSignificantDigits = 15;

// Writes `value` rounded to 15 significant digits in the form "-d.ddde-XX"
// (trailing zeros may be left out) and returns the end of the text.
const char* WriteFifteenDigits(double value, char (&text)[32]) {
#if defined(__wasi__)
  // The web page: the C library's printf rounds exactly too (its locale there
  // is always "C", so the point is a period), while to_chars for doubles would
  // bring its 128 KB of tables into the module.
  return text + std::snprintf(text, sizeof text, "%.*e", kSignificantDigits - 1, value);
#else
  // The shortest text that reads back as `value` is also its rounding to 15
  // significant digits whenever it has no more than 15 and `value` is normal
  // (a normal double is finer than that grid), and it is quicker to find;
  // otherwise round explicitly.
  auto written =
      std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific);
  const char* mantissa = text + (text[0] == '-');
  const std::ptrdiff_t mantissaLength =
      std::find(mantissa, static_cast<const char*>(written.ptr), 'e') - mantissa;
  const std::ptrdiff_t shortestDigits = mantissaLength > 1 ? mantissaLength - 1 : 1;  // "d.ddd"
  if (shortestDigits > kSignificantDigits || (value != 0.0 && !std::isnormal(value))) {
    written = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific,
                            kSignificantDigits - 1);
  }
  return written.ptr;
#endif
}

}  // namespace

std::string FormatResult(double value) {
  // Every value that reaches here is finite: the evaluation fails before a
  // value leaves the double range. Anything else is a caller's mistake.
  if (!std::isfinite(value)) {
    std::fputs("vesk: FormatResult of a value that is not finite\n", stderr);
    std::abort();
  }

  char scientific[32];  // "-d.dddddddddddddddde-308"
  const char* const writtenEnd = WriteFifteenDigits(value, scientific);
  const char* cursor = scientific;
  const bool negative = *cursor == '-';
  if (negative) ++cursor;
  char digits[kSignificantDigits];
  std::fill(std::begin(digits), std::end(digits), '0');
  int significantCount = 0;
  for (; *cursor != 'e' && significantCount < kSignificantDigits; ++cursor) {
    if (*cursor != '.') digits[significantCount++] = *cursor;
  }
  ++cursor;  // 'e'
  const bool negativeExponent = *cursor++ == '-';
  int exponent = 0;
  while (cursor < writtenEnd)
    exponent = exponent * 10 + (*cursor++ - '0');
  if (negativeExponent) exponent = -exponent;

  while (significantCount > 1 && digits[significantCount - 1] == '0')
    --significantCount;
  const bool isZero = significantCount == 1 && digits[0] == '0';
  if (isZero) exponent = 0;

  // Built on the stack so that the only allocation is the result itself, and
  // none at all for results short enough for the string's inline buffer.
  constexpr std::size_t kMaxSeparatorLength = 8;
  const char* separator = std::localeconv()->decimal_point;
  std::size_t separatorLength = separator == nullptr ? 0 : std::strlen(separator);
  if (separatorLength == 0 || separatorLength > kMaxSeparatorLength) {
    separator = ".";
    separatorLength = 1;
  }
  // Longest: "-0." + "000" + 15 digits, or "-d." + 14 digits + "E-324".
  char text[1 + 1 + kMaxSeparatorLength + 3 + kSignificantDigits + 8];
  char* out = text;
  const auto put = [&out](const char* from, std::size_t count) {
    std::memcpy(out, from, count);
    out += count;
  };

  if (negative && !isZero) *out++ = '-';
  if (exponent >= -4 && exponent < kSignificantDigits) {
    if (exponent >= 0) {
      const int integerDigits = exponent + 1;
      put(digits, static_cast<std::size_t>(integerDigits));
      if (significantCount > integerDigits) {
        put(separator, separatorLength);
        put(digits + integerDigits, static_cast<std::size_t>(significantCount - integerDigits));
      }
    } else {
      *out++ = '0';
      put(separator, separatorLength);
      for (int zeros = -exponent - 1; zeros > 0; --zeros)
        *out++ = '0';
      put(digits, static_cast<std::size_t>(significantCount));
    }
  } else {
    *out++ = digits[0];
    if (significantCount > 1) {
      put(separator, separatorLength);
      put(digits + 1, static_cast<std::size_t>(significantCount - 1));
    }
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *out++ = '0';
    out = std::to_chars(out, std::end(text), magnitude).ptr;
  }
  return std::string(text, out);
}

}  // namespace vesk
