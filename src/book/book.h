// The opening books: file format and keys, move selection, construction.
//
// A book stores positions, not moves.  Every position reached by a book move
// has one BookEntry with the number of games that reached it and a word of
// flags.  To find the book moves of a position the program makes each legal
// move and looks the resulting positions up.  The key is built so that all
// successors of one position (quiet moves that leave castling and en-passant
// rights alone) share one cluster of the file: one seek, one read.
//
// File layout, every integer 32 bits little-endian:
//   offset 0        32768 index slots: file offset of cluster i, or -1
//   offset 0x20000  clusters: a count N, then N entries sorted by key
// Entry: key low word, key high word, count, status.
#ifndef PELLIK_BOOK_BOOK_H
#define PELLIK_BOOK_BOOK_H

#include <cstdint>
#include <cstdio>

#include "board/board.h"

// ---------------------------------------------------------------------------
// File format.
struct BookEntry {
  std::uint64_t key;    // written as low word, then high word
  std::int32_t count;   // games that reached the position (always 100 in books.bin)
  std::int32_t status;  // OR of the flags of every occurrence
};
inline constexpr int BOOK_ENTRY_BYTES = 16;
inline constexpr int BOOK_INDEX_SLOTS = 32768;
inline constexpr long BOOK_CLUSTERS_START = 0x20000;  // 32768 slots of 4 bytes

// Cluster number of a key: its 15 most significant bits.
constexpr int BookCluster(std::uint64_t key) { return static_cast<int>(key >> 49); }

// Status bits.
inline constexpr int BOOK_NEVER = 0x01;    // "??"
inline constexpr int BOOK_RARELY = 0x02;   // "?"
inline constexpr int BOOK_DRAWISH = 0x04;  // "="
inline constexpr int BOOK_GOOD = 0x08;     // "!"
inline constexpr int BOOK_ALWAYS = 0x10;   // "!!"
inline constexpr int BOOK_WHITE_WON = 0x20;
inline constexpr int BOOK_BLACK_WON = 0x40;
inline constexpr int BOOK_DRAWN = 0x80;
inline constexpr int BOOK_USER_FLAGS = 0xFFFF00;  // "0"-"9", "A"-"F": 0x100 << k

// Little-endian encoding of one entry, independent of the host's byte order.
void BookWordEncode(unsigned char* bytes, std::uint32_t word);
std::uint32_t BookWordDecode(const unsigned char* bytes);
void BookEntryEncode(const BookEntry& entry, unsigned char* bytes);
BookEntry BookEntryDecode(const unsigned char* bytes);

// ---------------------------------------------------------------------------
// The two books, opened at start-up and by "book on".  nullptr when absent,
// switched off, or found damaged.
extern FILE* book_file;   // book.bin, the large book
extern FILE* books_file;  // books.bin, the small hand-made book

// Move number up to which the game was played from the book.
extern int last_move_in_book;

// Selection settings (the "book" command).
extern int show_book;  // 1: print the book moves and their weights
extern int book_random;
extern float book_min_percent_played;
extern int book_lower_bound;
extern int book_absolute_lower_bound;
extern int book_accept_mask;
extern int book_reject_mask;

// Limits of the builder's external sort.  A chunk holds this many records;
// when an input would need more chunk files than the merge can keep open at
// once, the chunks grow instead, so one merge pass always suffices.
extern int book_sort_chunk;
extern int book_merge_files;

// ---------------------------------------------------------------------------
// Keys and flags.
// key XOR, over the pieces of side `wtm` on position[ply], the top 16 bits of
// each piece's square hash number.
std::uint64_t BookKey(int ply, int wtm, std::uint64_t key);
// The book key of position[ply] as a position reached by a move of side `mover`.
std::uint64_t BookPositionKey(int ply, int mover);
// Flag text to status bits ("!!" 0x10, "?" 0x02, "0" 0x100, "*" all ...).
int BookMask(const char* text);
// qsort comparison: keys as unsigned 64-bit values.
int BookUpCompare(const void* a, const void* b);

// ---------------------------------------------------------------------------
// Reading a book file.  Every routine checks the file's index and the cluster
// it touches; a damaged book is reported once, closed, and its handle set to
// nullptr, after which the program plays without it.
//
// Loads and checks the index of `file`.  Returns 1 when the book is usable.
int BookFileCheck(FILE*& file, const char* name);
// Reads the entries of cluster `cluster` in pieces of at most `room` entries,
// calling `visit(entries, n, context)` for each piece.  Returns the number of
// entries in the cluster (0 for an empty cluster), or -1 when the book is
// damaged (it is then closed).
int BookReadCluster(FILE*& file, const char* name, int cluster, BookEntry* buffer, int room,
                    void (*visit)(const BookEntry* entries, int n, void* context), void* context);
// Looks one key up.  Returns 1 and fills *found when present.
int BookFindKey(FILE*& file, const char* name, std::uint64_t key, BookEntry* found);

// ---------------------------------------------------------------------------
// Where the books are found: each book on its own, in the working folder,
// then in the folder named by the environment variable PELLIK_BOOKS, then in
// the data folder of the installed program.
inline constexpr const char* BOOK_FOLDER_VARIABLE = "PELLIK_BOOKS";
// The installed data folder (for a program in PREFIX/bin, PREFIX/share/pellik).
const char* BookInstalledFolder();
// Opens book `name` ("book.bin" or "books.bin") for reading from the first
// folder that holds it; nullptr when none does.
FILE* BookOpen(const char* name);

// ---------------------------------------------------------------------------
// Playing from the book.  Returns 1 when a book move was chosen (it is then
// pv[1], or the result of a search restricted to the book moves).  mode 1
// consults books.bin and then book.bin; mode 2 book.bin only.
int Book(int side, int mode);

// ---------------------------------------------------------------------------
// The "book" and "books" commands.  `output_filename` is "book.bin" or
// "books.bin"; the sub-command and its arguments are read from input_stream.
void BookUp(const char* output_filename);
// The next record of the merge of the temporary files sort.1 to
// sort.(files - 1) of the build under way; a record with key 0 when they are
// all used up.
BookEntry BookUpNextPosition(int files);
// Builds `output_filename` from the games read from `source` (with prompts
// when `console` is set), keeping positions up to `maxply` plies deep.
void BookUpCreate(const char* output_filename, FILE* source, int console, int maxply);
// Merges sort.1 to sort.files into `out` (a fresh file): the index, then the
// clusters, duplicates combined (count 1 per game in book.bin, always 100 in
// books.bin, flags ORed).  Returns 1 on success, with the statistics filled.
int BookUpMerge(FILE* out, int files, int books, int* unique, int* longest, int* rare);

// The temporary files of a build live in a folder of their own beside the
// book; the new book replaces the old one only when it is complete.
inline constexpr int BOOK_PATH_SIZE = 1100;  // room for any path in the folder
// Makes the folder for building `book_name`; 1 on success.  Until
// BookScratchEnd, a signal that ends the program removes the folder first.
int BookScratchBegin(const char* book_name);
// The path of a file in the folder: "games" (the unsorted records), "book"
// (the new book).
void BookScratchPath(char* path, int size, const char* file);
// The path of sort file `number` in the folder.
void BookScratchSortPath(char* path, int size, int number);
// Renames the new book over `book_name`; 1 on success.
int BookScratchInstall(const char* book_name);
// Removes the folder with whatever is left in it, and puts the signals'
// actions back.
void BookScratchEnd();

#endif  // PELLIK_BOOK_BOOK_H
