// scripts/analyse-suite.sh: a suite of positions whose best moves are known,
// cut into chunks and analysed by two copies of the program at once, comes
// back whole, in the order of the input, and scored; at a fixed depth it is
// the same however many jobs share the work; a chunk that cannot be analysed
// stops the run with a message naming it and leaves the output file alone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/child.h"

namespace {

namespace fs = std::filesystem;

// The opening position, which takes a search its whole time, and then forced
// mates with a single winning first move, which take a moment: the scholar's
// mate and four from Win at Chess (1, 4, 5 and 12).  So the chunk of the
// first record ends last.
struct Known {
  const char* position;
  const char* id;
  const char* best;  // nullptr: no best move known
};
constexpr Known suite[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "start", nullptr},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", "scholar", "Qxf7#"},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", "WAC.001", "Qg6"},
    {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -", "WAC.004", "Qxh7+"},
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -", "WAC.005", "Qc4+"},
    {"4k1r1/2p3r1/1pR1p3/3pP2p/3P2qP/P4N2/1PQ4P/5R1K b - -", "WAC.012", "Qxf3+"},
};

std::string Record(const Known& known) {
  const std::string best = known.best != nullptr ? std::string(" bm ") + known.best + ";" : "";
  return std::string(known.position) + best + " id \"" + known.id + "\";";
}

void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

std::string Read(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the script on in.epd of `folder` with its scratch folders there too;
// everything it prints goes to `output`, its exit status is returned.
int Analyse(const TempFolder& folder, const std::string& options, std::string* output) {
  const std::string command = "TMPDIR='" + folder.path() +
                              "' '" PELLIK_SOURCE_DIR "/scripts/analyse-suite.sh' '" + (folder / "in.epd") +
                              "' '" + (folder / "out.epd") + "' " + options +
                              " --program '" PELLIK_BINARY "' </dev/null 2>&1";
  output->clear();
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same with everything it prints written to the file `log` of the
// folder, as "> log 2>&1" does.
int AnalyseToFile(const TempFolder& folder, const std::string& options) {
  const std::string command = "TMPDIR='" + folder.path() +
                              "' '" PELLIK_SOURCE_DIR "/scripts/analyse-suite.sh' '" + (folder / "in.epd") +
                              "' '" + (folder / "out.epd") + "' " + options +
                              " --program '" PELLIK_BINARY "' </dev/null >'" + (folder / "log") + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveParallel() { return std::system("command -v parallel >/dev/null 2>&1") == 0; }

// The value of an operation of an EPD line ("" when absent).
std::string Operation(const std::string& line, const std::string& opcode) {
  const std::size_t at = line.find(" " + opcode + " ");
  if (at == std::string::npos) return "";
  const std::size_t start = at + opcode.size() + 2;
  return line.substr(start, line.find(';', start) - start);
}

// The whole suite as an EPD file, a record a line.
std::string SuiteText() {
  std::string text;
  for (const Known& known : suite) text += Record(known) + "\n";
  return text;
}

// The folder holds nothing but the files the test put there and the output.
void ExpectOnly(const TempFolder& folder, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder.path())) found.push_back(entry.path().filename());
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected) << "working folders left behind";
}

TEST(AnalyseSuite, TwoJobsGiveEveryRecordBackInOrderWithItsAnalysis) {
  if (!HaveParallel()) GTEST_SKIP() << "GNU parallel not installed (apt-get install parallel)";
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  Write(folder / "in.epd", SuiteText());

  std::string output;
  ASSERT_EQ(Analyse(folder, "--seconds 1 --jobs 2 --chunk 2", &output), 0) << output;
  const std::vector<std::string> lines = Lines(Read(folder / "out.epd"));
  ASSERT_EQ(lines.size(), std::size(suite)) << output;
  for (std::size_t i = 0; i < lines.size(); i++) {
    const Known& known = suite[i];
    const std::string& line = lines[i];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.rfind(std::string(known.position) + " ", 0), 0u) << "record " << i + 1 << " out of order";
    EXPECT_EQ(Operation(line, "id"), std::string("\"") + known.id + "\"");
    for (const char* opcode : {"acn", "acs", "ce"}) {
      const std::string value = Operation(line, opcode);
      EXPECT_FALSE(value.empty()) << "no " << opcode;
      EXPECT_EQ(value.find_first_not_of("-0123456789"), std::string::npos) << opcode << " " << value;
    }
    const std::string pv = Operation(line, "pv");
    EXPECT_FALSE(pv.empty());
    if (known.best == nullptr) continue;
    // A forced mate: a mate score, and the known move first.
    EXPECT_EQ(Operation(line, "bm"), known.best);
    EXPECT_GT(std::stol(Operation(line, "ce")), 32000);
    EXPECT_EQ(pv.substr(0, pv.find(' ')), known.best);
  }
  // The score of the whole suite: the records with a best move.
  EXPECT_NE(output.find("\ntotal: 5\n"), std::string::npos) << output;
  EXPECT_NE(output.find("\nsolve: 5\n"), std::string::npos) << output;
  ExpectOnly(folder, {"in.epd", "out.epd"});
}

