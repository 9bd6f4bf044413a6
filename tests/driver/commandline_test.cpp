// The command line: "--help" and "--version" (and their short forms) answer
// and end the program before it opens anything, an unknown option is refused
// with one line and status 2, and every other argument is still a command.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/child.h"
#include "driver/start.h"

namespace {

// The names in a folder.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

Outcome RunWith(const TempFolder& folder, const std::vector<std::string>& arguments,
                ErrorOutput errors = ErrorOutput::merged) {
  ProgramRun run;
  run.arguments = arguments;
  run.input = "quit\n";
  run.errors = errors;
  run.seconds = 30;
  return RunProgram(folder.path(), run);
}

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "'" + word + "' ";
  return text;
}

TEST(CommandLine, HelpPrintsTheUsageAndOpensNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"-h"}, {"sd=3", "--help"}, {"c", "-h", "--bogus"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(Join(arguments));
    TempFolder folder;
    const Outcome outcome = RunWith(folder, arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output.rfind("usage: pellik [c] [command]...\n", 0), 0u) << outcome.output;
    // The modes, the first commands, the files and the book folders.
    for (const char* part : {"\n  pellik xboard ", "\n  pellik uci ", "\nfirst commands:\n", "\n  quit ",
                             "log.NNN, game.NNN", "book.bin, books.bin", "$PELLIK_BOOKS", "\nenvironment:\n",
                             "\n  PELLIK_BOOKS ", "\n  -v, --version "})
      EXPECT_NE(outcome.output.find(part), std::string::npos) << part;
    // No banner, no game: the program ended before start-up.
    EXPECT_EQ(outcome.output.find("Pellik v"), std::string::npos);
    EXPECT_EQ(outcome.output.find("unable to open book file"), std::string::npos);
    EXPECT_TRUE(FilesIn(folder.path()).empty());
  }
}

TEST(CommandLine, VersionPrintsTheVersionOnly) {
  for (const char* option : {"--version", "-v"}) {
    SCOPED_TRACE(option);
    TempFolder folder;
    const Outcome outcome = RunWith(folder, {option});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, std::string("Pellik ") + version + "\n");
    EXPECT_TRUE(FilesIn(folder.path()).empty());
  }
}

TEST(CommandLine, AnUnknownOptionIsOneLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {{"--bogus"},    {"-x"},         {"--help=yes"},
                                                       {"--versions"}, {"sd=3", "-q"}, {"c", "--"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(Join(arguments));
    TempFolder folder;
    const Outcome merged = RunWith(folder, arguments);
    EXPECT_EQ(merged.status, 2);
    const std::string& option = arguments.back();
    EXPECT_EQ(merged.output, "pellik: unknown option " + option + " (pellik --help lists the options)\n");
    // The line is on the error stream: nothing on the standard output.
    const Outcome quiet = RunWith(folder, arguments, ErrorOutput::discarded);
    EXPECT_EQ(quiet.status, 2);
    EXPECT_EQ(quiet.output, "");
    EXPECT_TRUE(FilesIn(folder.path()).empty());
  }
}

TEST(CommandLine, EveryOtherArgumentIsStillACommand) {
  TempFolder folder;
  const Outcome outcome = RunWith(folder, {"sd=3", "-", "st=2"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.output.find("search depth set to 3."), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("search time set to 2."), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("\nPellik v"), std::string::npos) << outcome.output;
  EXPECT_TRUE(folder.Has("log.001"));
  EXPECT_TRUE(folder.Has("game.001"));
}

}  // namespace
