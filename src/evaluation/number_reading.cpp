// SPDX-License-Identifier: MIT
// Reading the angle: the number at the start of a field's text.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <fast_float/fast_float.h>

#include "evaluation/angle_evaluation.h"

namespace vesk {

namespace {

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

constexpr EvaluationError kOverflow(EvaluationError::Kind::Overflow);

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
Outcome<double> ReadRadixNumber(StrippedReader& reader, unsigned radix, int (*digitValue)(int)) {
  std::uint64_t value = 0;
  for (int digit = digitValue(reader.Peek()); digit >= 0; digit = digitValue(reader.Peek())) {
    value = value * radix + static_cast<unsigned>(digit);
    if (value > 0xFFFF'FFFFu) return kOverflow;
    reader.Advance();
  }
  if (value <= 0xFFFFu) return static_cast<double>(static_cast<std::int16_t>(value));
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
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
Outcome<double> ReadDecimalNumber(StrippedReader& reader) {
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
  if (decimalExponent > kOverflowDecimalExponent) return kOverflow;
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
  if (std::isinf(value)) return kOverflow;
  return value;
}

}  // namespace

Outcome<double> ParseLeadingNumber(std::string_view text) {
  StrippedReader reader(text);
  if (reader.Peek() == '&') {
    reader.Advance();
    switch (reader.Peek()) {
      case 'H':
      case 'h':
        reader.Advance();
        return ReadRadixNumber(reader, 16, HexDigitValue);
      case 'O':
      case 'o':
        reader.Advance();
        return ReadRadixNumber(reader, 8, OctalDigitValue);
      default:
        return 0.0;
    }
  }
  return ReadDecimalNumber(reader);
}

}  // namespace vesk