// The lines of an analysis without the seconds each search took.
std::vector<std::string> WithoutSeconds(const std::string& text) {
  std::vector<std::string> lines = Lines(text);
  for (std::string& line : lines) {
    const std::size_t at = line.find(" acs ");
    if (at != std::string::npos) line.erase(at, line.find(';', at) + 1 - at);
  }
  return lines;
}

TEST(AnalyseSuite, AtAFixedDepthTheNumberOfJobsDoesNotChangeTheAnalysis) {
  if (!HaveParallel()) GTEST_SKIP() << "GNU parallel not installed (apt-get install parallel)";
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  Write(folder / "in.epd", SuiteText());

  // A chunk for every record (the program keeps its tables from one record
  // of a chunk to the next), one after the other and then two at a time,
  // when they finish out of order.
  std::string output;
  ASSERT_EQ(Analyse(folder, "--depth 7 --jobs 1 --chunk 1", &output), 0) << output;
  const std::vector<std::string> whole = WithoutSeconds(Read(folder / "out.epd"));
  ASSERT_EQ(whole.size(), std::size(suite)) << output;
  ASSERT_EQ(Analyse(folder, "--depth 7 --jobs 2 --chunk 1", &output), 0) << output;
  EXPECT_EQ(WithoutSeconds(Read(folder / "out.epd")), whole);
  ExpectOnly(folder, {"in.epd", "out.epd"});
}

TEST(AnalyseSuite, ProgressWrittenToAFileKeepsEveryLine) {
  if (!HaveParallel()) GTEST_SKIP() << "GNU parallel not installed (apt-get install parallel)";
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // The four quick mates, a chunk each, two at a time.
  std::string text;
  for (std::size_t i = 1; i <= 4; i++) text += Record(suite[i]) + "\n";
  Write(folder / "in.epd", text);

  ASSERT_EQ(AnalyseToFile(folder, "--depth 3 --jobs 2 --chunk 1"), 0) << Read(folder / "log");
  const std::string log = Read(folder / "log");
  EXPECT_EQ(log.find('\0'), std::string::npos) << "NUL bytes in the log";
  const std::vector<std::string> lines = Lines(log);
  ASSERT_FALSE(lines.empty());
  // The first line, then a line for every chunk, then the time and the score.
  EXPECT_EQ(lines[0].rfind("analyse-suite.sh: 4 records of ", 0), 0u) << log;
  for (const char* chunk : {"c00001", "c00002", "c00003", "c00004"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(chunk) + ": records analysed: 1"), 1) << log;
  EXPECT_NE(log.find("4 records analysed in "), std::string::npos) << log;
  EXPECT_NE(log.find("\ntotal: 4\n"), std::string::npos) << log;
  ExpectOnly(folder, {"in.epd", "out.epd", "log"});
}

