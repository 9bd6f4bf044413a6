// Large tables: memory claimed and cleared at once.
#include "common/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t CACHE_LINE = 64;

// The large blocks given out and not yet given back: the system wants the
// length of a block back with it.  There are never more than a few tables.
struct Block {
  void* start;
  std::size_t length;
};
constexpr int MAX_BLOCKS = 16;
Block blocks[MAX_BLOCKS];

// A block of whole huge pages straight from the system, which gives it
// cleared.  Touching one byte of every small page makes the system supply
// the pages now (a huge page at the first touch of its 2 MB when it can),
// without a second pass to clear them.
void* ClaimLarge(std::size_t bytes) {
  int free_block = -1;
  for (int i = 0; i < MAX_BLOCKS && free_block < 0; i++)
    if (!blocks[i].start) free_block = i;
  if (free_block < 0) return nullptr;
  const std::size_t length = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  // Room to slide the block onto a 2 MB boundary; the slack is given back.
  void* mapped =
      mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (base + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  if (aligned > base) munmap(mapped, aligned - base);
  const std::uintptr_t end = base + length + HUGE_PAGE;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  char* table = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(table, length, MADV_HUGEPAGE);  // only advice: without huge pages the table works the same
#endif
  const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
  for (std::size_t i = 0; i < length; i += static_cast<std::size_t>(page))
    static_cast<volatile char*>(table)[i] = 0;
  blocks[free_block] = {table, length};
  return table;
}
}  // namespace

void* ClaimTable(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  if (bytes >= HUGE_PAGE) return ClaimLarge(bytes);
  const std::size_t rounded = (bytes + CACHE_LINE - 1) / CACHE_LINE * CACHE_LINE;
  void* table = std::aligned_alloc(CACHE_LINE, rounded);
  if (table) std::memset(table, 0, rounded);
  return table;
}

void ReleaseTable(void* table) {
  if (!table) return;
  for (Block& block : blocks) {
    if (block.start == table) {
      munmap(block.start, block.length);
      block = {nullptr, 0};
      return;
    }
  }
  std::free(table);
}
