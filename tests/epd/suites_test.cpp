// The toolkit on the published test data: perft tables and test suites.
// These tests read the shared data folder and are skipped without it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "epd_support.h"

namespace {

using epdtest::DataDir;
using epdtest::EpdTest;
using epdtest::ReadFile;
using epdtest::ScratchDir;
using epdtest::SetPosition;

// The first four blank-separated fields of a FEN or EPD line.
std::string FourFields(const std::string& line) {
  std::string fields;
  std::size_t p = 0;
  for (int i = 0; i < 4; i++) {
    const std::size_t start = line.find_first_not_of(" \t", p);
    // Reached when the line has fewer than four fields, also after a field that ran to the end of
    // the line and left p at npos.
    if (start == std::string::npos) return "";
    p = line.find_first_of(" \t", start);
    if (i) fields += ' ';
    // If the last field ends the line, p is npos and the length is huge; substr cuts it at the end
    // of the string.
    fields += line.substr(start, p - start);
  }
  return fields;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find('\n', p);
    // A last line without a newline is still returned, while a final newline adds no empty line:
    // "a\n\nb\n" gives "a", "" and "b".
    if (e == std::string::npos) e = text.size();
    std::string line = text.substr(p, e - p);
    // Drops the carriage return of files with Windows line ends, which would otherwise stick to
    // the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    p = e + 1;
  }
  return lines;
}

// Counts up to this many leaves are checked in the regular run.
std::int64_t LeafLimit(std::int64_t quick) { return std::getenv("PELLIK_SLOW_TESTS") ? 5000000 : quick; }

TEST_F(EpdTest, PerftTableOfTheWiki) {
  const std::string dir = DataDir();
  // The skip macro returns from the test, so the file is not opened without the folder.
  if (dir.empty()) GTEST_SKIP() << "no test data";
  int checked = 0;
  for (const std::string& line : Lines(ReadFile(dir + "/perft/standard.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    // Fields are split by tabs: position, depth, leaves. Without any tab, tab1 is npos and tab1 +
    // 1 wraps to 0, so the second search fails too and the assertion reports the line.
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos) << line;
    const int depth = std::atoi(line.c_str() + tab1 + 1);
    const std::int64_t leaves = std::atoll(line.c_str() + tab2 + 1);
    // Passes over this entry only; later lines may have smaller counts.
    if (leaves > LeafLimit(100000)) continue;
    ASSERT_TRUE(SetPosition(FourFields(line.substr(0, tab1)))) << line;
    EXPECT_EQ(EPDEnumerate(depth), leaves) << line;
    checked++;
  }
  EXPECT_GT(checked, 15);
}

TEST_F(EpdTest, PerftSuite) {
  const std::string dir = DataDir();
  if (dir.empty()) GTEST_SKIP() << "no test data";
  int checked = 0;
  for (const std::string& line : Lines(ReadFile(dir + "/perft/perftsuite.epd"))) {
    if (line.empty()) continue;
    // The suite's lines carry more than a position, so they are cut to the four fields first.
    ASSERT_TRUE(SetPosition(FourFields(line))) << line;
    // Each ";D" opens a depth and its leaf count. From ";D2 400", p + 2 points at the depth 2, and
    // the first blank after p leads to 400.
    for (std::size_t p = line.find(";D"); p != std::string::npos; p = line.find(";D", p + 1)) {
      const int depth = std::atoi(line.c_str() + p + 2);
      const std::int64_t leaves = std::atoll(line.c_str() + line.find(' ', p));
      // Ends the line at the first count over the limit, so the deeper entries after it are not
      // tried.
      if (leaves > LeafLimit(20000)) break;
      EXPECT_EQ(EPDEnumerate(depth), leaves) << line << " depth " << depth;
      checked++;
    }
  }
  // A wrong separator or an empty file would check nothing, so a minimum number of counts is
  // required.
  EXPECT_GT(checked, 250);
}

std::vector<std::string> SuiteFiles() {
  std::vector<std::string> files;
  const std::string dir = DataDir();
  if (dir.empty()) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/epd"))
    if (entry.path().extension() == ".epd") files.push_back(entry.path().string());
  // Directory order is unspecified; sorting gives the same order of files on each run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(EpdTest, EverySuiteMoveIsReadAsALegalMove) {
  const std::vector<std::string> files = SuiteFiles();
  if (files.empty()) GTEST_SKIP() << "no test data";
  int moves = 0;
  for (const std::string& file : files) {
    for (const std::string& line : Lines(ReadFile(file))) {
      if (line.empty()) continue;
      EpdRecord* epd = EPDDecode(line.c_str());
      ASSERT_NE(epd, nullptr) << file << ": " << line;
      // The reader matches texts against the moves of the current position, so the record must be
      // realized and its moves generated first.
      EPDRealize(epd);
      EPDGenMoves();
      for (const char* opcode : {"bm", "am"}) {
        const EopRecord* eop = EPDLocateEOP(epd, opcode);
        // A record need not have both operations.
        if (eop == nullptr) continue;
        for (const EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next) {
          const EpdMove* m = EPDSANDecodeFlex(eov->eov_text);
          EXPECT_NE(m, nullptr) << file << ": " << eov->eov_text << " in " << line;
          moves++;
        }
      }
      EPDReleaseEPD(epd);
    }
  }
  EXPECT_GT(moves, 2900);
}

TEST_F(EpdTest, SuitesNormaliseAndRepairToAFixedPoint) {
  const std::vector<std::string> files = SuiteFiles();
  if (files.empty()) GTEST_SKIP() << "no test data";
  ScratchDir tmp;
  ASSERT_TRUE(tmp.ok());
  const std::string once = tmp.File("once.epd"), twice = tmp.File("twice.epd");
  for (const std::string& file : files) {
    // Counted before normalizing, to show that no line is lost or added.
    const std::size_t records = Lines(ReadFile(file)).size();
    ASSERT_EQ(EPDNormalizeFile(file.c_str(), once.c_str()), 1) << file;
    EXPECT_EQ(Lines(ReadFile(once)).size(), records) << file;
    ASSERT_EQ(EPDNormalizeFile(once.c_str(), twice.c_str()), 1) << file;
    // The first pass may change the file, so its output, not the input, is compared with the
    // second pass: normalizing twice must equal normalizing once.
    EXPECT_EQ(ReadFile(once), ReadFile(twice)) << file;
    // Starts again from the suite itself and overwrites both scratch files, so repair is tested
    // apart from normalizing.
    ASSERT_EQ(EPDRepairFile(file.c_str(), once.c_str()), 1) << file;
    ASSERT_EQ(EPDRepairFile(once.c_str(), twice.c_str()), 1) << file;
    EXPECT_EQ(ReadFile(once), ReadFile(twice)) << file;
  }
}

}  // namespace
