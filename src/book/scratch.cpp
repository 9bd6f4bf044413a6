// The temporary files of a book build.
//
// A build writes nothing beside the book but one folder of its own, named
// after the book ("book.bin.build-XXXXXX").  It holds the unsorted records
// ("games"), the sorted chunks ("sort.1", "sort.2", ...) and the new book
// ("book").  Only a complete new book is renamed over the old one, so a
// build that fails or is stopped leaves the old book as it was, and files of
// the same names outside the folder (another build's, or the user's own) are
// never touched.
//
// The folder and everything in it go when the build ends, however it ends:
// after success, after a failure, and on a signal that would end the program
// (SIGINT, SIGTERM, SIGHUP), whose handler removes them and then lets the
// signal end the program as it would have.  A signal the program ignores, or
// handles itself, is left as it is.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "book/book.h"

inline constexpr int FOLDER_SIZE = BOOK_PATH_SIZE - 32;  // a file name fits after it
inline constexpr int SIGNAL_COUNT = 3;
static constexpr int signals[SIGNAL_COUNT] = {SIGINT, SIGTERM, SIGHUP};
static_assert(SIGNAL_COUNT == sizeof signals / sizeof signals[0]);

// The folder of the build under way ("" when none), and how many sort files
// it may hold.  The signal handler reads them, so they are set before it can
// run and never point at memory that goes away.
static char folder[FOLDER_SIZE];
static volatile sig_atomic_t sort_files = 0;
static volatile sig_atomic_t armed = 0;
static struct sigaction previous[SIGNAL_COUNT];
static bool installed[SIGNAL_COUNT];

// Appends text to the path being built; async-signal-safe.
static void Append(char* path, int size, int& length, const char* text) {
  while (*text && length < size - 1) path[length++] = *text++;
  path[length] = 0;
}

// folder/file, or folder/sort.N when number > 0; async-signal-safe.
static void FolderPath(char* path, int size, const char* file, int number) {
  int length = 0;
  path[0] = 0;
  Append(path, size, length, folder);
  Append(path, size, length, "/");
  Append(path, size, length, file);
  if (number > 0) {
    char digits[12];
    int n = 0;
    for (int value = number; value > 0 && n < 11; value /= 10)
      digits[n++] = static_cast<char>('0' + value % 10);
    while (n > 0 && length < size - 1) path[length++] = digits[--n];
    path[length] = 0;
  }
}

// Removes every file the build may have made, then the folder;
// async-signal-safe.
static void RemoveFolder() {
  char path[BOOK_PATH_SIZE];
  FolderPath(path, sizeof path, "games", 0);
  unlink(path);
  FolderPath(path, sizeof path, "book", 0);
  unlink(path);
  for (int i = 1; i <= sort_files; i++) {
    FolderPath(path, sizeof path, "sort.", i);
    unlink(path);
  }
  rmdir(folder);
}

static void OnSignal(int number) {
  if (armed) {
    armed = 0;
    RemoveFolder();
  }
  // The signal's own action, once this handler has returned.
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
  raise(number);
}

int BookScratchBegin(const char* book_name) {
  if (snprintf(folder, sizeof folder, "%s.build-XXXXXX", book_name) >= static_cast<int>(sizeof folder) ||
      !mkdtemp(folder)) {
    folder[0] = 0;
    return 0;
  }
  sort_files = 0;
  armed = 1;
  for (int i = 0; i < SIGNAL_COUNT; i++) {
    installed[i] = false;
    struct sigaction current;
    if (sigaction(signals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO))
      continue;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int other : signals) sigaddset(&action.sa_mask, other);
    if (sigaction(signals[i], &action, &previous[i]) == 0) installed[i] = true;
  }
  return 1;
}

void BookScratchPath(char* path, int size, const char* file) { FolderPath(path, size, file, 0); }

void BookScratchSortPath(char* path, int size, int number) {
  if (number > sort_files) sort_files = number;
  FolderPath(path, size, "sort.", number);
}

int BookScratchInstall(const char* book_name) {
  char path[BOOK_PATH_SIZE];
  FolderPath(path, sizeof path, "book", 0);
  return rename(path, book_name) == 0 ? 1 : 0;
}

void BookScratchEnd() {
  if (!folder[0]) return;
  // The handler must not run while the folder is half removed and its
  // actions are put back.
  sigset_t block, saved;
  sigemptyset(&block);
  for (int number : signals) sigaddset(&block, number);
  sigprocmask(SIG_BLOCK, &block, &saved);
  armed = 0;
  RemoveFolder();
  folder[0] = 0;
  sort_files = 0;
  for (int i = 0; i < SIGNAL_COUNT; i++)
    if (installed[i]) sigaction(signals[i], &previous[i], nullptr);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}
