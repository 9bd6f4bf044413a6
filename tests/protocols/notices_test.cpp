// Nothing but the protocol on standard output: where the log and game files
// that the Log option asks for cannot be written (a folder nothing can be
// created in, every number taken) a front end is told once a run, in the
// protocol's own words, and the program plays on.  With the defaults the
// program tries to write no file, and says nothing about files.
#include <gtest/gtest.h>
#include <unistd.h>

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
  bool log = true;  // the Log option on; else the defaults, and the
                    // protocol named on the command line
};

std::vector<NoticeCase> NoticeCases() {
  return {
      {"uci, no folder", true, true, "info string unable to open log file ./log."},
      {"xboard, no folder", false, true, "# unable to open log file ./log."},
      {"uci, every number taken", true, false, "info string all log numbers 1-999 are in use"},
      {"xboard, every number taken", false, false, "# all log numbers 1-999 are in use"},
      {"uci, no folder, defaults", true, true, "info string unable", false},
      {"xboard, no folder, defaults", false, true, "# unable", false},
      {"uci, every number taken, defaults", true, false, "info string all log numbers", false},
      {"xboard, every number taken, defaults", false, false, "# all log numbers", false},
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
    for (int id = 1; id <= 999; id++) {
      char name[16];
      std::snprintf(name, sizeof name, "log.%03d", id);
      files.emplace_back(name, "");
    }
  }
  Launch launch;
  launch.errors = ErrorOutput::discarded;
  launch.remove_folder = c.folder_gone;
  std::vector<std::string> arguments;
  if (!c.log) arguments.push_back(c.uci ? "uci" : "xboard");
  Child engine(arguments, files, launch);
  std::vector<std::string> lines;
  if (c.uci) {
    ASSERT_TRUE(Greet(engine, "uci"));
    if (c.log) engine.WriteLine("setoption name Log value true");
    // Two games, each with a move of the front end and a search.
    for (int game = 0; game < 2; game++) {
      for (const char* line : {"ucinewgame", "isready", "position startpos moves e2e4", "go depth 2"})
        engine.WriteLine(line);
      ASSERT_TRUE(engine.ReadUntilPrefix("bestmove ", nullptr, 60, &lines));
    }
  } else {
    ASSERT_TRUE(Greet(engine, "xboard"));
    if (c.log) engine.WriteLine("option Log=1");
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
  EXPECT_EQ(c.log ? 1 : 0, notices);
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
  if (!c.log) {
    // Not a word about files from start to end, and none made.
    for (const char* words : {"unable to open log", "unable to open game", "log numbers"})
      EXPECT_EQ(engine.output().find(words), std::string::npos) << engine.output();
    if (!c.folder_gone) {
      EXPECT_NE(access((engine.folder() + "/game.001").c_str(), F_OK), 0);
    }
  }
}

void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolNotices, ::testing::ValuesIn(NoticeCases()), CaseName());

}  // namespace
