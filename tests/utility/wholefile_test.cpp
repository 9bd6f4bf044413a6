// Files written whole or not at all: the target changes only when the whole
// new text is in, and a failure, a refusal or a signal leaves it as it was
// with nothing beside it.
#include "common/wholefile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/child.h"

namespace {

// Runs `body` in a child process and returns its wait status.
template <typename Body>
int InChild(Body body) {
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(WholeFile, TheTargetChangesOnlyWhenTheTextIsCommitted) {
  TempFolder folder;
  folder.Write("out.txt", "old\n");
  const std::string out = folder.File("out.txt");
  FILE* stream = WholeFileOpen(out.c_str());
  ASSERT_NE(stream, nullptr) << whole_file_reason;
  fputs("new\n", stream);
  fflush(stream);
  EXPECT_EQ(folder.Read("out.txt"), "old\n");
  EXPECT_EQ(WholeFileCommit(stream), 1);
  EXPECT_EQ(folder.Read("out.txt"), "new\n");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
  // Given up, the text goes and the file stays.
  stream = WholeFileOpen(out.c_str());
  ASSERT_NE(stream, nullptr);
  fputs("lost\n", stream);
  WholeFileAbandon(stream);
  EXPECT_EQ(folder.Read("out.txt"), "new\n");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
  // A new file is made with the usual permissions.
  stream = WholeFileOpen(folder.File("fresh.txt").c_str());
  ASSERT_NE(stream, nullptr);
  fputs("fresh\n", stream);
  EXPECT_EQ(WholeFileCommit(stream), 1);
  EXPECT_EQ(folder.Read("fresh.txt"), "fresh\n");
  struct stat status;
  ASSERT_EQ(stat(folder.File("fresh.txt").c_str(), &status), 0);
  mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(WholeFile, TargetsThatMayNotBeReplacedAreRefusedWithTheReason) {
  TempFolder folder;
  folder.Write("kept.txt", "kept\n");
  chmod(folder.File("kept.txt").c_str(), 0444);
  mkdir(folder.File("adir").c_str(), 0755);
  symlink("nothing-here", folder.File("dangling").c_str());
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"kept.txt", " is read-only; it is not replaced."},
      {"adir", " is a folder; it is not replaced."},
      {"dangling", " is a link to a file that does not exist; it is not replaced."},
  };
  for (const Case& c : cases) {
    const std::string path = folder.File(c.name);
    EXPECT_EQ(WholeFileOpen(path.c_str()), nullptr) << c.name;
    EXPECT_EQ(std::string(whole_file_reason), path + c.reason);
    EXPECT_EQ(WholeFileWritable(path.c_str()), 0) << c.name;
    EXPECT_EQ(WholeFileAppend(path.c_str(), "x", 1), 0) << c.name;
  }
  EXPECT_EQ(folder.Read("kept.txt"), "kept\n");
  // A folder that does not exist gives no stream and no reason of its own.
  EXPECT_EQ(WholeFileOpen(folder.File("no/such/file").c_str()), nullptr);
  EXPECT_STREQ(whole_file_reason, "");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"adir", "dangling", "kept.txt"}));
}

