// errors_test.cpp: the checked conversions and arithmetic raise the right numbered errors.
#include "base/errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const app::RuntimeError& e) {
    EXPECT_FALSE(e.description.empty());
    return e.number;
  }
  return 0;
}

TEST(Errors, RoundingIsHalfToEven) {
  struct Case {
    double in;
    double out;
  } cases[] = {{2.5, 2},          {3.5, 4},         {-2.5, -2},  {0.5, 0},  {1.5, 2},
               {99999.5, 100000}, {99998.5, 99998}, {2.4999, 2}, {-0.6, -1}};
  for (const Case& c : cases) EXPECT_EQ(app::RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Errors, CheckedHelpersRaiseNumberedErrors) {
  struct Case {
    const char* name;
    std::function<void()> f;
    int number;
  } cases[] = {
      {"int16 max", [] { app::ToInt16(32767.0); }, 0},
      {"int16 over", [] { app::ToInt16(32767.5 + 0.1); }, 6},
      {"int16 under", [] { app::ToInt16(int64_t{-32769}); }, 6},
      {"int32 over", [] { app::ToInt32(2147483648.0); }, 6},
      {"int32 nan", [] { app::ToInt32(std::numeric_limits<double>::quiet_NaN()); }, 6},
      {"add32 over", [] { app::Add32(2147483647, 1); }, 6},
      {"sub32 under", [] { app::Sub32(-2147483647 - 1, 1); }, 6},
      {"mul32 over", [] { app::Mul32(65536, 65536); }, 6},
      {"add16 over", [] { app::Add16(32767, 1); }, 6},
      {"div32 zero", [] { app::Div32(1, 0); }, 11},
      {"div32 overflow", [] { app::Div32(-2147483647 - 1, -1); }, 6},
      {"divide zero", [] { app::Divide(60000.0, 0.0); }, 11},
      {"index low", [] { app::CheckIndex(-1, 0, 255); }, 9},
      {"index high", [] { app::CheckIndex(256, 0, 255); }, 9},
      {"index ok", [] { app::CheckIndex(255, 0, 255); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.f), c.number) << c.name;
}

TEST(Errors, EveryErrorHasADescription) {
  for (int n : {5, 6, 7, 9, 11, 53, 91, 432, 1234}) {
    app::RuntimeError e(n, "");
    EXPECT_FALSE(e.description.empty()) << n;
  }
}

}  // namespace
