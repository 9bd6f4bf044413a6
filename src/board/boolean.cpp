// Bit primitives: justified masks and the 16-bit scan and count tables.
#include "board/board.h"

// Mask(n): for n up to 64 the first n squares (the n most significant bits);
// for n from 65 to 127 the 128 - n least significant bits; Mask(128) empty.
BitBoard Mask(int n) {
  if (n <= 0 || n >= 128) return 0;
  if (n == 64) return ~BitBoard{0};
  if (n < 64) return ~BitBoard{0} << (64 - n);
  return (BitBoard{1} << (128 - n)) - 1;
}

// Within a group of bits, position 0 is the most significant bit, the same
// order as the squares.
void InitializeBitScans() {
  for (int i = 0; i < 65536; i++) {
    int first_bit = 16, last_bit = 16, count = 0;
    for (int bit = 15; bit >= 0; bit--) {
      if (i & (1 << bit)) {
        if (first_bit == 16) first_bit = 15 - bit;
        last_bit = 15 - bit;
        count++;
      }
    }
    first_ones[i] = first_bit;
    last_ones[i] = last_bit;
    population_count[i] = count;
  }
  for (int i = 0; i < 256; i++) {
    int first_bit = 8, last_bit = 8;
    for (int bit = 7; bit >= 0; bit--) {
      if (i & (1 << bit)) {
        if (first_bit == 8) first_bit = 7 - bit;
        last_bit = 7 - bit;
      }
    }
    first_ones_8bit[i] = first_bit;
    last_ones_8bit[i] = last_bit;
  }
}
