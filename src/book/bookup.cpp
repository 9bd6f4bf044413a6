// The "book" and "books" commands: building a book and the book settings.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "common/arguments.h"
#include "common/input.h"
#include "common/output.h"

inline constexpr int NAME_SIZE = 512;

// The next argument on the command's line, or an empty text when the line
// holds no more (the next line is the next command, never an argument).
static void Argument(char* value, int size) { ReadLineArgument(value, size); }

void BookUp(const char* output_filename) {
  char command[TOKEN_SIZE];
  Argument(command, sizeof command);
  if (!strcmp(command, "create")) {
    // "create [file [maxply]]": the arguments count only on the same line.
    FILE* source = input_stream;
    int console = 1;
    int maxply = 256;
    if (InputBlankTest()) {
      char name[NAME_SIZE];
      Argument(name, sizeof name);
      source = OpenTextFile(name);
      if (!source) {
        if (errno != EISDIR && errno != ENODEV) printf("file %s does not exist.\n", name);
        return;
      }
      console = 0;
      if (InputBlankTest()) {
        char value[TOKEN_SIZE];
        Argument(value, sizeof value);
        if (!WholeNumber(value, &maxply) || maxply < 1) {
          puts("usage:  book create [file [maxply]]");
          fclose(source);
          return;
        }
      }
    }
    BookUpCreate(output_filename, source, console, maxply);
    if (!console) fclose(source);
  } else if (!strcmp(command, "off")) {
    if (book_file) fclose(book_file);
    if (books_file) fclose(books_file);
    book_file = nullptr;
    books_file = nullptr;
    Print(0, "book file disabled.\n");
  } else if (!strcmp(command, "on")) {
    // The books are looked for where start-up looks for them.
    if (!book_file) book_file = BookOpen("book.bin");
    if (books_file) fclose(books_file);
    books_file = BookOpen("books.bin");
    Print(0, "book file enabled.\n");
    // A damaged book is reported now rather than at the first book move.
    BookFileCheck(book_file, "book.bin");
    BookFileCheck(books_file, "books.bin");
  } else if (!strcmp(command, "played")) {
    char value[TOKEN_SIZE];
    Argument(value, sizeof value);
    char* end = nullptr;
    double typed = strtod(value, &end);
    if (end == value || *end || !(typed >= 0 && typed <= 100)) {
      puts("usage:  book played percent");
      return;
    }
    float percent = static_cast<float>(typed);
    book_min_percent_played = percent / 100.0f;
    printf("moves must be played at least %6.2f to be used.\n", static_cast<double>(percent));
  } else if (!strcmp(command, "random")) {
    char value[TOKEN_SIZE];
    Argument(value, sizeof value);
    static const char* const modes[5] = {
        "play best book line after search.\n", "play best book lines.\n", "play most popular book lines.\n",
        "play most popular book lines, but vary more.\n", "play random book lines.\n"};
    int mode = -1;
    if (WholeNumber(value, &mode) && mode >= 0 && mode <= 4) {
      book_random = mode;
      Print(0, "%s", modes[mode]);
    } else {
      // An unknown mode leaves the setting as it was.
      Print(0, "valid options are 0-4.\n");
    }
  } else if (!strcmp(command, "mask")) {
    char which[TOKEN_SIZE], flags[TOKEN_SIZE];
    Argument(which, sizeof which);
    if (!strcmp(which, "accept")) {
      Argument(flags, sizeof flags);
      book_accept_mask = BookMask(flags);
      book_reject_mask &= ~book_accept_mask;
    } else if (!strcmp(which, "reject")) {
      Argument(flags, sizeof flags);
      book_reject_mask = BookMask(flags);
      book_accept_mask &= ~book_reject_mask;
    } else {
      puts("usage:  book mask accept|reject <chars>");
    }
  } else if (!strcmp(command, "lower")) {
    char value[TOKEN_SIZE];
    Argument(value, sizeof value);
    if (!WholeNumber(value, &book_lower_bound)) puts("usage:  book lower n");
  } else {
    puts("usage:  book edit/create/off [filename]");
  }
}
