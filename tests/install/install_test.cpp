// The installation: "cmake --install" of the build into a scratch prefix
// puts the program, both books and the manual page in place, and the
// installed program, started in a folder of its own, plays its first move
// from its books; each book is looked for in the working folder, then in the
// folder that PELLIK_BOOKS names, then in the installed data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/child.h"

namespace {

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Runs a shell command; its output (errors included) and exit status.
int Shell(const std::string& command, std::string* output) {
  output->clear();
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The installed program in `folder`, with PELLIK_BOOKS set to `books` (or
// unset when empty), on the commands of `input`; what it printed.
std::string Play(const std::string& program, const TempFolder& folder, const std::string& books,
                 const std::string& input) {
  folder.Write("commands", input);
  std::string output;
  const std::string environment = books.empty() ? "env -u PELLIK_BOOKS" : "env PELLIK_BOOKS=" + Quoted(books);
  Shell("cd " + Quoted(folder.path()) + " && " + environment + " " + Quoted(program) + " <commands", &output);
  return output;
}

// The program's first move as White when it may play from its books.
const char* const first_move = "ansi off\nponder off\nsd 2\ngo\nquit\n";

// Whether the output shows a book move: the list of the book's moves and
// the line of the move taken from it, with no search.
bool PlayedFromTheBook(const std::string& output) {
  return output.find("              book moves(") != std::string::npos &&
         output.find("               book   0.0s ") != std::string::npos;
}

// A small book whose only first move is `move` ("always play"), built by the
// installed program in `folder` as books.bin.
void BuildSmallBook(const std::string& program, const TempFolder& folder, const std::string& move) {
  folder.Write("lines.txt", "[one line]\n1. " + move + "!! e5\nend\n");
  const std::string output = Play(program, folder, "", "books create lines.txt\nquit\n");
  ASSERT_TRUE(IsFile(folder.File("books.bin"))) << output;
}

TEST(Install, TheInstalledProgramPlaysFromItsBooksInAnyFolder) {
  TempFolder prefix;
  ASSERT_FALSE(prefix.path().empty());
  std::string log;
  ASSERT_EQ(Shell(Quoted(PELLIK_CMAKE) + " --install " + Quoted(PELLIK_BUILD_DIR) + " --prefix " +
                      Quoted(prefix.path()),
                  &log),
            0)
      << log;

  // Step 1: what goes where.
  const std::string program = prefix.File("bin/pellik");
  const std::string data = prefix.File("share/pellik");
  ASSERT_TRUE(IsFile(program)) << log;
  EXPECT_TRUE(IsFile(data + "/books.bin")) << log;
  const bool large_book = IsFile(data + "/book.bin");
  if (!large_book) std::printf("no book.bin installed (built only with pgn-extract's eco.pgn)\n");
  EXPECT_TRUE(IsFile(prefix.File("share/man/man6/pellik.6.gz")) ||
              IsFile(prefix.File("share/man/man6/pellik.6")))
      << log;
  std::string version;
  EXPECT_EQ(Shell(Quoted(program) + " --version", &version), 0);
  EXPECT_EQ(version.rfind("Pellik ", 0), 0u) << version;
  // The usage names the installed data folder as the last place of the books.
  std::string usage;
  EXPECT_EQ(Shell(Quoted(program) + " --help", &usage), 0);
  EXPECT_NE(usage.find("then in\n                         " + data + "\n"), std::string::npos) << usage;

  // Step 2: from a folder of its own, with no book in it, the installed
  // books play the first move.
  TempFolder game;
  std::string output = Play(program, game, "", first_move);
  EXPECT_EQ(output.find("unable to open book file [books.bin]"), std::string::npos) << output;
  if (large_book) {
    EXPECT_EQ(output.find("unable to open book file [book.bin]"), std::string::npos) << output;
  }
  EXPECT_TRUE(PlayedFromTheBook(output)) << output;
  EXPECT_TRUE(game.Has("log.001"));

  // Step 3: a small book in the folder PELLIK_BOOKS names comes before the
  // installed one, and one in the working folder before both.
  TempFolder named;
  BuildSmallBook(program, named, "h3");
  TempFolder own;
  BuildSmallBook(program, own, "a3");
  output = Play(program, TempFolder(), named.path(), first_move);
  EXPECT_TRUE(PlayedFromTheBook(output)) << output;
  EXPECT_NE(output.find("White(1): h3 \n"), std::string::npos) << output;
  output = Play(program, own, named.path(), first_move);
  EXPECT_NE(output.find("White(1): a3 \n"), std::string::npos) << output;
  // "book on" looks where start-up looks.
  output = Play(program, TempFolder(), named.path(), std::string("book off\nbook on\n") + first_move);
  EXPECT_NE(output.find("book file enabled."), std::string::npos) << output;
  EXPECT_NE(output.find("White(1): h3 \n"), std::string::npos) << output;

  // Step 4: a folder without books, or one that does not exist, leaves the
  // installed books.
  for (const std::string& books : {game.path(), prefix.File("no-such-folder")}) {
    TempFolder elsewhere;
    output = Play(program, elsewhere, books, first_move);
    EXPECT_TRUE(PlayedFromTheBook(output)) << books << "\n" << output;
    EXPECT_EQ(output.find("White(1): h3 \n"), std::string::npos) << output;
  }
}

}  // namespace
