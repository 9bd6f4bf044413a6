// Building a book from game text: parsing the games, then an external sort.
//
// The text is a sequence of games.  A game begins with a title in brackets
// (PGN tag pairs are titles too; consecutive titles with no moves between
// them head the same game), followed by its moves in any notation InputMove
// accepts, each optionally carrying flags ("e4!!", "e4/!!", "Nf3?").  Move
// numbers, results, "$" annotations and "*" are skipped; a move number glued
// to its move ("1.e4") is dropped from it.  "end" or the end of
// the text ends the input.
//
// Every position reached by a book move becomes one unsorted record in a
// scratch file.  The records are then sorted in chunks into temporary files
// sort.1, sort.2, ... and merged into a new book with duplicates combined
// (merge.cpp).  All of these live in the build's own folder (scratch.cpp);
// the new book replaces the old one only once it is complete, so a build that
// fails, finds no position, or is stopped leaves the old book as it was.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "common/wholefile.h"
#include "moves/moves.h"
#include "search/search.h"

inline constexpr int RECORD_BUFFER = 100;  // records appended at a time
inline constexpr int BOOK_TOKEN = 256;     // longer tokens keep their start and their last character
inline constexpr int MAX_MOVE_TEXT = 32;   // no move is written with more characters than this

// Token separators.  A NUL byte (a damaged or binary file) separates tokens
// too: inside a token it would cut the text short, and a token that began
// with one would be empty.
static bool BookBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0;
}

// Reads one blank-delimited token.  An overlong token keeps its first
// characters and its last one, so that a title still ends with its "]".
// Returns the length, or -1 at the end of the input.
static int BookToken(FILE* source, char* buffer) {
  int c;
  do {
    c = ReadByte(source);
  } while (BookBlank(c));
  if (c == EOF) {
    buffer[0] = 0;
    return -1;
  }
  int length = 0;
  while (c != EOF && !BookBlank(c)) {
    if (length < BOOK_TOKEN - 1)
      buffer[length++] = static_cast<char>(c);
    else
      buffer[BOOK_TOKEN - 2] = static_cast<char>(c);
    c = ReadByte(source);
  }
  buffer[length] = 0;
  return length;
}

namespace {
// Everything the parser knows about the build in progress.
struct Build {
  FILE* out;
  int books;  // building books.bin: every game counts as won by both sides
  int maxply;
  unsigned char records[RECORD_BUFFER * BOOK_ENTRY_BYTES];
  int buffered;
  int written;  // records in the output file
  int write_failed;
  int moves;
  int errors;
  int discarded;
  int deepest;
  // The game being read.
  int white_won, black_won, drawn;
  int side, move_number, ply, recording_captures;
};
}  // namespace

static void FlushRecords(Build& b) {
  if (b.buffered && fwrite(b.records, BOOK_ENTRY_BYTES, static_cast<size_t>(b.buffered), b.out) !=
                        static_cast<size_t>(b.buffered))
    b.write_failed = 1;
  b.written += b.buffered;
  b.buffered = 0;
}

static void AppendRecord(Build& b, std::uint64_t key, int status) {
  BookEntry entry{key, 0, status};
  BookEntryEncode(entry, b.records + b.buffered * BOOK_ENTRY_BYTES);
  if (++b.buffered == RECORD_BUFFER) FlushRecords(b);
}

static void ResetResults(Build& b) {
  b.white_won = b.black_won = b.books;
  b.drawn = 0;
}

// A game starts from the initial position kept in position[1].
static void StartGame(Build& b) {
  position[2] = position[1];
  b.side = 1;
  b.move_number = 1;
  b.ply = 0;
  b.recording_captures = 1;
}

// A title token: results are noted, and titles are echoed when reading a file.
static void TitleToken(Build& b, const char* token, int echo) {
  if (strstr(token, "1-0")) b.white_won = 1;
  if (strstr(token, "0-1")) b.black_won = 1;
  if (strstr(token, "1/2-1/2")) b.drawn = 1;
  if (echo) printf("%s%s", token, token[strlen(token) - 1] == ']' ? "\n" : " ");
}

