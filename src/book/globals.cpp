// Book state and settings, with the values the program starts with.
#include "book/book.h"

FILE* book_file = nullptr;
FILE* books_file = nullptr;

// A new game starts in the book (0 + 3 >= move 1); set-up positions put it
// at -100, far out of book.
int last_move_in_book = 0;

int show_book = 0;
int book_random = 3;
float book_min_percent_played = 0.05f;
int book_lower_bound = 2;
int book_absolute_lower_bound = 2;
int book_accept_mask = -4;  // every flag but "??" and "?"
int book_reject_mask = 3;   // "??" and "?"

int book_sort_chunk = 200000;
int book_merge_files = 99;
