// Book keys, flag texts, the record order and the record layout on disk.
#include "book_support.h"

namespace {

TEST(BookMask, FlagTextsGiveTheirBits) {
  struct Case {
    const char* text;
    int mask;
  } const cases[] = {
      {"??", 0x01},    {"?", 0x02},       {"=", 0x04},        {"!", 0x08},
      {"!!", 0x10},    {"?!", 0x0A},      {"!?", 0x0A},       {"0F", 0x100 | 0x800000},
      {"0", 0x100},    {"9", 0x100 << 9}, {"A", 0x100 << 10}, {"a", 0x100 << 10},
      {"f", 0x800000}, {"!!=", 0x14},     {"???", 0x03},      {"", 0},
      {"*", -1},       {"*!", -1},        {"!*", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(BookMask(c.text), c.mask) << c.text;
}

// G is the first letter beyond the hex digits. The "!" between the two bad characters must still
// count, so one bad character does not end the scan.
TEST(BookMask, UnknownCharactersAreReportedAndSkipped) {
  fflush(stdout);
  ::testing::internal::CaptureStdout();
  int mask = BookMask("x!G");
  fflush(stdout);
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(mask, 0x08);
  EXPECT_EQ(printed, "unknown book mask character -x- ignored.\nunknown book mask character -G- ignored.\n");
}

TEST(BookUpCompare, OrdersKeysAsUnsignedHighWordFirst) {
  // Neighbours are chosen to expose wrong comparisons: a signed one would put 0x8000000000000000
  // before 0, and one that looked at the low word first would put 0x0000000100000000 before
  // 0x00000000FFFFFFFF.
  const std::uint64_t ordered[] = {0,
                                   1,
                                   0x00000000FFFFFFFFull,
                                   0x0000000100000000ull,
                                   0x7FFFFFFFFFFFFFFFull,
                                   0x8000000000000000ull,
                                   0xFFFFFFFF00000000ull,
                                   0xFFFFFFFFFFFFFFFFull};
  const int n = static_cast<int>(sizeof ordered / sizeof ordered[0]);
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      // Count and status differ between a and b even when the keys are equal, so a result of 0 for
      // i == j shows that only the key decides the order.
      BookEntry a{ordered[i], 7, 0}, b{ordered[j], 1, 3};
      EXPECT_EQ(BookUpCompare(&a, &b), i < j ? -1 : i > j ? 1 : 0) << i << " " << j;
    }
  }
}

// The sixteen bytes are the key's low word, its high word, the count and the status, four bytes
// each. The status 0x20 | 0x100 = 0x120 is therefore stored as 20 01 00 00.
TEST(BookEntry, IsStoredLowWordFirstLittleEndian) {
  BookEntry entry{0x1122334455667788ull, 5, 0x20 | 0x100};
  unsigned char bytes[BOOK_ENTRY_BYTES];
  BookEntryEncode(entry, bytes);
  const unsigned char expected[BOOK_ENTRY_BYTES] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
                                                    0x05, 0x00, 0x00, 0x00, 0x20, 0x01, 0x00, 0x00};
  EXPECT_EQ(memcmp(bytes, expected, sizeof bytes), 0);
  BookEntry back = BookEntryDecode(bytes);
  EXPECT_EQ(back.key, entry.key);
  EXPECT_EQ(back.count, 5);
  EXPECT_EQ(back.status, 0x120);
  // Negative values must come back with their sign, so decoding has to rebuild signed 32-bit
  // numbers.
  BookEntry negative{~0ull, -1, -4};
  BookEntryEncode(negative, bytes);
  back = BookEntryDecode(bytes);
  EXPECT_EQ(back.key, ~0ull);
  EXPECT_EQ(back.count, -1);
  EXPECT_EQ(back.status, -4);
}

// The cluster is the key shifted right by 64 - 15 = 49 bits. The last two keys lie on either side
// of 2^49, where cluster 0 ends and cluster 1 begins.
TEST(BookKey, ClusterIsTheTopFifteenBits) {
  EXPECT_EQ(BookCluster(0), 0);
  EXPECT_EQ(BookCluster(~0ull), 32767);
  EXPECT_EQ(BookCluster(0x0001FFFFFFFFFFFFull), 0);
  EXPECT_EQ(BookCluster(0x0002000000000000ull), 1);
}

