// The sizes of the hash tables: the two transposition tables ("hash"), the
// king-safety table ("hashk") and the pawn-structure table ("hashp"), each
// 2^n entries, and their allocation at start-up.
//
// A size is accepted only when the table fits comfortably in the machine's
// memory: the tables are cleared entry by entry when their size is set, so
// memory that the system merely promised is claimed at once, and a size the
// machine cannot give would end the program instead of being refused.
#include <unistd.h>

#include <cstdlib>

#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/start.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

// Bytes of main memory this program allows itself for one kind of table:
// a quarter of the machine, or 256 MB when the machine does not say.
static double MemoryAllowed() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 256.0 * 1024 * 1024;
  return static_cast<double>(pages) * static_cast<double>(page_size) / 4;
}

// The largest n whose tables of `bytes_per_entry` per entry (plus `extra`
// entries) fit, and never so large that the reported word counts overflow.
static int LargestLogSize(double bytes_per_entry, double extra) {
  int largest = 0;
  for (int n = 1; n <= 28 && n <= MAX_LOG_HASH_SIZE; n++)
    if ((static_cast<double>(1 << n) + extra) * bytes_per_entry <= MemoryAllowed()) largest = n;
  return largest;
}

// The size argument of the three commands, or -1 (with the reason printed)
// when it is no size this machine can hold.
static int LogSizeArgument(OptionValues& values, const char* command, int largest) {
  char value[TOKEN_SIZE];
  SettingArgument(values, value);
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  if (end == value || *end || n < 0) {
    printf("usage:  %s n   (2^n entries; 0 removes the table)\n", command);
    return -1;
  }
  if (n > largest) {
    printf("not enough memory for a table of 2^%s entries.\n", value);
    return -1;
  }
  return static_cast<int>(n);
}

int OptionHash(OptionValues& values) {
  if (Busy()) return 2;
  // Two tables of 16-byte entries, each with 4096 entries of overflow room.
  int n = LogSizeArgument(values, "hash", LargestLogSize(2 * 16, 4096));
  if (n < 0) return 1;
  if (AllocateTranspositionTables(n) == 0) {
    // Said plainly: there is no table now, not a table of some size.
    Print(0, "the transposition tables could not be had: the program runs without them (hash 0).\n");
    return 1;
  }
  Print(0, "hash table memory = %d 64-bit words.\n", 4 * hash_table_size + 16384);
  // Large tables are claimed and cleared now rather than during the first
  // search; a wait one notices is reported.
  if (trans_set_up_microseconds >= TRANS_SET_UP_NOTICEABLE)
    Print(0, "hash tables set up in %lld ms.\n", (trans_set_up_microseconds + 500) / 1000);
  return 1;
}

int OptionHashk(OptionValues& values) {
  if (Busy()) return 2;
  int n = LogSizeArgument(values, "hashk", LargestLogSize(8, 0));
  if (n < 0) return 1;
  if (AllocateKingHash(n) == 0) {
    puts("malloc() failed, not enough memory.");
    Print(0, "the king hash table could not be had: the program runs without it (hashk 0).\n");
    return 1;
  }
  Print(0, "king hash table memory = %d 64-bit words.\n", king_hash_table_size);
  return 1;
}

int OptionHashp(OptionValues& values) {
  if (Busy()) return 2;
  // 8 bytes of entry and 4 of file sets per entry.
  int n = LogSizeArgument(values, "hashp", LargestLogSize(12, 0));
  if (n < 0) return 1;
  if (AllocatePawnHash(n) == 0) {
    puts("malloc() failed, not enough memory.");
    Print(0, "the pawn hash table could not be had: the program runs without it (hashp 0).\n");
    return 1;
  }
  Print(0, "pawn hash table memory = %d 64-bit words.\n", static_cast<int>(pawn_hash_table_size * 1.5));
  return 1;
}

void AllocateHashTables() {
  // The sizes the program starts with.
  int log_hash = log_hash_table_size;
  int log_pawn = log_pawn_hash_table_size;
  int log_king = log_king_hash_table_size;
  int ok = AllocateTranspositionTables(log_hash) == 1;
  ok = ok && AllocatePawnHash(log_pawn) == 1 && AllocateKingHash(log_king) == 1;
  if (!ok) {
    // Without its tables the search still plays, only slower.
    if (trans_ref_w) printf("malloc() failed, not enough memory.\n");
    AllocateTranspositionTables(0);
    AllocatePawnHash(0);
    AllocateKingHash(0);
  }
}
