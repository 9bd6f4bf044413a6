// The transposition tables as a whole: allocation, clearing, ageing, and
// forgetting the evaluations stored under other weights.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/output.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

// Past the last regular entry the probe sequence may run this far.
static constexpr int OVERFLOW_ENTRIES = 4096;

// Marks every stored static evaluation and bound of both tables as absent;
// the stored moves, values and depths stay.
static void InvalidateTranspositionTables() {
  if (!trans_ref_w || !trans_ref_b) return;
  Print(4, "clearing transposition table\n");
  const std::uint64_t no_evaluation = std::uint64_t{1} << 38;
  for (int i = 0; i < hash_table_size + OVERFLOW_ENTRIES; i++) {
    trans_ref_w[i].word1 = (trans_ref_w[i].word1 & mask_clear_entry) | no_evaluation;
    trans_ref_b[i].word1 = (trans_ref_b[i].word1 & mask_clear_entry) | no_evaluation;
  }
}

void PrepareEvaluation(int side) {
  if (PreEvaluate(side)) {
    InvalidateTranspositionTables();
    ForgetPawnScores();
  }
}

static void FreeTables() {
  std::free(trans_ref_w);
  std::free(trans_ref_b);
  trans_ref_w = trans_ref_b = nullptr;
  hash_table_size = log_hash_table_size = 0;
  hash_mask = 0;
}

int AllocateTranspositionTables(int log_size) {
  if (log_size < 0 || log_size > MAX_LOG_HASH_SIZE) return -1;
  FreeTables();
  if (log_size == 0) return 1;
  std::size_t entries = (std::size_t{1} << log_size) + OVERFLOW_ENTRIES;
  trans_ref_w = static_cast<TransEntry*>(std::calloc(entries, sizeof(TransEntry)));
  trans_ref_b = static_cast<TransEntry*>(std::calloc(entries, sizeof(TransEntry)));
  if (!trans_ref_w || !trans_ref_b) {
    FreeTables();
    printf("malloc() failed, not enough memory.\n");
    return 0;
  }
  log_hash_table_size = log_size;
  hash_table_size = 1 << log_size;
  hash_mask = static_cast<BitBoard>(hash_table_size) - 1;
  return 1;
}

void InitializeHashTables() {
  if (trans_ref_w && trans_ref_b) {
    std::size_t entries = static_cast<std::size_t>(hash_table_size) + OVERFLOW_ENTRIES;
    std::memset(trans_ref_w, 0, entries * sizeof(TransEntry));
    std::memset(trans_ref_b, 0, entries * sizeof(TransEntry));
  }
  ClearPawnHash();
  ClearKingHash();
}

void AgeTranspositionTables() {
  if (!trans_ref_w || !trans_ref_b) return;
  constexpr std::uint64_t old = std::uint64_t{1} << 63;
  for (int i = 0; i < hash_table_size; i++) {
    trans_ref_w[i].word1 |= old;
    trans_ref_b[i].word1 |= old;
  }
}
