// Where the books are found.
//
// Each of the two books (book.bin and books.bin) is looked for on its own in
// three folders in turn, and the first that holds it wins:
//   1. the working folder, where "book create" and "books create" put them;
//   2. the folder named by the environment variable PELLIK_BOOKS;
//   3. the data folder of the installed program.
// The data folder is found from the running program itself (its folder, and
// from there the path the build recorded, "../share/pellik" for a program in
// "bin"), so a copy installed under any prefix finds its own books and a
// program in its build folder finds none.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "book/installed.h"

// Copies `text` after the `length` characters already in `path`; 0 when it
// does not fit.
static int Append(char* path, int size, int& length, const char* text) {
  const int more = static_cast<int>(std::strlen(text));
  if (length + more >= size) return 0;
  std::memcpy(path + length, text, static_cast<size_t>(more) + 1);
  length += more;
  return 1;
}

// The folder of the running program, from the link the system keeps for it;
// 0 when it cannot be read.
static int ProgramFolder(char* folder, int size) {
  const ssize_t got = readlink("/proc/self/exe", folder, static_cast<size_t>(size) - 1);
  if (got <= 0 || got >= size - 1) return 0;
  folder[got] = 0;
  char* slash = std::strrchr(folder, '/');
  if (!slash) return 0;
  *slash = 0;
  return 1;
}

const char* BookInstalledFolder() {
  static char folder[BOOK_PATH_SIZE];
  static bool known = false;
  if (known) return folder;
  known = true;
  // The recorded path climbs out of the program's folder ("../") and then
  // goes down into the data folder: climb by cutting the last name off.
  int length = 0;
  folder[0] = 0;
  if (ProgramFolder(folder, sizeof folder)) {
    length = static_cast<int>(std::strlen(folder));
    const char* rest = installed_data_from_program;
    while (!std::strncmp(rest, "../", 3)) {
      char* slash = std::strrchr(folder, '/');
      if (!slash) break;
      *slash = 0;
      length = static_cast<int>(slash - folder);
      rest += 3;
    }
    if (Append(folder, sizeof folder, length, "/") && Append(folder, sizeof folder, length, rest))
      return folder;
  }
  // Without the running program's path, the configured installation.
  length = 0;
  folder[0] = 0;
  Append(folder, sizeof folder, length, installed_data_folder);
  return folder;
}

// folder/name in `path`, and 1 when a readable file (not a folder) lies there.
static int BookIn(const char* folder, const char* name, char* path, int size) {
  if (!folder || !folder[0]) return 0;
  int length = 0;
  path[0] = 0;
  if (!Append(path, size, length, folder) || !Append(path, size, length, "/") ||
      !Append(path, size, length, name))
    return 0;
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

FILE* BookOpen(const char* name) {
  const char* folders[] = {".", std::getenv(BOOK_FOLDER_VARIABLE), BookInstalledFolder()};
  char path[BOOK_PATH_SIZE];
  for (const char* folder : folders) {
    if (!BookIn(folder, name, path, sizeof path)) continue;
    if (FILE* file = fopen(path, "rb")) return file;
  }
  return nullptr;
}