// Every quiet first move leads into one cluster, and that cluster can be
// computed from the initial position alone: its key's high word with the
// side-to-move number, less White's pieces in the top 16 bits.
TEST(BookKey, QuietSuccessorsShareTheClusterOfTheirPredecessor) {
  int mover = 0;
  // An empty line sets up the initial position in position[20], which the calculation below reads.
  ASSERT_TRUE(booktest::PlayLine("", 20, &mover));
  std::uint64_t high = (position[20].hash_key >> 32) ^ (wtm_random[1] >> 32);
  for (int square = 0; square < 64; square++) {
    const std::uint64_t* randoms[6] = {w_pawn_random, w_knight_random, w_bishop_random,
                                       w_rook_random, w_queen_random,  w_king_random};
    const BitBoard sets[6] = {position[20].w_pawn, position[20].w_knight, position[20].w_bishop,
                              position[20].w_rook, position[20].w_queen,  position[20].w_king};
    // XOR undoes itself, so applying a piece's random number again takes that piece out of the
    // key; the mask confines this to the top bits.
    for (int k = 0; k < 6; k++)
      if (sets[k] & set_mask[square]) high ^= (randoms[k][square] & mask_16) >> 32;
  }
  // This value holds only the upper 32 bits of a key, so a shift by 17 here equals a shift of the
  // full key by 32 + 17 = 49.
  const int expected = static_cast<int>(high >> 17);
  // These are all twenty legal first moves, sixteen by pawns and four by knights.
  const char* const first_moves[] = {"a3", "a4", "b3", "b4", "c3", "c4", "d3",  "d4",  "e3",  "e4",
                                     "f3", "f4", "g3", "g4", "h3", "h4", "Na3", "Nc3", "Nf3", "Nh3"};
  for (const char* move : first_moves) EXPECT_EQ(BookCluster(booktest::KeyAfter(move)), expected) << move;
  // The same holds for Black's replies to one move.
  std::uint64_t after_e4 = booktest::KeyAfter("e4");
  // Both moves were just shown to share a cluster; their full keys must still differ, or the
  // records in it could not be told apart.
  EXPECT_NE(after_e4, booktest::KeyAfter("d4"));
  const int black_cluster = BookCluster(booktest::KeyAfter("e4 e5"));
  for (const char* reply : {"e6", "c5", "c6", "d6", "Nf6", "g6", "a6", "h5"})
    EXPECT_EQ(BookCluster(booktest::KeyAfter(std::string("e4 ") + reply)), black_cluster) << reply;
}

TEST(BookKey, MoveOrderDoesNotMatterButTheSideToMoveDoes) {
  // One order ends with the double step e5 and the other with Nc6. Equal keys mean that the double
  // step leaves no trace here, where no white pawn could capture en passant.
  EXPECT_EQ(booktest::KeyAfter("e4 e5 Nf3 Nc6"), booktest::KeyAfter("Nf3 Nc6 e4 e5"));
  EXPECT_EQ(booktest::KeyAfter("d4 Nf6 c4 e6"), booktest::KeyAfter("c4 e6 d4 Nf6"));
  // The same placement reached with the other side to move is another key.
  EXPECT_NE(booktest::KeyAfter("Nf3 Nf6 Ng1 Ng8"), booktest::KeyAfter("Nf3 Nf6 Ng1"));
  int mover = 0;
  ASSERT_TRUE(booktest::PlayLine("Nf3 Nf6 Ng1 Ng8", 20, &mover));
  // The same position is keyed twice, so only the side argument can make the two keys differ.
  EXPECT_NE(BookPositionKey(20, 0), BookPositionKey(20, 1));
}

// Captures and castling change the top bits as well: their positions lie in
// other clusters, which the reader therefore looks up one by one.
TEST(BookKey, CapturesAndCastlingLeaveTheCluster) {
  // The reference is the cluster of one quiet move, e5. Nc3 from the same position must share it,
  // while exd5 removes a black pawn and so changes the top bits.
  const int quiet = BookCluster(booktest::KeyAfter("e4 e6 d4 d5 e5"));
  EXPECT_EQ(BookCluster(booktest::KeyAfter("e4 e6 d4 d5 Nc3")), quiet);
  EXPECT_NE(BookCluster(booktest::KeyAfter("e4 e6 d4 d5 exd5")), quiet);
  // Despite its name, this is the cluster after the quiet move d3, an alternative to castling from
  // the same position, and not that of the position before castling. The inequality also depends
  // on the random tables: other numbers could by chance put both in one cluster.
  const int before = BookCluster(booktest::KeyAfter("e4 e5 Nf3 Nc6 Bc4 Nf6 d3"));
  EXPECT_NE(BookCluster(booktest::KeyAfter("e4 e5 Nf3 Nc6 Bc4 Nf6 O-O")), before);
}

}  // namespace
