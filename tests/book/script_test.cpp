// books/build-books.sh stopped by a signal while the program builds: the
// script's scratch folder goes with everything in it, and the books already
// in the output folder stay as they were.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "book_support.h"
#include "common/cases.h"
#include "common/child.h"

namespace {

using booktest::Entries;

struct ScriptCase {
  const char* name;
  int number;
  bool whole_group;  // as a terminal's Ctrl-C does; else to the script alone
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << "signal " << c.number << (c.whole_group ? " to the script's process group" : " to the script alone");
}

// The path of the program's build folder inside the script's scratch
// folder, once the large book is being built; "" until then.
std::string BuildUnderWay(const std::string& output) {
  for (const std::string& scratch : Entries(output)) {
    if (scratch.rfind(".build-books.", 0) != 0) continue;
    for (const std::string& name : Entries(output + "/" + scratch))
      if (name.rfind("book.bin.build-", 0) == 0) return output + "/" + scratch + "/" + name;
  }
  return "";
}

class BuildBooksScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(BuildBooksScript, ASignalLeavesNoScratchFolderAndTheOldBooks) {
  const ScriptCase& c = GetParam();
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string game =
      "[g]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Na5 10. "
      "Bc2 c5\n";
  std::string games;
  for (int i = 0; i < 50000; i++) games += game;
  folder.Write("games.pgn", games);
  mkdir(folder.File("out").c_str(), 0700);
  folder.Write("out/book.bin", "the old large book");
  folder.Write("out/books.bin", "the old small book");
  const std::string script = std::string(PELLIK_SOURCE_DIR) + "/books/build-books.sh";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A process group of its own, with the signals a terminal leaves them.
    setpgid(0, 0);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    execl("/bin/sh", "sh", script.c_str(), PELLIK_BINARY, "out", "games.pgn", static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);
  const double deadline = Seconds() + 60;
  while (BuildUnderWay(folder.File("out")).empty() && Seconds() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(BuildUnderWay(folder.File("out")).empty());
  if (c.whole_group)
    kill(-pid, c.number);
  else
    kill(pid, c.number);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + c.number);
  // The program has ended too: nothing of the group is left.
  for (int i = 0; i < 1000 && kill(-pid, 0) == 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(kill(-pid, 0), 0);
  EXPECT_EQ(Entries(folder.File("out")), (std::vector<std::string>{"book.bin", "books.bin"}));
  EXPECT_EQ(folder.Read("out/book.bin"), "the old large book");
  EXPECT_EQ(folder.Read("out/books.bin"), "the old small book");
}

const ScriptCase script_cases[] = {
    {"sigterm_to_the_script", SIGTERM, false},
    {"sigint_to_the_group", SIGINT, true},
    {"sighup_to_the_group", SIGHUP, true},
};
INSTANTIATE_TEST_SUITE_P(Book, BuildBooksScript, ::testing::ValuesIn(script_cases), CaseName());

}  // namespace
