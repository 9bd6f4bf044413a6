// The temporary files of a book build.
//
// A build writes nothing beside the book but one folder of its own, named
// after the book and the process ("book.bin.build-PID-XXXXXX").  It holds the
// unsorted records ("games"), the sorted chunks ("sort.1", "sort.2", ...)
// and the new book ("book").  Only a complete new book is renamed over the
// old one, so a build that fails or is stopped leaves the old book as it
// was, and files of the same names outside the folder (another build's, or
// the user's own) are never touched.
//
// The folder and everything in it go when the build ends, however it ends:
// after success, after a failure, and on a signal that would end the program
// (SIGINT, SIGTERM, SIGHUP); the folder of a build whose process was killed
// outright is removed by the next build (common/wholefile.cpp does all of
// this for every file the program writes).
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "common/wholefile.h"

inline constexpr int FOLDER_SIZE = BOOK_PATH_SIZE - 32;  // a file name fits after it

// The folder of the build under way ("" when none).
static char folder[FOLDER_SIZE];

int BookScratchBegin(const char* book_name) {
  if (!WholeFolderBegin(book_name, folder, sizeof folder)) {
    folder[0] = 0;
    return 0;
  }
  return 1;
}

void BookScratchPath(char* path, int size, const char* file) {
  std::snprintf(path, static_cast<size_t>(size), "%s/%s", folder, file);
}

void BookScratchSortPath(char* path, int size, int number) {
  std::snprintf(path, static_cast<size_t>(size), "%s/sort.%d", folder, number);
}

int BookScratchInstall(const char* book_name) {
  char path[BOOK_PATH_SIZE];
  BookScratchPath(path, sizeof path, "book");
  return WholeFolderInstall(path, book_name);
}

void BookScratchEnd() {
  if (!folder[0]) return;
  WholeFolderEnd(folder);
  folder[0] = 0;
}
