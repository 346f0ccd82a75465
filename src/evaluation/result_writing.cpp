// SPDX-License-Identifier: MIT
// Writing the result: a value as the text the window shows.
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "evaluation/angle_evaluation.h"

namespace vesk {

namespace {

constexpr int kSignificantDigits = 15;
// A double's shortest text has at most 17 significant digits.
constexpr int kMaxShortestDigits = 17;

// A decimal number: its significant digits, most significant first, and the
// decimal exponent of the first.
struct Decimal {
  bool negative = false;
  char digits[kMaxShortestDigits];
  int count = 0;
  int exponent = 0;
};

// An evaluation's result is the double nearest to some N/kResultScale. When N
// has at most 15 digits, that quotient lies on the grid of 15 significant
// digits and the double is far closer to it than half a step of that grid, so
// N's digits are the rounding: nothing to format.
bool TryHundredths(double value, Decimal& decimal) {
  constexpr double kFifteenDigitLimit = 1e15;
  const double hundredths = std::nearbyint(value * kResultScale);
  if (!(std::fabs(hundredths) < kFifteenDigitLimit) || hundredths / kResultScale != value)
    return false;
  auto whole = static_cast<std::uint64_t>(std::fabs(hundredths));
  char written[kSignificantDigits];
  char* const end = std::end(written);
  char* first = end;
  do {
    *--first = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  decimal.negative = std::signbit(value);
  decimal.count = static_cast<int>(end - first);
  // N's first digit stands for 10^(count-1) / kResultScale.
  decimal.exponent = decimal.count - 1 - kResultDecimals;
  std::copy(first, end, decimal.digits);
  return true;
}

// Reads "-d.ddde-XX" as to_chars and printf write it. The separator is
// skipped whatever it is: printf writes the locale's.
Decimal ReadScientific(const char* text, const char* end) {
  Decimal decimal;
  const char* cursor = text;
  decimal.negative = *cursor == '-';
  if (decimal.negative) ++cursor;
  for (; cursor < end && *cursor != 'e'; ++cursor) {
    const bool digit = *cursor >= '0' && *cursor <= '9';
    if (digit && decimal.count < kMaxShortestDigits) decimal.digits[decimal.count++] = *cursor;
  }
  ++cursor;  // 'e'
  const bool negativeExponent = *cursor++ == '-';
  while (cursor < end)
    decimal.exponent = decimal.exponent * 10 + (*cursor++ - '0');
  if (negativeExponent) decimal.exponent = -decimal.exponent;
  return decimal;
}

// `value` rounded to 15 significant digits by the C library's printf, which
// rounds exactly.
Decimal RoundByCLibrary(double value) {
  char text[40];  // "-d.dddddddddddddde-308", with a separator of up to 16 bytes
  const int length = std::snprintf(text, sizeof text, "%.*e", kSignificantDigits - 1, value);
  return ReadScientific(text, text + std::clamp(length, 0, static_cast<int>(sizeof text) - 1));
}

// `value` rounded to 15 significant digits, from its shortest text.
Decimal RoundFromShortestText(double value) {
  char text[32];  // "-d.dddddddddddddddde-308"
  // The shortest text that reads back as `value` is quicker to find than an
  // exact rounding, and for a normal double it decides the rounding: with at
  // most 15 digits it is the rounding itself (a normal double is finer than
  // that grid). With more, no number of 16 digits lies strictly between it and
  // the exact value (a closer or shorter text would have been chosen), so no
  // 15-digit halfway point does either, and rounding the shortest text rounds
  // the value, unless the text is itself such a halfway point.
  const auto shortest =
      std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific);
  Decimal decimal = ReadScientific(text, shortest.ptr);
  if (decimal.count <= kSignificantDigits && (value == 0.0 || std::isnormal(value))) {
    return decimal;
  }
  const bool halfway =
      decimal.count == kSignificantDigits + 1 && decimal.digits[kSignificantDigits] == '5';
  if (halfway || !std::isnormal(value)) {
    const auto exact = std::to_chars(std::begin(text), std::end(text), value,
                                     std::chars_format::scientific, kSignificantDigits - 1);
    return ReadScientific(text, exact.ptr);
  }
  const bool up = decimal.digits[kSignificantDigits] >= '5';
  decimal.count = kSignificantDigits;
  if (up) {
    int last = kSignificantDigits - 1;
    for (; last >= 0 && decimal.digits[last] == '9'; --last)
      decimal.digits[last] = '0';
    if (last >= 0) {
      ++decimal.digits[last];
    } else {
      decimal.digits[0] = '1';
      ++decimal.exponent;
    }
  }
  return decimal;
}

// The LC_NUMERIC decimal point of the process locale, or a period where it
// has none or an unreasonably long one.
std::string_view DecimalSeparator(std::size_t maxLength) {
  const char* separator = std::localeconv()->decimal_point;
  const std::size_t length = separator == nullptr ? 0 : std::strlen(separator);
  if (length == 0 || length > maxLength) return ".";
  return {separator, length};
}

// `value` as the result text, rounded to 15 significant digits by `round`
// where it is not a whole number of hundredths.
template <Decimal (*round)(double)>
std::string Write(double value) {
  // Every value that reaches here is finite: the evaluation fails before a
  // value leaves the double range. Anything else is a caller's mistake.
  if (!std::isfinite(value)) {
    std::fputs("vesk: FormatResult of a value that is not finite\n", stderr);
    std::abort();
  }

  Decimal rounded;
  if (!TryHundredths(value, rounded)) rounded = round(value);
  int significantCount = std::min(rounded.count, kSignificantDigits);
  // Zeros up to the units of a large whole number.
  std::fill(rounded.digits + significantCount, rounded.digits + kSignificantDigits, '0');
  const char* const digits = rounded.digits;
  while (significantCount > 1 && digits[significantCount - 1] == '0')
    --significantCount;
  const bool isZero = significantCount == 1 && digits[0] == '0';
  const int exponent = isZero ? 0 : rounded.exponent;

  // Positional for exponents -4 to 14, else in exponent form; the separator
  // (looked up only for a text that has one) wherever digits follow the units.
  const bool positional = exponent >= -4 && exponent < kSignificantDigits;
  const int unitDigits = positional ? std::max(exponent + 1, 1) : 1;
  const bool hasSeparator = (positional && exponent < 0) || significantCount > unitDigits;
  constexpr std::size_t kMaxSeparatorLength = 8;
  const std::string_view separator =
      hasSeparator ? DecimalSeparator(kMaxSeparatorLength) : std::string_view();

  // Built on the stack so that the only allocation is the result itself, and
  // none at all for results short enough for the string's inline buffer.
  // Longest: "-0." + "000" + 15 digits, or "-d." + 14 digits + "E-324".
  char text[1 + 1 + kMaxSeparatorLength + 3 + kSignificantDigits + 8];
  char* out = text;
  const auto put = [&out](const char* from, std::size_t count) {
    std::memcpy(out, from, count);
    out += count;
  };

  if (rounded.negative && !isZero) *out++ = '-';
  if (positional) {
    if (exponent >= 0) {
      const int integerDigits = exponent + 1;
      put(digits, static_cast<std::size_t>(integerDigits));
      if (significantCount > integerDigits) {
        put(separator.data(), separator.size());
        put(digits + integerDigits, static_cast<std::size_t>(significantCount - integerDigits));
      }
    } else {
      *out++ = '0';
      put(separator.data(), separator.size());
      for (int zeros = -exponent - 1; zeros > 0; --zeros)
        *out++ = '0';
      put(digits, static_cast<std::size_t>(significantCount));
    }
  } else {
    *out++ = digits[0];
    if (significantCount > 1) {
      put(separator.data(), separator.size());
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

}  // namespace

namespace detail {

std::string FormatResultFromShortestText(double value) {
  return Write<RoundFromShortestText>(value);
}

std::string FormatResultByCLibrary(double value) {
  return Write<RoundByCLibrary>(value);
}

}  // namespace detail

std::string FormatResult(double value) {
#if defined(__wasi__)
  // The page's module: to_chars for doubles would bring its 128 KB of tables
  // into it, while printf is there anyway.
  return detail::FormatResultByCLibrary(value);
#else
  return detail::FormatResultFromShortestText(value);
#endif
}

}  // namespace vesk
