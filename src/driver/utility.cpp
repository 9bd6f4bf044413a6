// Text output, the clock, and small formatting and geometry helpers.
#include <sys/time.h>
#include <sys/times.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"

// Levelled output: the screen sees what the verbosity allows, the log sees
// everything.
void Print(int level, const char* format, ...) {
  va_list ap;
  if (verbosity_level >= level) {
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
  }
  if (log_file) {
    va_start(ap, format);
    vfprintf(log_file, format, ap);
    va_end(ap);
    if (fflush(log_file) != 0 || ferror(log_file)) {
      // A full disk: the log keeps what it has, and the game goes on
      // without it.
      printf("unable to write the log file; the log ends here.\n");
      fclose(log_file);
      log_file = nullptr;
    }
  }
  fflush(stdout);
}

// Tenths of a second: kind 0 is processor time (user plus system), kind 1 the
// wall clock.  Never blocks.
unsigned int GetTime(int kind) {
  if (kind == 0) {
    struct tms t;
    times(&t);
    static const long ticks = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    std::uint64_t total = static_cast<std::uint64_t>(t.tms_utime) + static_cast<std::uint64_t>(t.tms_stime);
    std::uint64_t ms = total * 1000 / static_cast<std::uint64_t>(ticks);
    return static_cast<unsigned int>(ms * 10 / 1000);
  }
  if (kind == 1) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<unsigned int>(static_cast<std::uint64_t>(tv.tv_sec) * 10 +
                                     static_cast<std::uint64_t>(tv.tv_usec) / 100000);
  }
  return 0;
}

const char* DisplayTime(unsigned int time) {
  static char out[32];
  if (time >= 600)
    snprintf(out, sizeof out, "%3u:%02u", time / 600, (time / 10) % 60);
  else
    snprintf(out, sizeof out, "%5.1fs", static_cast<float>(time) * 0.1f);
  return out;
}

const char* DisplayEvaluation(int value) {
  static char out[32];
  if (value >= -65435 && value <= 65435)
    snprintf(out, sizeof out, "%8.3f", static_cast<float>(value) * 0.001f);
  else if (std::abs(value) > 65536)
    snprintf(out, sizeof out, "%s", value > 0 ? " +infnty" : " -infnty");
  else if (value == 65534)
    snprintf(out, sizeof out, "    Mate");
  else if (value == -65535)
    snprintf(out, sizeof out, "   -Mate");
  else if (value > 0)
    snprintf(out, sizeof out, "   Mat%.2d", (65536 - value) / 2);
  else
    snprintf(out, sizeof out, "  -Mat%.2d", (65536 + value) / 2);
  return out;
}

void DisplayChessBoard(FILE* stream, const BoardState& record) {
  static const char* const white_cells[8] = {"  ", "P ", "N ", "K ", "  ", "B ", "R ", "Q "};
  static const char* const black_cells[8] = {"  ", "*P", "*N", "*K", "  ", "*B", "*R", "*Q"};
  fprintf(stream, "\n       +---+---+---+---+---+---+---+---+\n");
  for (int rank = 7; rank >= 0; rank--) {
    fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; file++) {
      int code = record.board[rank * 8 + file];
      const char* cell = code >= 0 ? white_cells[code & 7] : black_cells[(-code) & 7];
      fprintf(stream, "| %s", cell);
    }
    fprintf(stream, "|\n");
    fprintf(stream, "       +---+---+---+---+---+---+---+---+\n");
  }
  fprintf(stream, "         a   b   c   d   e   f   g   h\n\n");
}

static void BitBoardRow(BitBoard set, int rank) {
  for (int file = 0; file < 8; file++) printf("%s", (set & set_mask[rank * 8 + file]) ? "X " : "- ");
}

void DisplayBitBoard(BitBoard set) {
  for (int rank = 7; rank >= 0; rank--) {
    printf("  %2d ", rank * 8);
    BitBoardRow(set, rank);
    printf("\n");
  }
}

void Display2BitBoards(BitBoard good, BitBoard bad) {
  printf("          good                     bad\n");
  for (int rank = 7; rank >= 0; rank--) {
    printf("  %2d ", rank * 8);
    BitBoardRow(good, rank);
    printf("     %2d ", rank * 8);
    BitBoardRow(bad, rank);
    printf("\n");
  }
}

void DisplayPieceBoards(const int* white, const int* black) {
  printf("                 white                      ");
  printf("                 black\n");
  for (int rank = 7; rank >= 0; rank--) {
    for (int file = 0; file < 8; file++) printf("%4d ", white[rank * 8 + file]);
    printf("    ");
    for (int file = 0; file < 8; file++) printf("%4d ", black[rank * 8 + file]);
    printf("\n");
  }
}

void Display_64bit_Word(BitBoard set) {
  printf("%x%x\n", static_cast<unsigned>(set >> 32), static_cast<unsigned>(set & 0xFFFFFFFFu));
}

void DisplayChessMove(const char* title, Move move) {
  printf("%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", title, Piece(move), From(move),
         To(move), Captured(move), Promote(move));
}

const char* Reverse() { return ansi ? "\033[7m" : ""; }
const char* Normal() { return ansi ? "\033[0m" : ""; }

// Can the king catch the pawn before it promotes on `queen`?
int KingPawnSquare(int pawn, int king, int queen, int pawn_to_move) {
  int pawn_distance = std::abs(Rank(pawn) - Rank(queen)) + (pawn_to_move == 0 ? 1 : 0);
  int file_distance = std::abs(File(king) - File(queen));
  int rank_distance = std::abs(Rank(king) - Rank(queen));
  int king_distance = file_distance > rank_distance ? file_distance : rank_distance;
  return pawn_distance >= king_distance ? 1 : 0;
}

int HasOpposition(int on_move, int king, int enemy_king) {
  int f = std::abs(File(king) - File(enemy_king));
  int r = std::abs(Rank(king) - Rank(enemy_king));
  if (r <= 1) return 1;
  if (on_move) {
    if (r > 2)
      r--;
    else
      f--;
  }
  return (r == 2 && (f == 2 || f == 0)) ? 1 : 0;
}

// A plain number, or colon-separated fields combined in base 60.  Huge
// values are held within the range of an int.
int TtoI(const char* text) {
  constexpr long long limit = 2000000000LL;
  long long result = 0;
  const char* p = text;
  for (;;) {
    long long field = std::strtoll(p, nullptr, 10);
    result = std::clamp(result * 60 + std::clamp(field, -limit, limit), -limit, limit);
    const char* colon = std::strchr(p, ':');
    if (!colon) break;
    p = colon + 1;
  }
  return static_cast<int>(result);
}