// A hosts file named from the folder the script runs in, with this machine
// (":") given two jobs while --jobs says one: two chunks run at once.  The
// program is a stand-in that shows it: each copy waits (up to 30 s, and only
// while chunks are still to start) for a second copy beside it, writes down
// how many it saw, and gives its records back with a node count (and does
// nothing else: no score).
TEST(AnalyseSuite, AHostsFileNamedFromTheFolderRunsTheJobsItNames) {
  if (!HaveParallel()) GTEST_SKIP() << "GNU parallel not installed (apt-get install parallel)";
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::string text;
  for (std::size_t i = 1; i <= 4; i++) text += Record(suite[i]) + "\n";
  Write(folder / "in.epd", text);
  Write(folder / "hosts", "# this machine, two jobs\n  2/:  \n");
  Write(folder / "stand-in",
        "#!/bin/sh\n"
        "folder='" +
            folder.path() +
            "'\n"
            "for word; do case $word in input=*) commands=${word#input=} ;; esac; done\n"
            "line=$(grep '^epdpfga ' \"$commands\") || exit 0\n"
            "set -- $line\n"
            "touch \"../running.$$\"\n"
            "echo $$ >>\"$folder/started\"\n"
            "for tries in $(seq 300); do\n"
            "  seen=$(ls ../running.* | wc -l)\n"
            "  [ \"$seen\" -lt 2 ] && [ \"$(wc -l <\"$folder/started\")\" -lt 4 ] || break\n"
            "  sleep 0.1\n"
            "done\n"
            "echo \"$seen\" >>\"$folder/seen\"\n"
            "rm -f \"../running.$$\"\n"
            "sed 's/$/ acn 1;/' \"$2\" >\"$3\"\n");
  fs::permissions(folder / "stand-in", fs::perms::owner_all);

  const std::string command = "cd '" + folder.path() +
                              "' && '" PELLIK_SOURCE_DIR
                              "/scripts/analyse-suite.sh' in.epd out.epd --depth 3 --jobs 1 --chunk 1"
                              " --hosts hosts --program '" +
                              (folder / "stand-in") + "' </dev/null >log 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(folder / "log");
  EXPECT_NE(Read(folder / "log").find(" 2 jobs at a time on 1 host (2 on this machine)"), std::string::npos)
      << Read(folder / "log");
  std::string expected;
  for (const std::string& line : Lines(text)) expected += line + " acn 1;\n";
  EXPECT_EQ(Read(folder / "out.epd"), expected);
  const std::vector<std::string> seen = Lines(Read(folder / "seen"));
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "2"), seen.end()) << "never two chunks at once";
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "3"), 0) << "three chunks at once";
}

TEST(AnalyseSuite, AFailingChunkIsNamedAndTheOutputIsLeftAlone) {
  if (!HaveParallel()) GTEST_SKIP() << "GNU parallel not installed (apt-get install parallel)";
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // Record 3, on line 4 after a blank line, has no kings: nothing can search it.
  Write(folder / "in.epd", Record(suite[1]) + "\n" + Record(suite[2]) +
                               "\n\n8/8/8/8/8/8/8/8 w - - id \"empty\";\n" + Record(suite[3]) + "\n" +
                               Record(suite[4]) + "\n");
  Write(folder / "out.epd", "an earlier analysis\n");

  std::string output;
  EXPECT_NE(Analyse(folder, "--seconds 1 --jobs 2 --chunk 2", &output), 0) << output;
  EXPECT_NE(output.find("chunk 2 of 3 (records 3-4) failed at record 3 (line 4 of "), std::string::npos)
      << output;
  EXPECT_NE(output.find("EG fault"), std::string::npos) << output;
  EXPECT_EQ(Read(folder / "out.epd"), "an earlier analysis\n");
  ExpectOnly(folder, {"in.epd", "out.epd"});
}

}  // namespace
