// Diagnostic displays of positions, square sets, piece-square tables and
// move words.
#include <cstdio>

#include "board/board.h"

// Prints boards and sets as text, with the eighth rank on top so that White sits at the bottom.
// Only the full chess board goes to a stream the caller chooses; the other displays write to
// standard output. Set rows are printed without a line end, which lets two sets stand side by
// side. Rows of set displays are labelled with the number of their first square, 56 down to 0.
void DisplayChessBoard(FILE* stream, const BoardState& record) {
  static const char* const white_cells[8] = {"  ", "P ", "N ", "K ", "  ", "B ", "R ", "Q "};
  static const char* const black_cells[8] = {"  ", "*P", "*N", "*K", "  ", "*B", "*R", "*Q"};
  fprintf(stream, "\n       +---+---+---+---+---+---+---+---+\n");
  for (int rank = 7; rank >= 0; rank--) {
    fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; file++) {
      // The low three bits of a code pick its cell, and a black code is negated first: -5 becomes
      // 5 and prints "*B". Codes 0 and 4 have blank cells.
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

// Both arrays must hold 64 values indexed by square, rank * 8 + file.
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
  printf("%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", title, Piece(move), From(move), To(move),
         Captured(move), Promote(move));
}