// One move token of the current game.  Returns 0 when the move is illegal.
static int MoveToken(Build& b, const char* token) {
  char text[BOOK_TOKEN];
  snprintf(text, sizeof text, "%s", token);
  int flags = 0;
  if (char* slash = strchr(text, '/')) {
    *slash = 0;
    flags = BookMask(slash + 1);
  } else if (char* mark = strpbrk(text, "?!")) {
    flags = BookMask(mark);
    *mark = 0;
  }
  Move move = 0;
  if (text[0] && strlen(text) < MAX_MOVE_TEXT) move = InputMove(text, 2, b.side, 0);
  if (!move) {
    b.errors++;
    Print(0, "ERROR!  move %d: %s is illegal\n", b.move_number, token);
    DisplayChessBoard(stdout, position[2]);
    return 0;
  }
  b.ply++;
  b.moves++;
  if (b.moves % 1000 == 0) printf(".");
  if (b.moves % 60000 == 0) printf(" (%d)\n", b.moves);
  if (b.moves % 1000 == 0) fflush(stdout);
  if (b.ply > b.deepest) b.deepest = b.ply;
  if (b.ply > max_search_depth) max_search_depth = b.ply;
  MakeMove(2, move, b.side);
  // An exchange under way at the depth limit is recorded to its end, so that
  // the book never stops in the middle of a recapture.
  if (b.ply <= b.maxply || (b.recording_captures && (Captured(move) || Promote(move)))) {
    int status = flags | (b.white_won ? BOOK_WHITE_WON : 0) | (b.black_won ? BOOK_BLACK_WON : 0) |
                 (b.drawn ? BOOK_DRAWN : 0);
    AppendRecord(b, BookPositionKey(3, b.side), status);
  } else {
    b.discarded++;
    b.recording_captures = 0;
  }
  position[2] = position[3];
  b.side = !b.side;
  if (b.side) b.move_number++;
  return 1;
}

// Step 2: the games.
static void ParseGames(Build& b, FILE* source, int console) {
  enum { SEEK, TITLE, MOVES, SKIP } state = SEEK;
  const int echo = !console && verbosity_level != 0;
  char token[BOOK_TOKEN];
  if (console) {
    // The progress line above has no line end of its own.
    printf("\nenter book text, first line must be [title information],\n");
    printf("type \"end\" to exit.\n");
    printf("title(1): ");
    fflush(stdout);
  }
  for (;;) {
    if (console && state == MOVES) {
      printf(b.side ? "WhitePieces(%d): " : "BlackPieces(%d): ", b.move_number);
      fflush(stdout);
    }
    if (BookToken(source, token) < 0 || !strcmp(token, "end")) break;
    switch (state) {
      case SEEK:
        if (token[0] != '[') break;
        ResetResults(b);
        StartGame(b);
        state = TITLE;
        [[fallthrough]];
      case TITLE:
        TitleToken(b, token, echo);
        if (token[strlen(token) - 1] == ']') state = MOVES;
        break;
      case MOVES: {
        if (token[0] == '[') {
          // A title after moves begins the next game; one before any move
          // continues the title of this one.
          if (b.ply > 0) {
            ResetResults(b);
            StartGame(b);
          }
          TitleToken(b, token, echo);
          if (token[strlen(token) - 1] != ']') state = TITLE;
          break;
        }
        const char* move = token;
        if (token[0] >= '0' && token[0] <= '9') {
          // Move numbers and results are skipped, but a number glued to its
          // move ("12.Nf3", "12...Nf6") still carries the move, and "0-0" and
          // "0-0-0" are castling, not numbers.
          const char* dot = strrchr(token, '.');
          if (!strncmp(token, "0-0", 3) && (token[3] == 0 || !strchr("123456789/", token[3])))
            move = token;
          else if (dot && dot[1])
            move = dot + 1;
          else
            break;
        }
        if (strchr(move, '$') || strchr(move, '*')) break;
        if (!MoveToken(b, move)) {
          // The rest of this game is skipped up to the end of the next title;
          // results met on the way belong to the game that follows.
          ResetResults(b);
          state = SKIP;
        }
        break;
      }
      case SKIP:
        TitleToken(b, token, 0);
        if (token[strlen(token) - 1] == ']') {
          StartGame(b);
          state = MOVES;
        }
        break;
    }
  }
}

