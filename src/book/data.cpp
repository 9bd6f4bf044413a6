// Book state.
#include "book/book.h"

int last_move_in_book = -100;
