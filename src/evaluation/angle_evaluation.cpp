#include "evaluation/angle_evaluation.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

#include <fast_float/fast_float.h>

namespace vesk {

namespace {

// The degree-to-radian conversion uses this fixed constant, not the double
// nearest to pi; it lies just below pi, so no angle lands exactly on a pole of
// the tangent.
constexpr double kConversionPi = 3.14159265358979;
constexpr double kDegreesPerHalfTurn = 180.0;

// Decimal digits kept for the conversion to double. Deciding the rounding of
// any decimal number to a double never needs more than 768 significant digits,
// provided a digit stands in for all nonzero digits cut off after them.
constexpr std::size_t kMaxSignificantDigits = 800;

// Exponent magnitudes beyond these are overflow or zero whatever the digits;
// clamping keeps the arithmetic on them far from integer overflow.
constexpr std::int64_t kExponentClamp = 1'000'000'000'000;
constexpr std::int64_t kOverflowDecimalExponent = 310;
constexpr std::int64_t kUnderflowDecimalExponent = -330;

constexpr int kEnd = -1;

// Each step reports a failure to a `report` object and, when it returns,
// stops. RaiseFailure throws, for the functions that raise EvaluationError;
// RecordFailure keeps the kind, for builds without exceptions. Being template
// parameters, neither costs the other anything.
struct RaiseFailure {
  [[noreturn]] void operator()(EvaluationError::Kind kind) const { RaiseEvaluationError(kind); }
  static constexpr bool Failed() { return false; }
};

struct RecordFailure {
  void operator()(EvaluationError::Kind kind) { failure = kind; }
  bool Failed() const { return failure.has_value(); }
  std::optional<EvaluationError::Kind> failure;
};

bool IsIgnoredWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsDecimalDigit(int c) {
  return c >= '0' && c <= '9';
}

// Walks a text as if every space, tab and line feed had been removed from it.
class StrippedReader {
 public:
  explicit StrippedReader(std::string_view text) : text_(text) { SkipIgnored(); }

  int Peek() const {
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : kEnd;
  }
  void Advance() {
    ++position_;
    SkipIgnored();
  }

