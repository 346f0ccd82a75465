// SPDX-License-Identifier: MIT
#include "evaluation/angle_evaluation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace vesk {

// How GoogleTest shows a failure and an outcome: its value, or its failure.
void PrintTo(EvaluationError::Kind kind, std::ostream* out) {
  switch (kind) {
    case EvaluationError::Kind::DivisionByZero:
      *out << "division by zero";
      return;
    case EvaluationError::Kind::Overflow:
      *out << "overflow";
      return;
  }
}

template <typename T>
void PrintTo(const Outcome<T>& outcome, std::ostream* out) {
  if (outcome.failed()) {
    PrintTo(outcome.error().kind(), out);
  } else {
    *out << ::testing::PrintToString(outcome.value());
  }
}

namespace {

using Kind = EvaluationError::Kind;

const char* NameOf(AngleFunction function) {
  switch (function) {
    case AngleFunction::Sin:
      return "Sin";
    case AngleFunction::Cos:
      return "Cos";
    case AngleFunction::Tg:
      return "Tg";
    case AngleFunction::Ctg:
      return "Ctg";
  }
  return "?";
}

// The kind of failure an outcome holds; fails the test when it holds a value.
template <typename T>
Kind FailureOf(const Outcome<T>& outcome) {
  if (outcome.failed()) return outcome.error().kind();
  ADD_FAILURE() << "no failure, but " << ::testing::PrintToString(outcome.value());
  return Kind::Overflow;
}

struct ResultCase {
  AngleFunction function;
  std::string angleText;
  std::string expected;
};

TEST(EvaluateAngleFunction, GivesTheResultTextsOfTheReferenceAngles) {
  const ResultCase cases[] = {
      {AngleFunction::Sin, "30", "0.5"},     {AngleFunction::Sin, "45", "0.71"},
      {AngleFunction::Sin, "180", "0"},      {AngleFunction::Sin, "360", "0"},
      {AngleFunction::Sin, "-30", "-0.5"},   {AngleFunction::Cos, "90", "0"},
      {AngleFunction::Cos, "", "1"},         {AngleFunction::Tg, "45", "1"},
      {AngleFunction::Tg, "60", "1.73"},     {AngleFunction::Tg, "89", "57.29"},
      {AngleFunction::Ctg, "0.5", "114.59"}, {AngleFunction::Ctg, "90", "0"},
      {AngleFunction::Sin, "", "0"},         {AngleFunction::Tg, "", "0"},
      {AngleFunction::Cos, "60", "0.5"},     {AngleFunction::Cos, "180", "-1"},
      {AngleFunction::Tg, "-45", "-1"},      {AngleFunction::Ctg, "45", "1"},
      {AngleFunction::Sin, "90", "1"},       {AngleFunction::Sin, "-0", "0"},
      {AngleFunction::Sin, "-0.1", "0"},     {AngleFunction::Cos, "1E5", "0.17"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(EvaluateAngleFunction(testCase.function, testCase.angleText), testCase.expected)
        << NameOf(testCase.function) << " of \"" << testCase.angleText << "\"";
  }
}

TEST(EvaluateAngleFunction, ReadsOnlyTheLeadingNumberOfTheText) {
  for (const char* text : {"30", "3 0", "30abc", "30,5", "&H1E", "&h1e", " 3\t0\n", "30°", "3e1",
                           "0.3D2", "&O36", "+30", "30.", "30.0.0"}) {
    EXPECT_EQ(EvaluateAngleFunction(AngleFunction::Sin, text), "0.5") << '"' << text << '"';
  }
  EXPECT_EQ(EvaluateAngleFunction(AngleFunction::Sin, "- 30"), "-0.5");
}

TEST(EvaluateAngleFunction, GivesLargeFiniteResultsNearThePolesOfTheTangent) {
  // The conversion constant lies below pi, so these never land on a pole.
  const std::string tangentOf90 = EvaluateAngleFunction(AngleFunction::Tg, "90").value();
  EXPECT_TRUE(std::regex_match(tangentOf90, std::regex("6189[0-9]{11}"))) << tangentOf90;
  const std::string cotangentOf180 = EvaluateAngleFunction(AngleFunction::Ctg, "180").value();
  EXPECT_TRUE(std::regex_match(cotangentOf180, std::regex("-3094[0-9]{11}"))) << cotangentOf180;
  const std::string cotangentOfTiny = EvaluateAngleFunction(AngleFunction::Ctg, "1E-300").value();
  EXPECT_TRUE(std::regex_match(cotangentOfTiny, std::regex(R"(5\.7295779513082[0-9]E\+301)")))
      << cotangentOfTiny;
}

TEST(EvaluateAngleFunction, FailsWithDivisionByZeroForTheCotangentOfZero) {
  for (const char* text : {"", "0", "0.0", "-0", "abc", ",5", "-", "+", ".", "&", "&H", "&O0",
                           "-&H1E", "0E999999", "1E-400", "\n\t "}) {
    EXPECT_EQ(FailureOf(EvaluateAngleFunction(AngleFunction::Ctg, text)), Kind::DivisionByZero)
        << '"' << text << '"';
  }
}

TEST(EvaluateAngleFunction, FailsWithOverflowBeyondTheDoubleRange) {
  const ResultCase cases[] = {
      {AngleFunction::Sin, "1E309", ""},        // the number itself
      {AngleFunction::Cos, "-1.8E308", ""},     // the number itself
      {AngleFunction::Sin, "6E307", ""},        // the product with the constant
      {AngleFunction::Tg, "-5.73E307", ""},     // the product with the constant
      {AngleFunction::Ctg, "1E-307", ""},       // the reciprocal of the tangent
      {AngleFunction::Ctg, "-3E-310", ""},      // the reciprocal of the tangent
      {AngleFunction::Sin, "&H100000000", ""},  // beyond 32 bits
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(FailureOf(EvaluateAngleFunction(testCase.function, testCase.angleText)),
              Kind::Overflow)
        << NameOf(testCase.function) << " of \"" << testCase.angleText << "\"";
  }
  // Just inside the range of the product, and a tiny angle whose cotangent is finite.
  EXPECT_FALSE(EvaluateAngleFunction(AngleFunction::Sin, "5.7E307").failed());
  EXPECT_FALSE(EvaluateAngleFunction(AngleFunction::Ctg, "1E-306").failed());
}

struct ParseCase {
  std::string text;
  double expected;
};

TEST(ParseLeadingNumber, ReadsTheLongestLeadingNumber) {
  const ParseCase cases[] = {
      {"", 0},
      {"abc", 0},
      {",5", 0},
      {"-", 0},
      {"+", 0},
      {".", 0},
      {"-.", 0},
      {"--5", 0},
      {"$5", 0},
      {"e5", 0},
      {".e5", 0},
      {"30", 30},
      {"+30", 30},
      {"-30", -30},
      {"- 30", -30},
      {"3 0", 30},
      {"3\t0\n", 30},
      {"30abc", 30},
      {"30,5", 30},
      {"1,000", 1},
      {"5%", 5},
      {"1.2.3", 1.2},
      {".5", 0.5},
      {"5.", 5},
      {"-.5", -0.5},
      {"1E2", 100},
      {"1e2", 100},
      {"1d2", 100},
      {"1D2", 100},
      {"1E+2", 100},
      {"1E-2", 0.01},
      {"1 E - 2", 0.01},
      {"5.E1", 50},
      {".5e1", 5},
      {"1E", 1},
      {"1E+", 1},
      {"1Ex", 1},
      {"2D-", 2},
      {"1E2.5", 100},
      {"1E2E3", 100},
      {"0.1", 0.1},
      {"007", 7},
      {"1e-2", 0.01},
      {"\r30", 0},
      {"&H1E", 30},
      {"&h1e", 30},
      {"& H 1 E", 30},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&H80000000", -2147483648.0},
      {"&H0000FFFF", -1},
      {"&O17", 15},
      {"&o177777", -1},
      {"&O8", 0},
      {"&H", 0},
      {"&O", 0},
      {"&X1", 0},
      {"-&H1E", 0},
      {"+&H1E", 0},
      {"&H1G", 1},
      {"&H1.5", 1},
      {"0.3D2", 30},
      {"１", 0},
      {"٣", 0},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(ParseLeadingNumber(testCase.text), testCase.expected) << '"' << testCase.text << '"';
  }
}

TEST(ParseLeadingNumber, RoundsCorrectlyToTheNearestDouble) {
  // 2^53 + 1 lies halfway between two doubles: ties go to even ...
  EXPECT_EQ(ParseLeadingNumber("9007199254740993"), 9007199254740992.0);
  // ... but a nonzero digit far beyond the kept digits breaks the tie upward.
  EXPECT_EQ(ParseLeadingNumber("9007199254740993." + std::string(5000, '0') + "1"),
            9007199254740994.0);
  // The same digit right after the 800 digits that are kept.
  EXPECT_EQ(ParseLeadingNumber("9007199254740993." + std::string(784, '0') + "1"),
            9007199254740994.0);
  EXPECT_EQ(ParseLeadingNumber("3.14159265358979"), 3.14159265358979);
  EXPECT_EQ(ParseLeadingNumber("1.7976931348623157E308"), std::numeric_limits<double>::max());
  EXPECT_EQ(ParseLeadingNumber("4.9406564584124654E-324"),
            std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(ParseLeadingNumber("2.2250738585072014E-308"), std::numeric_limits<double>::min());
  // Too small for a double: zero with its sign, not a failure.
  EXPECT_EQ(ParseLeadingNumber("1E-400"), 0.0);
  EXPECT_TRUE(std::signbit(ParseLeadingNumber("-1E-400").value()));
  EXPECT_EQ(ParseLeadingNumber("1E-99999999999999999999999"), 0.0);
  EXPECT_EQ(ParseLeadingNumber("0E99999999999999999999999"), 0.0);
  // Leading zeros and the exponent balance out.
  EXPECT_EQ(ParseLeadingNumber("0." + std::string(400, '0') + "1E401"), 1.0);
  EXPECT_EQ(ParseLeadingNumber("1" + std::string(400, '0') + "E-400"), 1.0);
}

TEST(ParseLeadingNumber, FailsWithOverflowForNumbersBeyondTheDoubleRange) {
  const std::string tooLarge[] = {
      "1.7976931348623159E308", "-1E309",        "1E99999999999999999999",   "&H100000000",
      "&HFFFFFFFFFFFFFFFFFFFF", "&O40000000000", "1" + std::string(309, '0')};
  for (const std::string& text : tooLarge) {
    EXPECT_EQ(FailureOf(ParseLeadingNumber(text)), Kind::Overflow) << text.substr(0, 40);
  }
}

// mantissa x 2^binaryExponent exactly, as decimal digits and the number of them
// after the point: a binary fraction always ends in a finite decimal one.
struct ExactDecimal {
  std::string digits;
  int decimalPlaces;
};
ExactDecimal ExactDecimalOf(std::uint64_t mantissa, int binaryExponent) {
  std::vector<std::uint8_t> digits;  // least significant first
  for (; mantissa != 0; mantissa /= 10)
    digits.push_back(static_cast<std::uint8_t>(mantissa % 10));
  // m x 2^-k = m x 5^k / 10^k; at most 2^16 or 5^8 per pass.
  const unsigned base = binaryExponent >= 0 ? 2 : 5;
  const int perPass = binaryExponent >= 0 ? 16 : 8;
  for (int left = std::abs(binaryExponent); left > 0; left -= perPass) {
    unsigned factor = 1;
    for (int i = 0; i < std::min(left, perPass); ++i)
      factor *= base;
    unsigned carry = 0;
    for (std::uint8_t& digit : digits) {
      const unsigned product = digit * factor + carry;
      digit = static_cast<std::uint8_t>(product % 10);
      carry = product / 10;
    }
    for (; carry != 0; carry /= 10)
      digits.push_back(static_cast<std::uint8_t>(carry % 10));
  }
  std::string text;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
    text += static_cast<char>('0' + *digit);
  return {text, binaryExponent >= 0 ? 0 : -binaryExponent};
}

// A long text shown by its two ends.
std::string Shortened(const std::string& text) {
  if (text.size() <= 120) return '"' + text + '"';
  return '"' + text.substr(0, 60) + "..." + text.substr(text.size() - 40) + "\" (" +
         std::to_string(text.size()) + " characters)";
}

// The reader against the C library's strtod, which rounds correctly whatever
// the length of the text, over texts made to reach every path of the reader:
// up to 15 digits within 10^±22 (exact arithmetic), 16 to 20 digits (just too
// many for it), long tails, exponents far past ±22 into overflow and
// underflow, and numbers exactly halfway between two doubles, alone, with a
// non-zero digit after the 800th digit, with zeros only, or just below.
TEST(ParseLeadingNumber, AgreesWithTheCLibraryOnGeneratedDecimalTexts) {
  const char* const kSigns[] = {"", "+", "-"};
  std::mt19937_64 random(20261213);
  const auto below = [&random](std::uint64_t bound) { return random() % bound; };
  for (int i = 0; i < 50000; ++i) {
    // The text for the reader, with any exponent letter it reads, and the same
    // number written for strtod, with 'e'.
    std::string text = kSigns[below(3)];
    std::string exponent;
    if (i % 20 == 0) {
      // Halfway between a random positive double and the next one up.
      double value = 0;
      do {
        const std::uint64_t bits = random() >> 1;
        std::memcpy(&value, &bits, sizeof value);
      } while (!std::isfinite(value));
      std::uint64_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      const int biased = static_cast<int>(bits >> 52);
      const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
      const std::uint64_t mantissa = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
      const int binaryExponent = (biased == 0 ? 1 : biased) - 1075;
      auto [digits, places] = ExactDecimalOf(2 * mantissa + 1, binaryExponent - 1);
      const std::size_t pastKept = 800 + below(200);
      const int form = (i / 20) % 4;
      if (form == 1 || form == 2) {
        // ... then a non-zero digit far behind, or zeros only.
        const std::size_t zeros = pastKept > digits.size() ? pastKept - digits.size() : 1;
        digits += std::string(zeros, '0');
        places += static_cast<int>(zeros);
        if (form == 1) {
          digits += static_cast<char>('1' + below(9));
          ++places;
        }
      } else if (form == 3) {
        // ... or just below it: one unit less in the last digit, then nines.
        std::size_t last = digits.size() - 1;
        for (; digits[last] == '0'; --last)
          digits[last] = '9';
        --digits[last];
        const std::size_t nines = pastKept > digits.size() ? pastKept - digits.size() : 1;
        digits += std::string(nines, '9');
        places += static_cast<int>(nines);
      }
      text += digits;
      exponent = "-" + std::to_string(places);
    } else {
      // 1 to 20 significant digits, mostly 15 to 20, now and then a long tail.
      std::size_t count = below(4) == 0 ? 1 + below(14) : 15 + below(6);
      if (below(16) == 0) count = 21 + below(1000);
      std::string digits(1, static_cast<char>('1' + below(9)));
      while (digits.size() < count)
        digits += static_cast<char>('0' + below(10));
      const std::size_t point = below(count + 2);  // count + 1: no point
      if (point == 0 && below(2) == 0)
        text += "0." + std::string(below(30), '0') + digits;
      else if (point <= count)
        text += digits.substr(0, point) + "." + digits.substr(point);
      else
        text += digits;
      // Near 10^±22, where exact arithmetic ends, or anywhere in the range and past it.
      if (below(4) != 0) {
        const std::uint64_t magnitude = below(2) == 0 ? below(40) : below(400);
        exponent = kSigns[below(3)] + std::to_string(magnitude);
      }
    }
    std::string reference = text;
    if (!exponent.empty()) {
      text += "EeDd"[below(4)] + exponent;
      reference += "e" + exponent;
    }

    char* end = nullptr;
    const double expected = std::strtod(reference.c_str(), &end);
    ASSERT_EQ(end, reference.c_str() + reference.size()) << Shortened(reference);
    const Outcome<double> read = ParseLeadingNumber(text);
    if (std::isinf(expected)) {
      ASSERT_TRUE(read.failed()) << Shortened(text) << " read " << read.value();
      ASSERT_EQ(read.error().kind(), Kind::Overflow) << Shortened(text);
    } else {
      ASSERT_FALSE(read.failed()) << Shortened(text) << " should read " << expected;
      // Bit for bit: the sign of a zero counts too.
      std::uint64_t readBits = 0;
      std::uint64_t expectedBits = 0;
      std::memcpy(&readBits, &read.value(), sizeof readBits);
      std::memcpy(&expectedBits, &expected, sizeof expectedBits);
      ASSERT_EQ(readBits, expectedBits)
          << Shortened(text) << " read " << std::hexfloat << read.value() << ", not " << expected;
    }
  }
}

TEST(ParseLeadingNumber, TakesInputOfAnySizeAndContent) {
  const std::size_t megabyte = 1 << 20;
  EXPECT_EQ(ParseLeadingNumber(std::string(megabyte, ' ') + "30"), 30);
  EXPECT_EQ(ParseLeadingNumber(std::string(megabyte, '0') + "30"), 30);
  EXPECT_EQ(ParseLeadingNumber("0." + std::string(megabyte, '0') + "1E1048577"), 1);
  EXPECT_EQ(ParseLeadingNumber("30" + std::string(megabyte, 'x')), 30);
  EXPECT_EQ(ParseLeadingNumber("&H" + std::string(megabyte, '0') + "1E"), 30);
  EXPECT_EQ(FailureOf(ParseLeadingNumber(std::string(megabyte, '9'))), Kind::Overflow);
  EXPECT_EQ(ParseLeadingNumber(std::string("30\0"
                                           "5",
                                           4)),
            30);
  EXPECT_EQ(ParseLeadingNumber(std::string("\0"
                                           "30",
                                           3)),
            0);
  EXPECT_EQ(ParseLeadingNumber("3\x80\xff"
                               "0"),
            3);
  EXPECT_EQ(ParseLeadingNumber("\xc3\x28"
                               "30"),
            0);
  EXPECT_EQ(ParseLeadingNumber("\x1b[31m30"), 0);
}

TEST(RoundToHundredths, RoundsHalfwayCasesToTheEvenHundredth) {
  const double max = std::numeric_limits<double>::max();
  const std::pair<double, double> cases[] = {
      {0.125, 0.12},   {0.375, 0.38},
      {-0.125, -0.12}, {0.49999999999999994, 0.5},
      {1.6e-15, 0},    {57.28996163075943, 57.29},
      {0.005, 0},      // scaled, it rounds to exactly 0.5, and 0 is even
      {2.675, 2.68},   // scaled, it rounds to exactly 267.5, and 268 is even
      {0.285, 0.28},   // scaled, it stays below 28.5
      {-1.005, -1},    // scaled, it stays above -100.5
      {1e300, 1e300},  // too large to scale: already whole
      {2e306, 2e306},  {max, max},
      {-max, -max},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(RoundToHundredths(value), expected) << value;
  }
  EXPECT_TRUE(std::signbit(RoundToHundredths(-0.001)));
}

TEST(FormatResult, WritesFifteenSignificantDigits) {
  const std::pair<double, const char*> cases[] = {
      {1, "1"},
      {0.5, "0.5"},
      {-0.5, "-0.5"},
      {0, "0"},
      {-0.0, "0"},
      {0.1 + 0.2, "0.3"},
      {0.1 + 0.7, "0.8"},  // 0.7999999999999999: rounded up through its nines
      // Its shortest text, 2.664622544877155, is a halfway point; the value is below it.
      {2.664622544877155, "2.66462254487715"},
      {9.999999999999999e22, "1E+23"},
      {-1234.5, "-1234.5"},
      {114.59, "114.59"},
      {1e14, "100000000000000"},
      {123456789012345.67, "123456789012346"},
      {999999999999999.4, "999999999999999"},
      {999999999999999.9, "1E+15"},
      {1e15, "1E+15"},
      {-1.5e16, "-1.5E+16"},
      {1e100, "1E+100"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-05"},
      {-1.5e-7, "-1.5E-07"},
      {1.2345678901234567e-300, "1.23456789012346E-300"},
      {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(FormatResult(value), expected) << value;
    EXPECT_EQ(detail::FormatResultByCLibrary(value), expected) << "the page's writer, " << value;
  }
}

// The significant digits (no trailing zeros) and the decimal exponent of the
// first of them, as "DDD e X", read from either form of a result text or from
// the C library's "%.14e".
std::string DigitsOf(const std::string& text) {
  std::string digits;
  int exponent = -1;  // of the first significant digit, counted from the point
  bool seenPoint = false;
  std::size_t i = 0;
  for (; i < text.size() && std::toupper(static_cast<unsigned char>(text[i])) != 'E'; ++i) {
    if (text[i] == '.') {
      seenPoint = true;
    } else if (text[i] != '-') {
      const bool leadingZero = text[i] == '0' && digits.empty();
      if (!leadingZero) digits += text[i];
      if (leadingZero && seenPoint) --exponent;
      if (!leadingZero && !seenPoint) ++exponent;
    }
  }
  while (!digits.empty() && digits.back() == '0')
    digits.pop_back();
  if (digits.empty()) return "0";
  if (i < text.size()) exponent += std::atoi(text.c_str() + i + 1);
  return digits + " e " + std::to_string(exponent);
}

TEST(FormatResult, AgreesWithTheCLibraryRoundingToFifteenDigits) {
  // Every kind of double: random bit patterns cover subnormals and all
  // exponents, random hundredths cover the results of an evaluation.
  std::mt19937_64 random(20261212);
  for (int i = 0; i < 200000; ++i) {
    double value = 0;
    if (i % 2 == 0) {
      const std::uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
    } else {
      const auto hundredths = static_cast<std::int64_t>(random() >> (random() % 64));
      value = static_cast<double>(hundredths) / 100.0 * (i % 4 == 1 ? -1 : 1);
    }
    char reference[40];
    std::snprintf(reference, sizeof reference, "%.14e", value);
    const std::string text = FormatResult(value);
    ASSERT_EQ(DigitsOf(text), DigitsOf(reference)) << text << " for " << reference;
    ASSERT_EQ(text[0] == '-', value < 0) << text << " for " << reference;
    // The web page's writer rounds by printf itself; it must write the same.
    ASSERT_EQ(detail::FormatResultByCLibrary(value), detail::FormatResultFromShortestText(value))
        << reference;
  }
}

// Switches the process to a Polish locale, whose decimal separator is a comma.
class DecimalCommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_ALL, "pl_PL.UTF-8"), nullptr)
        << "the pl_PL.UTF-8 locale is missing (tools/deps.sh generates it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(DecimalCommaLocale, WritesTheCommaAndReadsOnlyThePeriod) {
  EXPECT_EQ(EvaluateAngleFunction(AngleFunction::Sin, "45"), "0,71");
  EXPECT_EQ(EvaluateAngleFunction(AngleFunction::Ctg, "0.5"), "114,59");
  EXPECT_EQ(FailureOf(EvaluateAngleFunction(AngleFunction::Ctg, "0,5")), Kind::DivisionByZero);
  EXPECT_EQ(ParseLeadingNumber("1.5"), 1.5);
  EXPECT_EQ(ParseLeadingNumber("1,5"), 1);
  EXPECT_EQ(FormatResult(-1.5e-7), "-1,5E-07");
  // No digit grouping, although the locale has a thousands separator.
  EXPECT_EQ(FormatResult(123456789012345.0), "123456789012345");
  EXPECT_EQ(FormatResult(-1234.5), "-1234,5");
  // Both writers, where printf itself writes the comma.
  for (double value :
       {2.664622544877155, 0.1 + 0.7, -1.2345678901234567e-300, 9.999999999999999e22}) {
    EXPECT_EQ(detail::FormatResultByCLibrary(value), detail::FormatResultFromShortestText(value))
        << value;
  }
  EXPECT_EQ(detail::FormatResultByCLibrary(2.664622544877155), "2,66462254487715");
}

// Reading what an outcome does not hold is a programming error that stops
// the program in every build, never a made-up value.
TEST(Outcome, StopsWhenReadForWhatItDoesNotHold) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Outcome<double> failed{EvaluationError(Kind::Overflow)};
  const Outcome<double> value{0.5};
  EXPECT_DEATH(static_cast<void>(failed.value()), "read the value of a failed outcome");
  EXPECT_DEATH(static_cast<void>(Outcome<std::string>(EvaluationError(Kind::Overflow)).value()),
               "read the value of a failed outcome");
  EXPECT_DEATH(static_cast<void>(value.error()), "read the error of an outcome that holds a value");
  EXPECT_EQ(value.value(), 0.5);
  EXPECT_EQ(failed.error().kind(), Kind::Overflow);
}

// The evaluation never hands it a value beyond the double range; one that is
// not finite is a caller's mistake, not a text to show.
TEST(FormatResult, StopsOnValuesThatAreNotFinite) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (double value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_DEATH(static_cast<void>(FormatResult(value)), "not finite") << value;
  }
}

}  // namespace
}  // namespace vesk
