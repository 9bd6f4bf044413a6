// Fuzz target: the book reader.  The input is a book file; it is opened as
// both books and asked for a move in a few opening positions, and every
// cluster its index names is read.  A damaged file must be reported and
// dropped, never read past; a move the book offers must be a legal move of
// the position.  The selection mode ("book random") is the input's size
// modulo 5, so every mode, the short search among book moves included, is
// tried.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "common/game.h"
#include "driver/start.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"
#include "support.h"

namespace {

void CloseBooks() {
  if (book_file) fclose(book_file);
  if (books_file) fclose(books_file);
  book_file = books_file = nullptr;
}

// The opening lines whose final positions are asked.
const char* const lines[] = {"", "e4", "e4 e5", "d4 d5 c4", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3"};

// Plays a line on the game position and prepares the root list as Iterate
// does before it asks the book; returns the side to move.
int Root(const char* line) {
  InitializeChessBoard(&position[0]);
  wtm = 1;
  move_number = 1;
  char moves[128];
  std::snprintf(moves, sizeof moves, "%s", line);
  for (char* word = std::strtok(moves, " "); word; word = std::strtok(nullptr, " ")) {
    Move move = InputMove(word, 0, wtm, 1);
    if (!move) fuzz::Fail("a seed line holds an illegal move");
    MakeMoveRoot(move, wtm);
    wtm = !wtm;
    if (wtm) move_number++;
  }
  position[1] = position[0];
  repetition_head = 0;
  repetition_list[0] = position[1].hash_key;
  pv[0].path_length = pv[0].path_depth = 0;
  last_move_in_book = move_number;
  PrepareEvaluation(wtm);
  first[0] = last[0] = move_list;
  RootMoveList(wtm);
  return wtm;
}

void Ignore(const BookEntry*, int, void*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartProgram();
  fuzz::ScratchFolder();
  AllocateHashTables();
  search_depth = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InScratchFolder here;
  CloseBooks();
  if (!fuzz::WriteFile("book.bin", data, size)) fuzz::Fail("cannot write book.bin");
  book_random = static_cast<int>(size % 5);

  // Every cluster the index names, read through the checked reader.
  book_file = fopen("book.bin", "rb");
  if (BookFileCheck(book_file, "book.bin")) {
    static BookEntry entries[600];
    int clusters = 0;
    for (int i = 0; i < BOOK_INDEX_SLOTS && 4 * static_cast<std::size_t>(i) + 4 <= size && clusters < 64;
         i++) {
      std::int32_t offset = static_cast<std::int32_t>(BookWordDecode(data + 4 * i));
      if (offset < 1) continue;
      clusters++;
      if (BookReadCluster(book_file, "book.bin", i, entries, 1 + i % 600, Ignore, nullptr) < 0) break;
    }
  }
  CloseBooks();

  // Moves from the file as the large and as the small book.
  book_file = fopen("book.bin", "rb");
  books_file = fopen("book.bin", "rb");
  for (const char* line : lines) {
    int side = Root(line);
    pv[1].path_length = 0;
    if (Book(side, 1) && pv[1].path_length >= 1) {
      Move move = pv[1].path[1];
      bool listed = false;
      for (Move* m = first[1]; m < last[1]; m++) listed = listed || *m == move;
      fuzz::Check(listed, "the book chose a move that is not a root move");
    }
    fuzz::Check(PositionConsistent(position[0], 1), "asking the book changed the game position");
  }
  CloseBooks();
  return 0;
}