// Step 4: sorts the records in chunks into sort.1, sort.2, ...  Returns the
// number of files, or -1 when the build has to stop.
static long ChunkSize(int records) {
  long merge_width = book_merge_files < 2 ? 2 : book_merge_files > 99 ? 99 : book_merge_files;
  long chunk = book_sort_chunk > 0 ? book_sort_chunk : 1;
  // Larger chunks rather than more files than one merge can hold.
  if ((records + chunk - 1) / chunk > merge_width) chunk = (records + merge_width - 1) / merge_width;
  return chunk;
}

static int SortChunks(FILE* out, long chunk) {
  BookEntry* entries = static_cast<BookEntry*>(malloc(static_cast<size_t>(chunk) * sizeof(BookEntry)));
  if (!entries) {
    printf("not enough memory for buffer.\n");
    return -1;
  }
  unsigned char* bytes = reinterpret_cast<unsigned char*>(entries);
  rewind(out);
  int files = 0;
  for (;;) {
    size_t n = fread(bytes, BOOK_ENTRY_BYTES, static_cast<size_t>(chunk), out);
    if (ferror(out)) {
      printf("\nERROR.  unable to read the unsorted records\n");
      free(entries);
      return -1;
    }
    if (n == 0) break;
    // Decoding in place: entry i is built from its own 16 bytes, read first.
    for (size_t i = 0; i < n; i++) {
      unsigned char raw[BOOK_ENTRY_BYTES];
      memcpy(raw, bytes + i * BOOK_ENTRY_BYTES, BOOK_ENTRY_BYTES);
      entries[i] = BookEntryDecode(raw);
    }
    qsort(entries, n, sizeof(BookEntry), BookUpCompare);
    char name[BOOK_PATH_SIZE];
    BookScratchSortPath(name, sizeof name, files + 1);
    FILE* sorted = fopen(name, "wbx");
    if (!sorted) {
      printf("ERROR.  unable to open sort output file\n");
      free(entries);
      return -1;
    }
    files++;
    int failed = 0;
    for (size_t i = 0; i < n && !failed; i++) {
      unsigned char raw[BOOK_ENTRY_BYTES];
      BookEntryEncode(entries[i], raw);
      if (fwrite(raw, 1, BOOK_ENTRY_BYTES, sorted) != BOOK_ENTRY_BYTES) failed = 1;
    }
    if (fclose(sorted) != 0 || failed) {
      printf("\nERROR.  unable to write sort.%d\n", files);
      free(entries);
      return -1;
    }
    if (files % 10)
      printf(".");
    else
      printf("(%d)", files);
    fflush(stdout);
    if (n < static_cast<size_t>(chunk)) break;
  }
  free(entries);
  return files;
}

// Ends a build that failed: its files go, and the old book stays as it was
// (and stays open when it was).
static void StopBuild(FILE* file, const char* output_filename) {
  if (file) fclose(file);
  BookScratchEnd();
  printf("book build stopped; %s left unchanged.\n", output_filename);
}

