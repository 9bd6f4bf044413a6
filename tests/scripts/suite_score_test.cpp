// scripts/suite-score.py: the move a search plays earns the points its STS
// record gives it (whatever the order and punctuation of the list), a WAC
// record is solved by a best move and not by an avoided one, and a missing
// suite is skipped without failing.  Forced mates in one, searched to a
// fixed depth, so the moves played are known.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/child.h"

namespace {

namespace fs = std::filesystem;

// python-chess as the scripts find it beside the real shared data, for the
// data of the test stands elsewhere.
std::string PythonChess() {
  if (const char* set = std::getenv("PELLIK_PYTHON_CHESS")) return set;
  const char* data = std::getenv("PELLIK_DATA");
  const std::string shared = data != nullptr ? data : PELLIK_SOURCE_DIR "/../shared/data";
  return shared + "/../tools/python-chess";
}

int Score(const TempFolder& data, const std::string& options, std::string* output) {
  const std::string command = "PELLIK_PYTHON_CHESS='" + PythonChess() + "' PELLIK_DATA='" + data.path() +
                              "' python3 '" PELLIK_SOURCE_DIR
                              "/scripts/suite-score.py' --engine '" PELLIK_BINARY " uci' " +
                              options + " </dev/null 2>&1";
  output->clear();
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HavePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// The scholar's mate, Qxf7#, and a back-rank mate, Re8#.
constexpr const char* scholar = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -";
constexpr const char* back_rank = "6k1/5ppp/8/8/8/8/5PPP/4R1K1 w - -";

TEST(SuiteScore, TheMovePlayedEarnsItsPointsAndSolvesItsRecord) {
  if (!HavePython()) GTEST_SKIP() << "python3 not installed";
  TempFolder data;
  ASSERT_FALSE(data.path().empty());
  fs::create_directories(data / "epd");
  // STS1 gives the mate its 10 points, listed last and with a comma
  // missing; STS2 rates it at 4; STS3 lists only other moves; the others
  // repeat STS1.  Records past the second of a file are not read.
  for (int k = 1; k <= 15; k++) {
    std::ofstream file(data / ("epd/STS" + std::to_string(k) + ".epd"));
    const std::string points = k == 2   ? "Qxf7#=4, Qxh7=10"
                               : k == 3 ? "Qe2=10, Nc3=5"
                                        : "Qe2=3 Nc3=2, Qxf7#=10";
    file << scholar << " bm Qxf7#; id \"Theme " << k << ".001\"; c0 \"" << points << "\";\n";
    file << back_rank << " bm Re8#; id \"Theme " << k << ".002\"; c0 \"Re8+=10, Rd1=1\";\n";
    file << back_rank << " bm Re8#; id \"Theme " << k << ".003\"; c0 \"Rd1=1\";\n";
  }
  {
    std::ofstream file(data / "epd/wac.epd");
    file << scholar << " bm Qxf7#; id \"WAC.001\";\n";
    file << back_rank << " bm Rd1 Re8+; id \"WAC.002\";\n";
    file << back_rank << " am Re8; id \"WAC.003\";\n";
  }
  std::string output;
  const int status = Score(data, "--depth 3 --jobs 2 --chunk 2 --sts-records 2 --quiet", &output);
  if (output.find("python-chess is missing") != std::string::npos) GTEST_SKIP() << output;
  ASSERT_EQ(status, 0) << output;
  // 13 files with 10 + 10, STS2 with 4 + 10, STS3 with 0 + 10.
  EXPECT_NE(
      output.find("STS 30 positions (15 files, the first 2 of each), depth 3 a position: 284 points of 300"),
      std::string::npos)
      << output;
  EXPECT_NE(output.find("  STS2   Theme 2"), std::string::npos) << output;
  EXPECT_NE(output.find(" 14 of   20  (best move 1 of 2)"), std::string::npos) << output;
  EXPECT_NE(output.find(" 10 of   20  (best move 1 of 2)"), std::string::npos) << output;
  EXPECT_NE(output.find("WAC 3 positions, depth 3 a position: 2 solved\n  not solved: WAC.003\n"),
            std::string::npos)
      << output;

  // Without the WAC records that suite is skipped, and the run still succeeds.
  fs::remove(data / "epd/wac.epd");
  ASSERT_EQ(Score(data, "--suite wac --depth 3", &output), 0) << output;
  EXPECT_NE(output.find("skipped WAC"), std::string::npos) << output;
}

}  // namespace
