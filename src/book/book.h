// The opening books: file format and keys, move selection, construction.
#ifndef PELLIK_BOOK_BOOK_H
#define PELLIK_BOOK_BOOK_H

#include "board/board.h"

// Move number up to which the game was played from the book.
extern int last_move_in_book;

#endif  // PELLIK_BOOK_BOOK_H