void BookUpCreate(const char* output_filename, FILE* source, int console, int maxply) {
  FILE*& handle = strcmp(output_filename, "books.bin") ? book_file : books_file;
  static Build b;
  b = Build{};
  b.books = !strcmp(output_filename, "books.bin");
  b.maxply = maxply;
  // Step 1: the unsorted records go to a scratch file beside the book; the
  // book itself is replaced only by a complete new one.
  if (!BookScratchBegin(output_filename)) {
    // A book the user made read-only, or a folder of that name, is refused.
    if (whole_file_reason[0])
      printf("%s\n", whole_file_reason);
    else
      printf("unable to open book file [%s].\n", output_filename);
    return;
  }
  char path[BOOK_PATH_SIZE];
  BookScratchPath(path, sizeof path, "games");
  b.out = fopen(path, "wb+");
  if (!b.out) {
    printf("unable to open book file [%s].\n", output_filename);
    StopBuild(nullptr, output_filename);
    return;
  }
  printf("parsing pgn move file (1000 moves/dot)");
  fflush(stdout);
  unsigned int start_cpu = GetTime(0), start_elapsed = GetTime(1);
  max_search_depth = 0;  // the deepest line, as a search would count it
  // The initial position of every game; setting it up must not change the
  // phase of the game in progress.
  const int saved_phase[3] = {opening, middle_game, end_game};
  InitializeChessBoard(&position[1]);
  opening = saved_phase[0];
  middle_game = saved_phase[1];
  end_game = saved_phase[2];
  ResetResults(b);
  StartGame(b);
  ParseGames(b, source, console);
  // Step 3: the last records.  A text that could not be read to its end
  // (a folder, a failing disk), or one that gave no position at all, makes
  // no book.
  FlushRecords(b);
  if (b.write_failed) {
    printf("\nERROR.  unable to write %s\n", output_filename);
    StopBuild(b.out, output_filename);
    return;
  }
  if (ferror(source)) {
    printf("\nERROR.  unable to read the games\n");
    StopBuild(b.out, output_filename);
    return;
  }
  if (b.written == 0) {
    printf("\nno book positions: %d moves parsed, %d errors, %d discarded (maxply=%d).\n", b.moves, b.errors,
           b.discarded, maxply);
    StopBuild(b.out, output_filename);
    return;
  }
  long chunk = ChunkSize(b.written);
  printf("\nsorting %d moves (%dK/dot) ", b.moves, static_cast<int>(chunk / 1000));
  fflush(stdout);
  int files = SortChunks(b.out, chunk);
  fclose(b.out);
  b.out = nullptr;
  remove(path);  // the sort files hold every record now
  if (files < 0) {
    StopBuild(nullptr, output_filename);
    return;
  }
  printf("<done>");
  printf("merging sorted files (%d) (10K/dot)\n", files);
  fflush(stdout);
  // Steps 5-7: merge into the new book, which stays open as the book.
  BookScratchPath(path, sizeof path, "book");
  FILE* out = fopen(path, "wb+");
  if (!out) {
    printf("unable to open book file [%s].\n", output_filename);
    StopBuild(nullptr, output_filename);
    return;
  }
  int unique = 0, longest = 0, rare = 0;
  if (!BookUpMerge(out, files, b.books, &unique, &longest, &rare) || fsync(fileno(out)) != 0) {
    printf("\nERROR.  unable to write %s\n", output_filename);
    StopBuild(out, output_filename);
    return;
  }
  if (!BookScratchInstall(output_filename)) {
    printf("\nERROR.  unable to replace %s\n", output_filename);
    if (whole_file_reason[0]) printf("%s\n", whole_file_reason);
    StopBuild(out, output_filename);
    return;
  }
  BookScratchEnd();
  if (handle) fclose(handle);
  handle = out;
  // Step 8: statistics.
  Print(0, "\n\nparsed %d moves.\n", b.moves);
  Print(0, "found %d errors during parsing.\n", b.errors);
  Print(0, "discarded %d moves (maxply=%d).\n", b.discarded, maxply);
  Print(0, "book contains %d unique positions.\n", unique);
  Print(0, "deepest book line was %d plies.\n", b.deepest);
  Print(0, "longest cluster of moves was %d.\n", longest);
  Print(0, "%d positions were played less than %d times.\n", rare, book_lower_bound);
  Print(0, "time used:  %s cpu  ", DisplayTime(GetTime(0) - start_cpu));
  Print(0, "  %s elapsed.\n", DisplayTime(GetTime(1) - start_elapsed));
}
