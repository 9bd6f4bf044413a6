// Reading book files: well-formed files of any cluster size, and damaged
// files, which are reported once and then left alone.
#include "book_support.h"

namespace {

using booktest::BookTest;
using booktest::WriteFile;

// Four bytes, least significant first, whatever the host's byte order: Word(0x20000) gives 00 00
// 02 00. Negative values arrive already cast to unsigned, so -1 becomes four FF bytes.
std::string Word(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; i++) bytes[i] = static_cast<char>((value >> (8 * i)) & 255);
  return bytes;
}

// Sixteen bytes: the low half of the key, its high half, then count and status. The damage cases
// below rely on this layout for their offsets.
std::string Record(std::uint64_t key, std::int32_t count, std::int32_t status) {
  return Word(static_cast<std::uint32_t>(key)) + Word(static_cast<std::uint32_t>(key >> 32)) +
         Word(static_cast<std::uint32_t>(count)) + Word(static_cast<std::uint32_t>(status));
}

// The cluster number fills the top 15 bits of the key, hence 32768 clusters; `low` must stay below
// 2^49 or it would spill into the number.
constexpr std::uint64_t KeyIn(int cluster, std::uint64_t low) {
  return static_cast<std::uint64_t>(cluster) << 49 | low;
}

struct Cluster {
  int number;
  std::vector<BookEntry> entries;
};

// A book file laid out as the format prescribes: the index of 32768 offsets,
// then each cluster's count and records.
std::string BookBytes(const std::vector<Cluster>& clusters) {
  // Slots left at -1 mark clusters the file does not have.
  std::vector<std::int32_t> index(BOOK_INDEX_SLOTS, -1);
  std::string body;
  for (const Cluster& c : clusters) {
    // Taken before the count is appended, so the offset points at the count word. Clusters are
    // laid out in the order given, so offsets rise with the cluster number only if the caller
    // lists them that way.
    index[c.number] = static_cast<std::int32_t>(0x20000 + body.size());
    body += Word(static_cast<std::uint32_t>(c.entries.size()));
    for (const BookEntry& e : c.entries) body += Record(e.key, e.count, e.status);
  }
  std::string bytes;
  for (std::int32_t offset : index) bytes += Word(static_cast<std::uint32_t>(offset));
  return bytes + body;
}

// Overwrites in place; the size stays the same as long as all four bytes lie inside `bytes`.
void PutWord(std::string& bytes, size_t offset, std::uint32_t value) {
  bytes.replace(offset, 4, Word(value));
}

class ReaderTest : public BookTest {
 protected:
  // Opens `bytes` as book.bin, as start-up does.
  void Open(const std::string& bytes) {
    WriteFile("book.bin", bytes);
    book_file = fopen("book.bin", "rb+");
    ASSERT_NE(book_file, nullptr);
  }
  int Find(std::uint64_t key, BookEntry* entry) { return BookFindKey(book_file, "book.bin", key, entry); }
};

// Clusters 3, 4 and 32767 start 0, 36 and 56 bytes past the index, and the body is 76 bytes long.
// Number 32767 exercises the last index slot.
std::vector<Cluster> Sample() {
  return {{3, {{KeyIn(3, 10), 4, 0x20}, {KeyIn(3, 20), 1, 0}}},
          {4, {{KeyIn(4, 5), 9, 0x10}}},
          {32767, {{KeyIn(32767, 1), 2, 0x40}}}};
}

TEST_F(ReaderTest, FindsEveryRecordOfAWellFormedFile) {
  Open(BookBytes(Sample()));
  EXPECT_EQ(BookFileCheck(book_file, "book.bin"), 1);
  BookEntry entry;
  ASSERT_EQ(Find(KeyIn(3, 20), &entry), 1);
  EXPECT_EQ(entry.count, 1);
  ASSERT_EQ(Find(KeyIn(4, 5), &entry), 1);
  EXPECT_EQ(entry.count, 9);
  EXPECT_EQ(entry.status, 0x10);
  ASSERT_EQ(Find(KeyIn(32767, 1), &entry), 1);
  EXPECT_EQ(entry.status, 0x40);
  // Falls between the two keys of an existing cluster, unlike the next lookup.
  EXPECT_EQ(Find(KeyIn(3, 11), &entry), 0);
  EXPECT_EQ(Find(KeyIn(5, 10), &entry), 0);  // no cluster 5
  EXPECT_NE(book_file, nullptr);
}

// The reader's buffer holds 600 records; bigger clusters are read in pieces.
TEST_F(ReaderTest, ClustersLargerThanTheBufferAreReadInFull) {
  Cluster big{7, {}};
  // The count identifies the record, and only odd low parts are used, so every even one is a miss.
  for (int i = 0; i < 1500; i++) big.entries.push_back({KeyIn(7, 2 * i + 1), i + 1, 0});
  Open(BookBytes({big, {8, {{KeyIn(8, 1), 3, 0}}}}));
  BookEntry entry;
  // Both sides of each 600-record boundary, a record inside the last piece, and the two ends.
  for (int i : {0, 599, 600, 1199, 1200, 1234, 1499}) {
    ASSERT_EQ(Find(KeyIn(7, 2 * i + 1), &entry), 1) << i;
    EXPECT_EQ(entry.count, i + 1);
  }
  // Greater than the last key, 2999, so no piece of the cluster may yield a match.
  EXPECT_EQ(Find(KeyIn(7, 3000), &entry), 0);
  EXPECT_EQ(Find(KeyIn(8, 1), &entry), 1);
  EXPECT_NE(book_file, nullptr);
}

