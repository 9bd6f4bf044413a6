// Nothing but the protocol on standard output: where the log and game files
// cannot be written (a folder nothing can be created in, every number
// taken) a front end is told once a run, in the protocol's own words, and
// the program plays on.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/cases.h"
#include "engine.h"

namespace {

struct NoticeCase {
  const char* name;
  bool uci;
  bool folder_gone;  // else every log number is taken
  const char* notice;
};

std::vector<NoticeCase> NoticeCases() {
  return {
      {"uci, no folder", true, true, "info string unable to open log file ./log."},
      {"xboard, no folder", false, true, "# unable to open log file ./log."},
      {"uci, every number taken", true, false, "info string all log numbers 1-299 are in use"},
      {"xboard, every number taken", false, false, "# all log numbers 1-299 are in use"},
  };
}

// A line of the protocol (after the handshake), as the front end expects it.
bool ProtocolLine(const std::string& line, bool uci) {
  if (uci)
    return StartsWith(line, "info ") || StartsWith(line, "bestmove ") || line == "readyok" || line == "uciok";
  return StartsWith(line, "# ") || StartsWith(line, "move ") || StartsWith(line, "pong ");
}

class ProtocolNotices : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(ProtocolNotices, SayOnceAndPlayOn) {
  const NoticeCase& c = GetParam();
  std::vector<std::pair<std::string, std::string>> files;
  if (!c.folder_gone) {
    for (int id = 1; id <= 299; id++) {
      char name[16];
      std::snprintf(name, sizeof name, "log.%03d", id);
      files.emplace_back(name, "");
    }
  }
  Launch launch;
  launch.errors = ErrorOutput::discarded;
  launch.remove_folder = c.folder_gone;
  Child engine(std::vector<std::string>{}, files, launch);
  std::vector<std::string> lines;
  if (c.uci) {
    ASSERT_TRUE(Greet(engine, "uci"));
    // Two games, each with a move of the front end and a search.
    for (int game = 0; game < 2; game++) {
      for (const char* line : {"ucinewgame", "isready", "position startpos moves e2e4", "go depth 2"})
        engine.WriteLine(line);
      ASSERT_TRUE(engine.ReadUntilPrefix("bestmove ", nullptr, 60, &lines));
    }
  } else {
    ASSERT_TRUE(Greet(engine, "xboard"));
    for (int game = 0; game < 2; game++) {
      for (const char* line : {"new", "sd 2", "usermove e2e4", "ping 1"}) engine.WriteLine(line);
      ASSERT_TRUE(engine.ReadUntilPrefix("pong ", nullptr, 60, &lines));
    }
  }
  int notices = 0;
  for (const std::string& line : lines) {
    EXPECT_TRUE(ProtocolLine(line, c.uci)) << line;
    notices += StartsWith(line, c.notice);
  }
  EXPECT_EQ(1, notices);
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolNotices, ::testing::ValuesIn(NoticeCases()), CaseName());

}  // namespace
