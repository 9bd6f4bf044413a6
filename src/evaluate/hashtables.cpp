// The pawn-structure and king-safety caches: allocation and clearing.
//
// Both tables are plain arrays of 64-bit words (the pawn table has a
// companion array of 32-bit file-set words), claimed and cleared when their
// size is set; an all-zero entry is an empty one.
#include <cstring>

#include "common/memory.h"
#include "evaluate/evaluate.h"

static void ReleasePawnHash() {
  ReleaseTable(pawn_hash_table);
  ReleaseTable(pawn_hash_table_x);
  pawn_hash_table = nullptr;
  pawn_hash_table_x = nullptr;
  pawn_hash_table_size = 0;
  log_pawn_hash_table_size = 0;
  pawn_hash_mask = 0;
}

static void ReleaseKingHash() {
  ReleaseTable(king_hash_table);
  king_hash_table = nullptr;
  king_hash_table_size = 0;
  log_king_hash_table_size = 0;
  king_hash_mask = 0;
}

int AllocatePawnHash(int log_size) {
  if (log_size < 0 || log_size > MAX_LOG_HASH_SIZE) return -1;
  ReleasePawnHash();
  if (log_size == 0) return 1;
  std::size_t entries = std::size_t{1} << log_size;
  pawn_hash_table = static_cast<std::uint64_t*>(ClaimTable(entries * sizeof(std::uint64_t)));
  pawn_hash_table_x = static_cast<std::uint32_t*>(ClaimTable(entries * sizeof(std::uint32_t)));
  if (!pawn_hash_table || !pawn_hash_table_x) {
    ReleasePawnHash();
    return 0;
  }
  log_pawn_hash_table_size = log_size;
  pawn_hash_table_size = static_cast<int>(entries);
  pawn_hash_mask = Mask(128 - log_size);
  return 1;
}

int AllocateKingHash(int log_size) {
  if (log_size < 0 || log_size > MAX_LOG_HASH_SIZE) return -1;
  ReleaseKingHash();
  if (log_size == 0) return 1;
  std::size_t entries = std::size_t{1} << log_size;
  king_hash_table = static_cast<std::uint64_t*>(ClaimTable(entries * sizeof(std::uint64_t)));
  if (!king_hash_table) {
    ReleaseKingHash();
    return 0;
  }
  log_king_hash_table_size = log_size;
  king_hash_table_size = static_cast<int>(entries);
  king_hash_mask = Mask(128 - log_size);
  return 1;
}

void ClearPawnHash() {
  if (pawn_hash_table)
    std::memset(pawn_hash_table, 0, sizeof(std::uint64_t) * static_cast<std::size_t>(pawn_hash_table_size));
  if (pawn_hash_table_x)
    std::memset(pawn_hash_table_x, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(pawn_hash_table_size));
}

void ClearKingHash() {
  if (king_hash_table)
    std::memset(king_hash_table, 0, sizeof(std::uint64_t) * static_cast<std::size_t>(king_hash_table_size));
}
