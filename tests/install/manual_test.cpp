// The manual page (docs/pellik.6) and the usage text agree with the
// program's own help: every command of the "help" list has an entry in the
// manual's COMMANDS, every entry there is a command with a help text, the
// manual names the program's version, files and environment, and the
// commands the usage text offers first are commands of the help list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/child.h"
#include "driver/start.h"

namespace {

const char* const manual_path = PELLIK_SOURCE_DIR "/docs/pellik.6";

std::string ReadFile(const std::string& name) {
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

// What the program prints for `input`, in a folder of its own.
std::string Program(const std::string& input, const std::vector<std::string>& arguments = {}) {
  TempFolder folder;
  ProgramRun run;
  run.arguments = arguments;
  run.input = input;
  run.seconds = 60;
  return RunProgram(folder.path(), run).output;
}

// The answers to the lines of the input, one for each prompt.
std::vector<std::string> Answers(const std::string& output) {
  std::vector<std::string> answers;
  const std::string prompt = "White(1): ";
  std::size_t at = output.find(prompt);
  while (at != std::string::npos) {
    const std::size_t start = at + prompt.size();
    at = output.find(prompt, start);
    answers.push_back(output.substr(start, at == std::string::npos ? std::string::npos : at - start));
  }
  return answers;
}

// The commands of the "help" list: the first word of every line that does
// not continue the line before ("hash....", "input <filename> ...").
std::vector<std::string> HelpListCommands() {
  const std::vector<std::string> answers = Answers(Program("help\nquit\n"));
  std::vector<std::string> words;
  if (answers.empty()) return words;
  for (std::string line : Lines(answers[0])) {
    const std::string pause = "more...";
    if (line.rfind(pause, 0) == 0) line.erase(0, pause.size());
    if (line.empty() || line[0] == ' ') continue;
    // The word runs to the first blank or dot after its first character:
    // "?" and "." are commands too.
    words.push_back(line.substr(0, line.find_first_of(". ", 1)));
  }
  return words;
}

// The lines of a section of the manual, from ".SH NAME" to the next ".SH".
std::vector<std::string> Section(const std::string& name) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : Lines(ReadFile(manual_path))) {
    if (line.rfind(".SH", 0) == 0) {
      inside = line == ".SH " + name;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

// The names of an entry of COMMANDS: the words set in bold on its first
// line, the line after ".TP" ("\fBread\fR [\fIfile\fR], \fBreada\fR ...").
std::vector<std::string> EntryNames(const std::string& tag) {
  std::vector<std::string> names;
  for (std::size_t at = tag.find("\\fB"); at != std::string::npos; at = tag.find("\\fB", at)) {
    at += 3;
    const std::size_t end = tag.find("\\f", at);
    std::istringstream words(tag.substr(at, end == std::string::npos ? std::string::npos : end - at));
    for (std::string word; words >> word;) names.push_back(word);
  }
  return names;
}

std::vector<std::vector<std::string>> ManualEntries() {
  std::vector<std::vector<std::string>> entries;
  const std::vector<std::string> lines = Section("COMMANDS");
  for (std::size_t i = 0; i + 1 < lines.size(); i++)
    if (lines[i] == ".TP") entries.push_back(EntryNames(lines[i + 1]));
  return entries;
}

TEST(ManualPage, HasAnEntryForEveryCommandOfTheHelpList) {
  const std::vector<std::string> commands = HelpListCommands();
  // The list is read as it is printed: it holds the commands users know.
  for (const char* known : {"help", "analyze", "d", "setboard", "quit", "xboard", "uci", "epdhelp", "?", "."})
    ASSERT_NE(std::find(commands.begin(), commands.end(), known), commands.end()) << known;
  std::set<std::string> documented;
  for (const auto& names : ManualEntries()) documented.insert(names.begin(), names.end());
  for (const std::string& command : commands)
    EXPECT_TRUE(documented.count(command)) << "the manual page has no entry for \"" << command << "\"";
}

TEST(ManualPage, EveryEntryIsACommandWithAHelpText) {
  const std::vector<std::vector<std::string>> entries = ManualEntries();
  ASSERT_FALSE(entries.empty());
  std::string input;
  for (const auto& names : entries) {
    ASSERT_FALSE(names.empty()) << "an entry without a command in bold";
    input += "help " + names[0] + "\n";
  }
  const std::vector<std::string> answers = Answers(Program(input + "quit\n"));
  ASSERT_GE(answers.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); i++) {
    EXPECT_EQ(answers[i].find("no help available"), std::string::npos) << "help " << entries[i][0];
    EXPECT_GT(answers[i].size(), 20u) << "help " << entries[i][0] << ": " << answers[i];
  }
}

TEST(ManualPage, NamesTheVersionTheBooksAndTheEnvironment) {
  const std::string manual = ReadFile(manual_path);
  ASSERT_FALSE(manual.empty()) << manual_path;
  EXPECT_NE(manual.find("\n.TH PELLIK 6 "), std::string::npos);
  EXPECT_NE(manual.find(std::string("\"Pellik ") + version + "\""), std::string::npos)
      << "the manual's title line names another version than " << version;
  std::string files, environment;
  for (const std::string& line : Section("FILES")) files += line + "\n";
  for (const std::string& line : Section("ENVIRONMENT")) environment += line + "\n";
  for (const char* name : {"book.bin", "books.bin", "log.", "game.", "PELLIK_BOOKS", "/share/pellik"})
    EXPECT_NE(files.find(name), std::string::npos) << name;
  EXPECT_NE(environment.find(".B PELLIK_BOOKS\n"), std::string::npos);
  // The program's own help of the books names the same variable.
  EXPECT_NE(Program("help book\nquit\n").find("environment variable PELLIK_BOOKS"), std::string::npos);
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "MODES", "COMMANDS"})
    EXPECT_FALSE(Section(section).empty()) << section;
}

TEST(ManualPage, IsFormattedWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff not installed";
  const std::string command = std::string("groff -man -Tutf8 -ww -z '") + manual_path + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string warnings;
  char buffer[512];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) warnings.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(warnings, "");
}

TEST(Usage, OffersCommandsOfTheHelpList) {
  const std::vector<std::string> commands = HelpListCommands();
  ASSERT_FALSE(commands.empty());
  const std::string usage = Program("", {"--help"});
  // The first commands: "  help [command]  ...", "  sd n, st n  ...".
  std::vector<std::string> offered;
  bool inside = false;
  for (const std::string& line : Lines(usage)) {
    if (line == "first commands:") {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.empty()) break;
    const std::string entry = line.substr(2, line.find("  ", 2) - 2);
    std::istringstream parts(entry);
    for (std::string part; std::getline(parts, part, ',');) {
      std::istringstream words(part);
      std::string word;
      if (words >> word) offered.push_back(word);
    }
  }
  ASSERT_GE(offered.size(), 5u) << usage;
  for (const std::string& word : offered)
    EXPECT_NE(std::find(commands.begin(), commands.end(), word), commands.end())
        << "the usage offers \"" << word << "\", which the help list does not name";
}

}  // namespace
