// Transcripts: each tests/transcripts/NAME.in is fed to the built program as
// its standard input, in a fresh folder, and what it writes to standard
// output must equal NAME.out byte for byte.  NAME.args, when present, holds
// the command-line arguments (one a line); the files of the folder
// NAME.files, when present, are put into the working folder first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "driver/support.h"

namespace fs = std::filesystem;

namespace {

fs::path TranscriptFolder() { return fs::path(PELLIK_SOURCE_DIR) / "tests" / "transcripts"; }

std::vector<std::string> TranscriptNames() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(TranscriptFolder(), error))
    if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where two texts first differ, with a little context, for the failure note.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::size_t line = 1, at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
    if (expected[at] == '\n') line++;
    at++;
  }
  auto context = [&](const std::string& text) {
    std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, 120);
  };
  return "line " + std::to_string(line) + "\n  expected: " + context(expected) +
         "\n  actual:   " + context(actual);
}

class Transcript : public ::testing::TestWithParam<std::string> {};

TEST_P(Transcript, OutputMatches) {
  const std::string name = GetParam();
  const fs::path base = TranscriptFolder() / name;
  ScratchFolder folder;
  fs::path files = base;
  files += ".files";
  if (fs::is_directory(files))
    for (const auto& entry : fs::directory_iterator(files))
      fs::copy_file(entry.path(), fs::path(folder.path()) / entry.path().filename());
  std::vector<std::string> arguments;
  fs::path args_file = base;
  args_file += ".args";
  if (fs::exists(args_file)) {
    std::istringstream lines(Slurp(args_file));
    std::string line;
    while (std::getline(lines, line))
      if (!line.empty()) arguments.push_back(line);
  }
  fs::path in = base, out = base;
  in += ".in";
  out += ".out";
  int status = 0;
  std::string actual = RunAtConsole(folder.path(), arguments, Slurp(in), &status);
  std::string expected = Slurp(out);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(actual == expected) << name << ": " << FirstDifference(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(Pellik, Transcript, ::testing::ValuesIn(TranscriptNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return CaseIdentifier(param.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Transcript);

}  // namespace
