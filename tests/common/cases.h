// Parameterised tests read well in a listing: each case is named after its
// own `name` field, and its values print as text on one line (the listing
// shows them after the name).
#ifndef PELLIK_TESTS_COMMON_CASES_H
#define PELLIK_TESTS_COMMON_CASES_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

// A test name from a case's words: letters and digits are kept, every other
// character becomes '_'.
std::string CaseIdentifier(std::string_view words);

// Names the cases of INSTANTIATE_TEST_SUITE_P after their `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseIdentifier(info.param.name);
  }
};

// A text in double quotes on one line, as C++ would write it (control
// characters and bytes outside ASCII as escapes).  A text longer than `most`
// bytes shows only its start, and its length.
std::string Quoted(std::string_view text, std::size_t most = 80);

// A square's name, "a1" for 0 up to "h8" for 63.
std::string SquareText(int square);

#endif  // PELLIK_TESTS_COMMON_CASES_H