// Each damaged file is reported once, closed, and no longer used.
TEST_F(ReaderTest, DamagedFilesAreReportedOnceAndDropped) {
  const std::string good = BookBytes(Sample());
  const size_t cluster3 = 0x20000, cluster4 = 0x20000 + 4 + 2 * 16;
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t key;  // looked up after the check
  };
  std::vector<Case> cases;
  cases.push_back({"empty file", "", KeyIn(3, 10)});
  cases.push_back({"truncated index", good.substr(0, 1000), KeyIn(3, 10)});
  cases.push_back({"index only half there", good.substr(0, 0x10000), KeyIn(3, 10)});
  std::string past_end = good;
  // Only slot 4 is wrong; the lookup goes to cluster 3, whose own offset is intact, and must still
  // fail.
  PutWord(past_end, 4 * 4, static_cast<std::uint32_t>(good.size() + 100));
  cases.push_back({"index entry past the end", past_end, KeyIn(3, 10)});
  std::string backwards = good;
  // Slots 3 and 4 trade offsets: each still points at a real cluster, only their order is wrong.
  PutWord(backwards, 4 * 4, 0x20000);
  PutWord(backwards, 3 * 4, static_cast<std::uint32_t>(cluster4));
  cases.push_back({"index entries backwards", backwards, KeyIn(3, 10)});
  std::string into_index = good;
  PutWord(into_index, 3 * 4, 100);
  cases.push_back({"index entry inside the index", into_index, KeyIn(3, 10)});
  std::string negative = good;
  PutWord(negative, cluster3, static_cast<std::uint32_t>(-5));
  cases.push_back({"negative cluster size", negative, KeyIn(3, 10)});
  std::string huge = good;
  PutWord(huge, cluster3, 0x7FFFFFFF);
  cases.push_back({"huge cluster size", huge, KeyIn(3, 10)});
  std::string overlapping = good;
  // Three records need 4 + 48 = 52 bytes, but cluster 4 starts after 36.
  PutWord(overlapping, cluster3, 3);
  cases.push_back({"cluster running into the next", overlapping, KeyIn(3, 10)});
  cases.push_back({"truncated last cluster", good.substr(0, good.size() - 5), KeyIn(32767, 1)});
  // Cut short anywhere in the last cluster, the file is found damaged
  // whichever cluster is read first.
  cases.push_back({"truncated last cluster, another read", good.substr(0, good.size() - 16), KeyIn(3, 10)});
  // The builder writes the index last: a build stopped in the middle of its
  // merge leaves clusters behind an index of empty slots.
  const std::string unfinished = std::string(0x20000, '\xff') + good.substr(0x20000);
  cases.push_back({"clusters behind an empty index", unfinished, KeyIn(3, 10)});
  cases.push_back({"an empty index alone", std::string(0x20000, '\xff'), KeyIn(3, 10)});
  std::string stray = good;
  // Replaces the first record of cluster 3; the key looked up is the second, which is itself
  // undamaged.
  stray.replace(cluster3 + 4, 16, Record(KeyIn(9, 10), 4, 0));
  cases.push_back({"record of another cluster", stray, KeyIn(3, 20)});
  std::string zero_count = good;
  // Skips the cluster's count word and the record's 8-byte key to reach its play count.
  PutWord(zero_count, cluster4 + 4 + 8, 0);
  cases.push_back({"record played no times", zero_count, KeyIn(4, 5)});
  std::string negative_count = good;
  PutWord(negative_count, cluster4 + 4 + 8, static_cast<std::uint32_t>(-7));
  cases.push_back({"record played a negative number of times", negative_count, KeyIn(4, 5)});

  for (const Case& c : cases) {
    Open(c.bytes);
    // Keeps text buffered earlier out of the capture.
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    BookEntry entry;
    int usable = BookFileCheck(book_file, "book.bin");
    // Damage may surface in the check or only in the first lookup; either way nothing is found.
    int found = usable ? Find(c.key, &entry) : 0;
    int again = Find(c.key, &entry);  // the handle is gone: nothing more to say
    fflush(stdout);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(found, 0) << c.what;
    EXPECT_EQ(again, 0) << c.what;
    EXPECT_EQ(book_file, nullptr) << c.what;
    size_t first = printed.find("book file [book.bin] is damaged (");
    EXPECT_NE(first, std::string::npos) << c.what << ": " << printed;
    // A second report, from the check or either lookup, would show up after the first.
    EXPECT_EQ(printed.find("book file [", first + 1), std::string::npos) << c.what << ": " << printed;
    EXPECT_NE(printed.find("); playing without it.\n"), std::string::npos) << c.what;
    BookTest::CloseBooks();
  }
}

TEST_F(ReaderTest, NoFileIsNoBookAndNoComplaint) {
  fflush(stdout);
  ::testing::internal::CaptureStdout();
  BookEntry entry;
  EXPECT_EQ(BookFileCheck(book_file, "book.bin"), 0);
  EXPECT_EQ(BookFindKey(book_file, "book.bin", 1, &entry), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
