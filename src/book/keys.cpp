// Book keys, flag texts and the record order.
#include <cstdio>

#include "book/book.h"

// Turns positions, flag texts and records into the numbers and bytes a book file holds. The parser
// gets a key from BookPositionKey and flag bits from BookMask, then packs both into a record with
// BookEntryEncode. Sorting decodes those records, orders them with BookUpCompare and encodes them
// again, and lookups decode them once more. Encoder and decoder must therefore change together,
// and a change to the key calculation makes existing books unsearchable.
static std::uint64_t CancelTopBits(BitBoard pieces, const std::uint64_t* random, std::uint64_t key) {
  while (pieces) {
    int square = FirstOne(pieces);
    // XOR undoes itself, so applying a piece's random number again removes it; the mask leaves the
    // low 48 bits telling positions apart.
    key ^= random[square] & mask_16;
    pieces &= clear_mask[square];
  }
  return key;
}

// Removing the mover's pieces from the top 16 bits leaves those bits (and so
// the cluster) depending only on the pieces of the side to move, castling,
// en passant and the side-to-move number: every quiet successor of one
// position lands in the cluster of that position.
std::uint64_t BookKey(int ply, int wtm, std::uint64_t key) {
  const BoardState& p = position[ply];
  if (wtm) {
    key = CancelTopBits(p.w_pawn, w_pawn_random, key);
    key = CancelTopBits(p.w_knight, w_knight_random, key);
    key = CancelTopBits(p.w_bishop, w_bishop_random, key);
    key = CancelTopBits(p.w_rook, w_rook_random, key);
    key = CancelTopBits(p.w_queen, w_queen_random, key);
    key = CancelTopBits(p.w_king, w_king_random, key);
  } else {
    key = CancelTopBits(p.b_pawn, b_pawn_random, key);
    key = CancelTopBits(p.b_knight, b_knight_random, key);
    key = CancelTopBits(p.b_bishop, b_bishop_random, key);
    key = CancelTopBits(p.b_rook, b_rook_random, key);
    key = CancelTopBits(p.b_queen, b_queen_random, key);
    key = CancelTopBits(p.b_king, b_king_random, key);
  }
  return key;
}

// Expects the position after the move, with mover naming the side that made it: MoveToken passes
// ply 3 before it flips b.side.
std::uint64_t BookPositionKey(int ply, int mover) {
  return BookKey(ply, mover, position[ply].hash_key ^ wtm_random[mover]);
}

// Doubled marks are taken greedily as pairs, so "!!?" gives BOOK_ALWAYS | BOOK_RARELY.
int BookMask(const char* text) {
  int mask = 0;
  for (const char* c = text; *c; c++) {
    if (*c == '*') {
      mask = -1;
    } else if (*c == '?') {
      if (c[1] == '?') {
        mask |= BOOK_NEVER;
        c++;
      } else {
        mask |= BOOK_RARELY;
      }
    } else if (*c == '=') {
      mask |= BOOK_DRAWISH;
    } else if (*c == '!') {
      if (c[1] == '!') {
        mask |= BOOK_ALWAYS;
        c++;
      } else {
        mask |= BOOK_GOOD;
      }
    } else if (*c >= '0' && *c <= '9') {
      // Digits start at bit 8: '0' sets 0x100, and 'f' sets 0x800000.
      mask |= 0x100 << (*c - '0');
    } else if (*c >= 'A' && *c <= 'F') {
      mask |= 0x100 << (*c - 'A' + 10);
    } else if (*c >= 'a' && *c <= 'f') {
      mask |= 0x100 << (*c - 'a' + 10);
    } else {
      printf("unknown book mask character -%c- ignored.\n", *c);
    }
  }
  return mask;
}

// Compares instead of subtracting, because a 64-bit difference would not fit the int result.
int BookUpCompare(const void* a, const void* b) {
  std::uint64_t x = static_cast<const BookEntry*>(a)->key;
  std::uint64_t y = static_cast<const BookEntry*>(b)->key;
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}

// Low byte first on every host: 0x01020304 is stored as 04 03 02 01.
void BookWordEncode(unsigned char* bytes, std::uint32_t word) {
  bytes[0] = static_cast<unsigned char>(word);
  bytes[1] = static_cast<unsigned char>(word >> 8);
  bytes[2] = static_cast<unsigned char>(word >> 16);
  bytes[3] = static_cast<unsigned char>(word >> 24);
}

std::uint32_t BookWordDecode(const unsigned char* bytes) {
  // Widened before shifting, since a byte of 0x80 or more shifted by 24 would overflow a signed
  // int.
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void BookEntryEncode(const BookEntry& entry, unsigned char* bytes) {
  BookWordEncode(bytes, static_cast<std::uint32_t>(entry.key));
  BookWordEncode(bytes + 4, static_cast<std::uint32_t>(entry.key >> 32));
  BookWordEncode(bytes + 8, static_cast<std::uint32_t>(entry.count));
  BookWordEncode(bytes + 12, static_cast<std::uint32_t>(entry.status));
}

BookEntry BookEntryDecode(const unsigned char* bytes) {
  BookEntry entry;
  entry.key = static_cast<std::uint64_t>(BookWordDecode(bytes)) |
              static_cast<std::uint64_t>(BookWordDecode(bytes + 4)) << 32;
  // The signed cast turns a stored FFFFFFFF into -1, which BookReadCluster rejects as a count
  // below 1.
  entry.count = static_cast<std::int32_t>(BookWordDecode(bytes + 8));
  entry.status = static_cast<std::int32_t>(BookWordDecode(bytes + 12));
  return entry;
}
