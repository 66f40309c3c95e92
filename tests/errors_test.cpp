// errors_test.cpp: the checked conversions and arithmetic raise the right numbered errors.
#include "base/errors.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/checked.h"

namespace {

// Runs f and reports the outcome as a number: that of the base::RuntimeError it throws, or 0 when
// it returns normally, so 0 in a table below means "must not raise". Any other exception type
// passes through to the test framework.
int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const base::RuntimeError& e) {
    EXPECT_FALSE(e.description.empty());
    return e.number;
  }
  return 0;
}

TEST(Errors, RoundingIsHalfToEven) {
  // A tie goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and 99998.5 gives 99998. The
  // last two cases are no ties and go to the nearest integer.
  struct Case {
    double in;
    double out;
  } cases[] = {{2.5, 2},          {3.5, 4},         {-2.5, -2},  {0.5, 0},  {1.5, 2},
               {99999.5, 100000}, {99998.5, 99998}, {2.4999, 2}, {-0.6, -1}};
  for (const Case& c : cases) EXPECT_EQ(base::RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Errors, CheckedHelpersRaiseNumberedErrors) {
  // Each case sits just past a limit or on it: 32767.5 + 0.1 rounds to 32768, one above the int16
  // range, and 65536 * 65536 is 2^32. The lowest int32 is written -2147483647 - 1 because
  // 2147483648 does not fit an int.
  struct Case {
    const char* name;
    std::function<void()> f;
    int number;
  } cases[] = {
      {"int16 max", [] { base::ToInt16(32767.0); }, 0},
      {"int16 over", [] { base::ToInt16(32767.5 + 0.1); }, 6},
      {"int16 under", [] { base::ToInt16(int64_t{-32769}); }, 6},
      {"int32 over", [] { base::ToInt32(2147483648.0); }, 6},
      {"int32 nan", [] { base::ToInt32(std::numeric_limits<double>::quiet_NaN()); }, 6},
      {"add32 over", [] { base::Add32(2147483647, 1); }, 6},
      {"sub32 under", [] { base::Sub32(-2147483647 - 1, 1); }, 6},
      {"mul32 over", [] { base::Mul32(65536, 65536); }, 6},
      {"add16 over", [] { base::Add16(32767, 1); }, 6},
      {"div32 zero", [] { base::Div32(1, 0); }, 11},
      {"div32 overflow", [] { base::Div32(-2147483647 - 1, -1); }, 6},
      {"divide zero", [] { base::Divide(60000.0, 0.0); }, 11},
      {"index low", [] { base::CheckIndex(-1, 0, 255); }, 9},
      {"index high", [] { base::CheckIndex(256, 0, 255); }, 9},
      {"index ok", [] { base::CheckIndex(255, 0, 255); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.f), c.number) << c.name;
}

TEST(Errors, EveryErrorHasADescription) {
  for (int n : {5, 6, 7, 9, 11, 53, 91, 432, 1234}) {
    base::RuntimeError e(n, "");
    EXPECT_FALSE(e.description.empty()) << n;
  }
}

// A program that never set the game up (a command-line tool) still ends cleanly at the one exit:
// the error on standard error and status 1, or status 0 for an ordinary end.
TEST(ErrorsDeathTest, TheExitWithoutTheGameSaysWhyAndEnds) {
  // In this style the child process runs the test binary again from the start of this test, so the
  // SetExitBody call takes effect in the child too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  base::SetExitBody(nullptr);
  EXPECT_EXIT(base::Trap("CountPlay", [] { base::Raise(11); }), testing::ExitedWithCode(1),
              "error 11 in CountPlay: Division by zero");
  EXPECT_EXIT(base::Quit(), testing::ExitedWithCode(0), "");
}

}  // namespace
