// Large tables: memory claimed and cleared at once.  Defined in
// common/memory.cpp.
#ifndef PELLIK_COMMON_MEMORY_H
#define PELLIK_COMMON_MEMORY_H

#include <cstddef>

// `bytes` of zeroed memory whose every page has already been touched, so
// that no later search pays for the system's lazy allocation; a block of
// 2 MB or more is aligned to 2 MB and offered to the system as huge pages
// (fewer address-translation misses when a search probes it).  nullptr
// when the memory is not there.  Give it back with ReleaseTable.
void* ClaimTable(std::size_t bytes);
void ReleaseTable(void* table);

#endif  // PELLIK_COMMON_MEMORY_H