TEST(WholeFile, ALinkStaysALinkAndTheFileItNamesIsReplacedWithItsPermissions) {
  TempFolder folder;
  folder.Write("real.txt", "old\n");
  chmod(folder.File("real.txt").c_str(), 0640);
  symlink("real.txt", folder.File("link.txt").c_str());
  FILE* stream = WholeFileOpen(folder.File("link.txt").c_str());
  ASSERT_NE(stream, nullptr) << whole_file_reason;
  fputs("new\n", stream);
  ASSERT_EQ(WholeFileCommit(stream), 1);
  struct stat status;
  ASSERT_EQ(lstat(folder.File("link.txt").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(folder.Read("real.txt"), "new\n");
  ASSERT_EQ(stat(folder.File("real.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// The game's own files are protected by whatever path a command names them.
FILE* protected_file = nullptr;

TEST(WholeFile, AProtectedFileIsRefusedByEveryPathToIt) {
  TempFolder folder;
  folder.Write("game.001", "        e4 ");
  protected_file = fopen(folder.File("game.001").c_str(), "r+");
  ASSERT_NE(protected_file, nullptr);
  WholeFileProtect(&protected_file);
  link(folder.File("game.001").c_str(), folder.File("hard").c_str());
  symlink("game.001", folder.File("soft").c_str());
  const std::string paths[] = {folder.File("game.001"), folder.path() + "/./game.001", folder.File("hard"),
                               folder.File("soft")};
  for (const std::string& path : paths) {
    EXPECT_EQ(WholeFileOpen(path.c_str()), nullptr) << path;
    EXPECT_EQ(std::string(whole_file_reason), path + " is this game's log or game file; it is not written.");
    EXPECT_EQ(WholeFileAppend(path.c_str(), "x", 1), 0) << path;
  }
  EXPECT_EQ(folder.Read("game.001"), "        e4 ");
  fclose(protected_file);
  protected_file = nullptr;
  // Once closed, the file is an ordinary one.
  FILE* stream = WholeFileOpen(folder.File("game.001").c_str());
  ASSERT_NE(stream, nullptr);
  WholeFileAbandon(stream);
}

TEST(WholeFile, ADeviceIsWrittenDirectlyAndAFullOneIsAFailure) {
  FILE* stream = WholeFileOpen("/dev/full");
  ASSERT_NE(stream, nullptr);
  fputs("text\n", stream);
  EXPECT_EQ(WholeFileCommit(stream), 0);
  stream = WholeFileOpen("/dev/null");
  ASSERT_NE(stream, nullptr);
  fputs("text\n", stream);
  EXPECT_EQ(WholeFileCommit(stream), 1);
}

TEST(WholeFileAppend, AddsAtTheEndOrCutsTheFileBackToItsOldLength) {
  TempFolder folder;
  const std::string path = folder.File("games.pgn");
  EXPECT_EQ(WholeFileAppend(path.c_str(), "one\n", 4), 1);
  EXPECT_EQ(WholeFileAppend(path.c_str(), "two\n", 4), 1);
  EXPECT_EQ(folder.Read("games.pgn"), "one\ntwo\n");
  // A file that may grow only a little: the text that does not fit is
  // taken back whole.
  int status = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {12, 12};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string text(100, 'x');
    _exit(WholeFileAppend(path.c_str(), text.data(), text.size()) == -1 ? 7 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(folder.Read("games.pgn"), "one\ntwo\n");
  // A file made for a text that does not fit is removed again.
  status = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(WholeFileAppend(folder.File("new.pgn").c_str(), "abc", 3) == -1 ? 7 : 1);
  });
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_FALSE(folder.Has("new.pgn"));
}

// A signal that ends the program while a text is being written: the target
// is as it was, nothing is left beside it, and the signal still ends the
// program, through a handler that was there before when there was one.
TEST(WholeFile, ASignalLeavesTheTargetAndHandsTheSignalOn) {
  for (int chained = 0; chained < 2; chained++) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
      TempFolder folder;
      folder.Write("out.txt", "old\n");
      const std::string out = folder.File("out.txt");
      int status = InChild([&] {
        if (chained) signal(number, [](int) { _exit(42); });
        FILE* stream = WholeFileOpen(out.c_str());
        if (!stream) _exit(1);
        fputs("half a text", stream);
        fflush(stream);
        raise(number);
        _exit(2);
      });
      if (chained) {
        ASSERT_TRUE(WIFEXITED(status)) << number;
        EXPECT_EQ(WEXITSTATUS(status), 42) << number;
      } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << number;
        EXPECT_EQ(WTERMSIG(status), number);
      }
      EXPECT_EQ(folder.Read("out.txt"), "old\n");
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"}) << number;
    }
  }
  // Once the text is written, the handler before ours is back in place.
  struct sigaction before, after;
  sigaction(SIGTERM, nullptr, &before);
  TempFolder folder;
  FILE* stream = WholeFileOpen(folder.File("x").c_str());
  ASSERT_NE(stream, nullptr);
  WholeFileCommit(stream);
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(before.sa_handler, after.sa_handler);
}

TEST(WholeFolder, TheFolderOfAProcessThatIsGoneIsRemovedAndSaidSo) {
  TempFolder folder;
  // A process number that is surely free: a child that has ended.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = "book.bin.build-" + std::to_string(gone) + "-abcdef";
  mkdir(folder.File(stale).c_str(), 0700);
  folder.Write(stale + "/sort.1", "records");
  // One of a living process (this one's parent) stays.
  const std::string alive = "book.bin.build-" + std::to_string(getppid()) + "-ghijkl";
  mkdir(folder.File(alive).c_str(), 0700);
  testing::internal::CaptureStdout();
  char made[WHOLE_PATH_SIZE];
  ASSERT_EQ(WholeFolderBegin(folder.File("book.bin").c_str(), made, sizeof made), 1);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said, "removed " + folder.File(stale) + ", left behind by a run that was stopped.\n");
  EXPECT_FALSE(folder.Has(stale));
  EXPECT_TRUE(folder.Has(alive));
  const std::string mine = std::string(made).substr(folder.path().size() + 1);
  EXPECT_EQ(mine.rfind("book.bin.build-" + std::to_string(getpid()) + "-", 0), 0u) << mine;
  folder.Write(mine + "/games", "records");
  WholeFolderEnd(made);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{alive});
}

}  // namespace
