// Fuzz target: the book builder.  The input is book source text (game titles
// in brackets, moves with flags, results, "end").  It is built into book.bin
// or books.bin, read from a file or typed at the console, with a choice of
// depth limits and of sort chunk sizes (small chunks make many sort files
// and a real merge); the input's size picks among them.  Whatever the text,
// the file built must pass the reader's checks in full.
#include <cstdint>
#include <cstdio>

#include "book/book.h"
#include "common/input.h"
#include "support.h"

namespace {

void CloseBooks() {
  if (book_file) fclose(book_file);
  if (books_file) fclose(books_file);
  book_file = books_file = nullptr;
}

void Ignore(const BookEntry*, int, void*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartProgram();
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InScratchFolder here;
  CloseBooks();
  fuzz::EmptyFolder(fuzz::ScratchFolder(), false);
  if (!fuzz::WriteFile("games.txt", data, size)) fuzz::Fail("cannot write games.txt");
  const char* name = size % 2 ? "books.bin" : "book.bin";
  const int console = (size / 2) % 2;
  static constexpr int depths[3] = {256, 10, 1};
  const int maxply = depths[(size / 4) % 3];
  book_sort_chunk = (size / 12) % 2 ? 5 : 200000;
  book_merge_files = (size / 24) % 2 ? 3 : 99;

  FILE* source = fopen("games.txt", "r");
  if (!source) fuzz::Fail("cannot read games.txt");
  if (console) {
    // Typed at the console: the text is the command input.
    FILE* saved = input_stream;
    input_stream = source;
    BookUpCreate(name, input_stream, 1, maxply);
    input_stream = saved;
  } else {
    BookUpCreate(name, source, 0, maxply);
  }
  fclose(source);

  // The builder leaves its book open (book_file or books_file); it must read
  // back whole.
  FILE*& book = size % 2 ? books_file : book_file;
  if (book) {
    fuzz::Check(BookFileCheck(book, name) == 1, "the builder wrote a damaged index");
    static unsigned char index[BOOK_INDEX_SLOTS * 4];
    fseek(book, 0, SEEK_SET);
    fuzz::Check(fread(index, 1, sizeof index, book) == sizeof index, "index unreadable");
    static BookEntry entries[600];
    int clusters = 0;
    for (int i = 0; i < BOOK_INDEX_SLOTS && clusters < 32; i++) {
      if (static_cast<std::int32_t>(BookWordDecode(index + 4 * i)) < 1) continue;
      clusters++;
      fuzz::Check(BookReadCluster(book, name, i, entries, 600, Ignore, nullptr) > 0,
                  "the builder wrote a damaged cluster");
    }
  }
  CloseBooks();
  return 0;
}
