// SPDX-License-Identifier: MIT
#include "form/calculator_form.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace vesk {
namespace {

// Every loop and helper below takes its range from the form's option count. The per-option
// expectation arrays assert their own size against it, so adding an option cannot silently go
// untested.
constexpr int kCount = CalculatorForm::kOptionCount;
using Fields = std::array<bool, kCount>;

// Slot k - 1 holds IsFieldEnabled(k) for k = 1 to kCount. Comparing whole arrays then reports
// every field in a single failure.
Fields EnabledFields(const CalculatorForm& form) {
  Fields enabled{};
  for (int k = 1; k <= kCount; ++k)
    enabled[k - 1] = form.IsFieldEnabled(k);
  return enabled;
}

// Every field enabled, as the form is made; or only field k.
Fields AllFields() {
  Fields all{};
  all.fill(true);
  return all;
}
// k must lie in 1 to kCount. With four options, OnlyField(1) is {true, false, false, false}.
Fields OnlyField(int k) {
  Fields only{};
  only[k - 1] = true;
  return only;
}

// Each test using this fixture starts after OnLoad, with option 1 selected and only field 1
// enabled.
class LoadedForm : public ::testing::Test {
 protected:
  void SetUp() override { form.OnLoad(); }
  CalculatorForm form;
};

// A new form has every field enabled; only OnLoad narrows them to the selected option's field.
TEST(CalculatorForm, StartsWithSinSelectedAndEverythingEmpty) {
  CalculatorForm form;
  EXPECT_EQ(form.SelectedOption(), 1);
  EXPECT_EQ(EnabledFields(form), AllFields());
  form.OnLoad();
  EXPECT_EQ(EnabledFields(form), OnlyField(1));
  for (int k = 1; k <= kCount; ++k)
    EXPECT_EQ(form.FieldText(k), "");
  EXPECT_EQ(form.ResultCaption(), "");
}

// With option 3 selected beforehand, OnLoad leaves all four fields enabled, unlike SelectOption,
// which always narrows to its own field.
TEST(CalculatorForm, LoadEnablesNothingWhenAnotherOptionIsSelected) {
  CalculatorForm form;
  form.SetSelectedOption(3);
  form.OnLoad();
  EXPECT_EQ(EnabledFields(form), AllFields());
}

TEST(CalculatorForm, TiesEachOptionToItsFunction) {
  const std::array expected{AngleFunction::Sin, AngleFunction::Cos, AngleFunction::Tg,
                            AngleFunction::Ctg};
  // This guards the expected[k - 1] lookups below against an array shorter than the option count.
  ASSERT_EQ(kCount, static_cast<int>(expected.size())) << "an option without its expectation";
  for (int k = 1; k <= kCount; ++k)
    EXPECT_EQ(CalculatorForm::FunctionOfOption(k), expected[k - 1]) << "option " << k;
}

TEST_F(LoadedForm, SelectingAnOptionEnablesOnlyItsField) {
  // The order goes backwards and returns to option 3, so a field left enabled by an earlier
  // selection would show up.
  for (int k : {4, 2, 3, 1, 3}) {
    form.SelectOption(k);
    EXPECT_EQ(EnabledFields(form), OnlyField(k)) << "option " << k;
    EXPECT_EQ(form.SelectedOption(), k);
  }
}

// Clicking option 3 while option 1 is selected changes neither the selection nor the fields;
// selection is changed through SelectOption.
TEST_F(LoadedForm, OptionClickForAnUnselectedOptionChangesNothing) {
  form.OnOptionClick(3);
  EXPECT_EQ(EnabledFields(form), OnlyField(1));
  EXPECT_EQ(form.SelectedOption(), 1);
}

TEST_F(LoadedForm, ComputeEvaluatesTheSelectedFunctionOfItsOwnField) {
  form.SetFieldText(1, "30");
  form.SetFieldText(2, "60");
  form.SetFieldText(3, "45");
  form.SetFieldText(4, "89");
  // The angles are in degrees: sin 30 = 0.5, cos 60 = 0.5, tg 45 = 1, and ctg 89 is about 0.0175,
  // whose caption here is 0.02.
  const std::array expected{"0.5", "0.5", "1", "0.02"};
  ASSERT_EQ(kCount, static_cast<int>(expected.size())) << "an option without its expectation";
  for (int k = 1; k <= kCount; ++k) {
    form.SelectOption(k);
    // nullopt marks a successful compute; a failure returns its EvaluationError instead.
    EXPECT_EQ(form.OnComputeClick(), std::nullopt);
    EXPECT_EQ(form.ResultCaption(), expected[k - 1]) << "option " << k;
  }
}

TEST_F(LoadedForm, FollowsTheUsersSequenceAcrossFunctions) {
  // An empty field is read as zero.
  EXPECT_EQ(form.OnComputeClick(), std::nullopt);
  EXPECT_EQ(form.ResultCaption(), "0");  // the sine of the empty field

  form.SetFieldText(1, "30");
  form.SelectOption(2);
  EXPECT_FALSE(form.IsFieldEnabled(1));
  EXPECT_EQ(form.FieldText(1), "30");
  EXPECT_TRUE(form.IsFieldEnabled(2));
  EXPECT_EQ(form.FieldText(2), "");
  EXPECT_EQ(form.ResultCaption(), "0");  // selecting keeps the last result
  EXPECT_EQ(form.OnComputeClick(), std::nullopt);
  EXPECT_EQ(form.ResultCaption(), "1");  // the cosine of the empty field

  form.SelectOption(1);
  EXPECT_TRUE(form.IsFieldEnabled(1));
  EXPECT_EQ(form.FieldText(1), "30");
  EXPECT_EQ(form.OnComputeClick(), std::nullopt);
  EXPECT_EQ(form.ResultCaption(), "0.5");

  form.SelectOption(1);  // already selected: nothing changes
  EXPECT_EQ(EnabledFields(form), OnlyField(1));
  EXPECT_EQ(form.ResultCaption(), "0.5");
}

TEST_F(LoadedForm, AFailedComputeLeavesTheResultAndTheFieldsAsTheyWere) {
  form.SetFieldText(1, "30");
  EXPECT_EQ(form.OnComputeClick(), std::nullopt);
  form.SelectOption(4);
  // The empty field reads as zero, and the cotangent of 0 divides by zero.
  EXPECT_EQ(form.OnComputeClick(), EvaluationError(EvaluationError::Kind::DivisionByZero))
      << "the cotangent of an empty field";
  EXPECT_EQ(form.ResultCaption(), "0.5");
  EXPECT_EQ(form.FieldText(1), "30");
  EXPECT_EQ(form.FieldText(4), "");
  EXPECT_EQ(EnabledFields(form), OnlyField(4));

  // 1E-307 degrees is about 1.7E-309 radians. Its cotangent, about 5.7E308, exceeds the largest
  // double (about 1.8E308), so the result is reported as Overflow.
  form.SetFieldText(4, "1E-307");
  EXPECT_EQ(form.OnComputeClick(), EvaluationError(EvaluationError::Kind::Overflow));
  EXPECT_EQ(form.ResultCaption(), "0.5");
  form.SetFieldText(4, "45");
  EXPECT_EQ(form.OnComputeClick(), std::nullopt);
  EXPECT_EQ(form.ResultCaption(), "1");
}

// Every caller passes one of its own options; another number is a
// programming error that stops the program, never a state it goes on in.
TEST_F(LoadedForm, StopsOnNumbersThatAreNoOption) {
  // In the threadsafe style each death is re-run in a fresh child process rather than forked from
  // this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string message =
      "option number -?[0-9]+ is not between 1 and " + std::to_string(kCount);
  // 0 and kCount + 1 sit just outside the range; the int extremes catch checks that would wrap.
  for (int k : {0, kCount + 1, -1, INT_MIN, INT_MAX}) {
    EXPECT_DEATH(form.OnOptionClick(k), message) << k;
    EXPECT_DEATH(form.SelectOption(k), message) << k;
    EXPECT_DEATH(form.SetSelectedOption(k), message) << k;
    EXPECT_DEATH(form.SetFieldText(k, "1"), message) << k;
    EXPECT_DEATH(form.FieldText(k), message) << k;
    EXPECT_DEATH(form.IsFieldEnabled(k), message) << k;
    EXPECT_DEATH(CalculatorForm::FunctionOfOption(k), message) << k;
  }
  // Every death happens in a child process, so this form still holds its loaded state.
  EXPECT_EQ(form.SelectedOption(), 1);
  EXPECT_EQ(EnabledFields(form), OnlyField(1));
}

}  // namespace
}  // namespace vesk