 private:
  void SkipIgnored() {
    while (position_ < text_.size() && IsIgnoredWhitespace(text_[position_])) {
      ++position_;
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int OctalDigitValue(int c) {
  return c >= '0' && c <= '7' ? c - '0' : -1;
}

// Reads the digits after "&H" or "&O" as a whole number, in 16-bit two's
// complement when it fits 16 bits and in 32-bit two's complement otherwise.
template <typename Report>
double ReadRadixNumber(StrippedReader& reader, unsigned radix, int (*digitValue)(int),
                       Report& report) {
  std::uint64_t value = 0;
  for (int digit = digitValue(reader.Peek()); digit >= 0; digit = digitValue(reader.Peek())) {
    value = value * radix + static_cast<unsigned>(digit);
    if (value > 0xFFFF'FFFFu) {
      report(EvaluationError::Kind::Overflow);
      return 0.0;
    }
    reader.Advance();
  }
  if (value <= 0xFFFFu) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Reads the digits of an exponent, clamped; the reader stands on the first digit.
std::int64_t ReadExponentDigits(StrippedReader& reader) {
  std::int64_t exponent = 0;
  while (IsDecimalDigit(reader.Peek())) {
    exponent = std::min(exponent * 10 + (reader.Peek() - '0'), kExponentClamp);
    reader.Advance();
  }
  return exponent;
}

// Reads "E+12", "d-3", "e7" ... after a mantissa. An exponent letter or sign
// without digits after it is not part of the number and is left unread.
std::int64_t ReadOptionalExponent(StrippedReader& reader) {
  const int letter = reader.Peek();
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return 0;
  StrippedReader lookahead = reader;
  lookahead.Advance();
  bool negative = false;
  if (lookahead.Peek() == '+' || lookahead.Peek() == '-') {
    negative = lookahead.Peek() == '-';
    lookahead.Advance();
  }
  if (!IsDecimalDigit(lookahead.Peek())) return 0;
  reader = lookahead;
  const std::int64_t magnitude = ReadExponentDigits(reader);
  return negative ? -magnitude : magnitude;
}

// The common short numbers: with at most 15 significant digits the digits form
// an integer that a double holds exactly, and so does a power of ten up to
// 10^22; one multiplication or division of the two is then correctly rounded.
bool TryExactConversion(const char* digits, std::size_t count, std::int64_t decimalExponent,
                        double& value) {
  static constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::int64_t kLargestExactPower = 22;
  if (count > 15) return false;
  std::uint64_t integer = 0;
  for (std::size_t i = 0; i < count; ++i)
    integer = integer * 10 + static_cast<unsigned>(digits[i] - '0');
  // The digits stand for 0.DDD x 10^decimalExponent, that is DDD x 10^power.
  const std::int64_t power = decimalExponent - static_cast<std::int64_t>(count);
  if (power > kLargestExactPower || power < -kLargestExactPower) return false;
  const double mantissa = static_cast<double>(integer);
  value = power >= 0 ? mantissa * kExactPowersOfTen[power] : mantissa / kExactPowersOfTen[-power];
  return true;
}

// Reads [sign] digits [. digits] [exponent] and converts it with correct
// rounding. The digits are gathered as 0.DDDD x 10^exponent with leading zeros
// dropped, so a text of any length is read in one pass and converted in
// bounded time.
template <typename Report>
double ReadDecimalNumber(StrippedReader& reader, Report& report) {
  bool negative = false;
  if (reader.Peek() == '+' || reader.Peek() == '-') {
    negative = reader.Peek() == '-';
    reader.Advance();
  }

  char significand[kMaxSignificantDigits + 1];
  std::size_t significandLength = 0;
  bool truncatedNonZero = false;
  bool anyDigit = false;
  bool seenPoint = false;
  bool seenNonZero = false;
  std::int64_t decimalExponent = 0;  // of 0.DDDD

  for (;;) {
    const int c = reader.Peek();
    if (IsDecimalDigit(c)) {
      anyDigit = true;
      if (!seenNonZero && c == '0') {
        if (seenPoint) --decimalExponent;
      } else {
        seenNonZero = true;
        if (!seenPoint) ++decimalExponent;
        if (significandLength < kMaxSignificantDigits) {
          significand[significandLength++] = static_cast<char>(c);
        } else if (c != '0') {
          truncatedNonZero = true;
        }
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    reader.Advance();
  }
  if (!anyDigit) return 0.0;

  decimalExponent += ReadOptionalExponent(reader);
  const double zero = negative ? -0.0 : 0.0;
  if (!seenNonZero || decimalExponent < kUnderflowDecimalExponent) return zero;
  if (decimalExponent > kOverflowDecimalExponent) {
    report(EvaluationError::Kind::Overflow);
    return 0.0;
  }
  if (double exact = 0.0;
      TryExactConversion(significand, significandLength, decimalExponent, exact)) {
    return negative ? -exact : exact;
  }
  if (truncatedNonZero) significand[significandLength++] = '1';

  // "-0." + digits + "e" + exponent
  char canonical[3 + kMaxSignificantDigits + 1 + 1 + 8];
  char* out = canonical;
  if (negative) *out++ = '-';
  *out++ = '0';
  *out++ = '.';
  std::memcpy(out, significand, significandLength);
  out += significandLength;
  *out++ = 'e';
  out = std::to_chars(out, std::end(canonical), decimalExponent).ptr;

  // fast_float rounds correctly like std::from_chars, which not every standard
  // library has for double. Out of range it gives infinity or a signed zero
  // (newer releases also set result_out_of_range), so the value decides.
  double value = 0.0;
  fast_float::from_chars(canonical, out, value);
  if (std::isinf(value)) report(EvaluationError::Kind::Overflow);
  return value;
}

template <typename Report>
double ReadLeadingNumber(std::string_view text, Report& report) {
  StrippedReader reader(text);
  if (reader.Peek() == '&') {
    reader.Advance();
    switch (reader.Peek()) {
      case 'H':
      case 'h':
        reader.Advance();
        return ReadRadixNumber(reader, 16, HexDigitValue, report);
      case 'O':
      case 'o':
        reader.Advance();
        return ReadRadixNumber(reader, 8, OctalDigitValue, report);
      default:
        return 0.0;
    }
  }
  return ReadDecimalNumber(reader, report);
}

template <typename Report>
std::string Evaluate(AngleFunction function, std::string_view angleText, Report& report) {
  const double degrees = ReadLeadingNumber(angleText, report);
  if (report.Failed()) return {};
  const double product = degrees * kConversionPi;
  if (!std::isfinite(product)) {
    report(EvaluationError::Kind::Overflow);
    return {};
  }
  const double radians = product / kDegreesPerHalfTurn;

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
    case AngleFunction::Ctg: {
      const double tangent = std::tan(radians);
      if (tangent == 0.0) {
        report(EvaluationError::Kind::DivisionByZero);
        return {};
      }
      value = 1.0 / tangent;
      if (!std::isfinite(value)) {
        report(EvaluationError::Kind::Overflow);
        return {};
      }
      break;
    }
  }
  return FormatResult(RoundToHundredths(value));
}

// Writes `value` rounded to 15 significant digits in the form "-d.ddde-XX"
// (trailing zeros may be left out) and returns the end of the text.
const char* WriteFifteenDigits(double value, char (&text)[32]) {
  constexpr int kSignificantDigits = 15;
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

EvaluationError::EvaluationError(Kind kind)
    : std::runtime_error(kind == Kind::DivisionByZero ? "division by zero" : "overflow"),
      kind_(kind) {}

void RaiseEvaluationError(EvaluationError::Kind kind) {
#if defined(__cpp_exceptions)
  throw EvaluationError(kind);
#else
  static_cast<void>(kind);
  std::abort();
#endif
}

double ParseLeadingNumber(std::string_view text) {
  RaiseFailure raise;
  return ReadLeadingNumber(text, raise);
}

double RoundToHundredths(double value) {
  const double scaled = value * 100.0;
  if (!std::isfinite(scaled)) return value;
  return std::nearbyint(scaled) / 100.0;
}

std::string FormatResult(double value) {
  if (!std::isfinite(value)) {
    return std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
  }

  constexpr int kSignificantDigits = 15;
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

std::string EvaluateAngleFunction(AngleFunction function, std::string_view angleText) {
  RaiseFailure raise;
  return Evaluate(function, angleText, raise);
}

EvaluationOutcome TryEvaluateAngleFunction(AngleFunction function, std::string_view angleText) {
  RecordFailure record;
  std::string text = Evaluate(function, angleText, record);
  return {std::move(text), record.failure};
}

}  // namespace vesk
