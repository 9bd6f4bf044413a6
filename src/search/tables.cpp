// The transposition tables as a whole: allocation, clearing, ageing, and
// forgetting the evaluations stored under other weights.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/memory.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

// Past the last regular entry the probe sequence may run this far.
static constexpr int OVERFLOW_ENTRIES = 4096;

static std::size_t TableEntries() { return static_cast<std::size_t>(hash_table_size) + OVERFLOW_ENTRIES; }

// Freshly cleared tables: every entry empty and of generation 0, which is
// the current one, so none is old.
static void StartGenerations() {
  trans_generation = trans_stale_generation = 0;
  trans_used_w = trans_used_b = hash_table_size;
}

// Generation numbers start again at 0: every entry gets generation 0, and
// one that was stale now holds, in its own bits, no evaluation and no bound.
static void RenumberGenerations() {
  const std::uint64_t no_evaluation = std::uint64_t{TRANS_BIAS} << 21;
  const std::uint64_t below_generation = (std::uint64_t{1} << 56) - 1;
  for (TransEntry* table : {trans_ref_w, trans_ref_b}) {
    for (std::size_t i = 0; i < TableEntries(); i++) {
      TransEntry& e = table[i];
      if (TransStale(e)) e.word1 = (e.word1 & mask_clear_entry) | no_evaluation;
      e.word2 &= below_generation;
    }
  }
  trans_generation = trans_stale_generation = 0;
}

// The next generation: every entry written so far is old.
static void NextGeneration() {
  if (trans_generation + 1 >= TRANS_GENERATIONS) RenumberGenerations();
  trans_generation++;
  trans_used_w = trans_used_b = 0;
}

// Marks every stored static evaluation and bound of both tables as absent;
// the stored moves, values and depths stay.  A new generation begins, and
// all before it are stale.
static void InvalidateTranspositionTables() {
  if (!trans_ref_w || !trans_ref_b) return;
  Print(4, "clearing transposition table\n");
  NextGeneration();
  trans_stale_generation = trans_generation;
}

void PrepareEvaluation(int side) {
  if (PreEvaluate(side)) {
    InvalidateTranspositionTables();
    ForgetPawnScores();
  }
}

static void FreeTables() {
  ReleaseTable(trans_ref_w);
  ReleaseTable(trans_ref_b);
  ReleaseTable(trans_tags_w);
  ReleaseTable(trans_tags_b);
  trans_ref_w = trans_ref_b = nullptr;
  trans_tags_w = trans_tags_b = nullptr;
  hash_table_size = log_hash_table_size = 0;
  hash_mask = 0;
  StartGenerations();
}

int AllocateTranspositionTables(int log_size) {
  if (log_size < 0 || log_size > MAX_LOG_HASH_SIZE) return -1;
  long long start = GetTimeMicroseconds(0);
  FreeTables();
  trans_set_up_microseconds = 0;
  if (log_size == 0) return 1;
  std::size_t bytes = ((std::size_t{1} << log_size) + OVERFLOW_ENTRIES) * sizeof(TransEntry);
  trans_ref_w = static_cast<TransEntry*>(ClaimTable(bytes));
  trans_ref_b = static_cast<TransEntry*>(ClaimTable(bytes));
  // The key bytes of the cleared entries are 0, as ClaimTable leaves them.
  const std::size_t tag_bytes = (std::size_t{1} << log_size) + OVERFLOW_ENTRIES;
  trans_tags_w = static_cast<std::uint8_t*>(ClaimTable(tag_bytes));
  trans_tags_b = static_cast<std::uint8_t*>(ClaimTable(tag_bytes));
  if (!trans_ref_w || !trans_ref_b || !trans_tags_w || !trans_tags_b) {
    FreeTables();
    printf("malloc() failed, not enough memory.\n");
    return 0;
  }
  log_hash_table_size = log_size;
  hash_table_size = 1 << log_size;
  hash_mask = static_cast<BitBoard>(hash_table_size) - 1;
  StartGenerations();
  trans_set_up_microseconds = GetTimeMicroseconds(0) - start;
  return 1;
}

void InitializeHashTables() {
  if (trans_ref_w && trans_ref_b) {
    std::memset(trans_ref_w, 0, TableEntries() * sizeof(TransEntry));
    std::memset(trans_ref_b, 0, TableEntries() * sizeof(TransEntry));
    std::memset(trans_tags_w, 0, TableEntries());
    std::memset(trans_tags_b, 0, TableEntries());
    StartGenerations();
  }
  ClearPawnHash();
  ClearKingHash();
}

void AgeTranspositionTables() {
  if (!trans_ref_w || !trans_ref_b) return;
  NextGeneration();
}
