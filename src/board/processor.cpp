// What the processor offers beyond the instructions every x86-64 processor
// has, asked once at start-up.  The routines built a second time for those
// instructions (PELLIK_TARGET) run only where these say yes; on other
// processors both answers are no and the first build runs everywhere.
#include "board/board.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

bool ProcessorHasAvx() {
  // The compiler's own test also asks whether the operating system saves
  // the wide registers.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}

bool ProcessorHasBitInstructions() {
  // popcnt is bit 23 of ecx for leaf 1, tzcnt (with the other first bit
  // manipulation instructions) bit 3 of ebx for leaf 7, and lzcnt bit 5 of
  // ecx for leaf 0x80000001.
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 23))) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !(b & (1u << 3))) return false;
  return __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 5));
}
#else
bool ProcessorHasAvx() { return false; }
bool ProcessorHasBitInstructions() { return false; }
#endif
