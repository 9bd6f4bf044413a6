// The merge phase of the book builder: the sorted temporary files are read
// in parallel, equal positions are combined, and the book file is written
// cluster by cluster behind its index.
#include <cstdio>
#include <cstring>

#include "book/book.h"

inline constexpr int MERGE_FILES = 100;    // sort.1 to sort.99
inline constexpr int MERGE_BUFFER = 1000;  // records held per file

// The state of one merge: open files, their buffers and read positions.
static FILE* input_file[MERGE_FILES];
static BookEntry buffer[MERGE_FILES][MERGE_BUFFER];
static int data_read[MERGE_FILES];
static int next[MERGE_FILES];
static int init = 0;
static int merge_failed = 0;  // a sort file could not be opened or read

static void Refill(int i) {
  static unsigned char bytes[MERGE_BUFFER * BOOK_ENTRY_BYTES];
  next[i] = 0;
  data_read[i] = 0;
  if (!input_file[i]) return;
  size_t n = fread(bytes, BOOK_ENTRY_BYTES, MERGE_BUFFER, input_file[i]);
  if (ferror(input_file[i])) merge_failed = 1;
  for (size_t k = 0; k < n; k++) buffer[i][k] = BookEntryDecode(bytes + k * BOOK_ENTRY_BYTES);
  data_read[i] = static_cast<int>(n);
}

// Ends a merge: every file closed, and the next call starts afresh, so a
// second "create" in the same run merges its own files.
static void MergeClose() {
  for (int i = 0; i < MERGE_FILES; i++) {
    if (input_file[i]) fclose(input_file[i]);
    input_file[i] = nullptr;
    data_read[i] = next[i] = 0;
  }
  init = 0;
}

BookEntry BookUpNextPosition(int files) {
  if (files > MERGE_FILES) files = MERGE_FILES;
  // Step 1: open the files and fill their buffers.
  if (!init) {
    init = 1;
    for (int i = 1; i < files; i++) {
      char name[BOOK_PATH_SIZE];
      BookScratchSortPath(name, sizeof name, i);
      input_file[i] = fopen(name, "rb");
      if (!input_file[i]) {
        printf("unable to open sort.%d file, may be too many files open.\n", i);
        merge_failed = 1;
      }
      Refill(i);
    }
  }
  // Step 2: the smallest next key; on equal keys the lower-numbered file.
  int best = 0;
  for (int i = 1; i < files; i++) {
    if (next[i] >= data_read[i]) continue;
    if (!best || buffer[i][next[i]].key < buffer[best][next[best]].key) best = i;
  }
  if (!best) return BookEntry{0, 0, 0};
  // Step 3: consume it.
  BookEntry entry = buffer[best][next[best]++];
  if (next[best] >= data_read[best]) Refill(best);
  return entry;
}

namespace {
// Output with a sticky error flag.
struct Output {
  FILE* file;
  long position;
  int failed;
};
}  // namespace

static void WriteWord(Output& out, std::int32_t word) {
  unsigned char bytes[4];
  BookWordEncode(bytes, static_cast<std::uint32_t>(word));
  if (fwrite(bytes, 1, 4, out.file) != 4) out.failed = 1;
  out.position += 4;
}

static void WriteEntry(Output& out, const BookEntry& entry) {
  unsigned char bytes[BOOK_ENTRY_BYTES];
  BookEntryEncode(entry, bytes);
  if (fwrite(bytes, 1, BOOK_ENTRY_BYTES, out.file) != BOOK_ENTRY_BYTES) out.failed = 1;
  out.position += BOOK_ENTRY_BYTES;
  // Index slots hold 32-bit offsets.
  if (out.position > 0x7FFFFFFFL - BOOK_ENTRY_BYTES) out.failed = 1;
}

// Writes a cluster's size into its count slot and comes back to the end.
static void CloseCluster(Output& out, long slot, int size) {
  if (fseek(out.file, slot, SEEK_SET) != 0) out.failed = 1;
  unsigned char bytes[4];
  BookWordEncode(bytes, static_cast<std::uint32_t>(size));
  if (fwrite(bytes, 1, 4, out.file) != 4) out.failed = 1;
  if (fseek(out.file, out.position, SEEK_SET) != 0) out.failed = 1;
}

int BookUpMerge(FILE* file, int files, int books, int* unique, int* longest, int* rare) {
  static std::int32_t index[BOOK_INDEX_SLOTS];
  MergeClose();
  merge_failed = 0;
  *unique = *longest = *rare = 0;
  for (int i = 0; i < BOOK_INDEX_SLOTS; i++) index[i] = -1;
  Output out{file, 0, 0};
  // Room for the index, written last.
  for (int i = 0; i < BOOK_INDEX_SLOTS; i++) WriteWord(out, -1);
  const int first_count = books ? 100 : 1;
  // Step 5: the first record opens the first cluster.
  BookEntry c = BookUpNextPosition(files + 1);
  if (c.key != 0) {
    c.count = first_count;
    long slot = out.position;
    index[BookCluster(c.key)] = static_cast<std::int32_t>(slot);
    WriteWord(out, 0);
    int cluster_size = 0;
    int merged = 1;
    // Step 6: the rest, equal keys combined.
    for (;;) {
      BookEntry r = BookUpNextPosition(files + 1);
      if (r.key != 0) {
        merged++;
        if (merged % 10000 == 0) printf(".");
        if (merged % 600000 == 0) printf("(%d)\n", merged);
        if (merged % 10000 == 0) fflush(stdout);
      }
      if (r.key != 0 && r.key == c.key) {
        if (!books) c.count++;
        c.status |= r.status;
        continue;
      }
      WriteEntry(out, c);
      (*unique)++;
      cluster_size++;
      if (cluster_size > *longest) *longest = cluster_size;
      if (c.count < book_lower_bound) (*rare)++;
      // The end of the data closes the last cluster whatever its number (a
      // last cluster numbered 0 would otherwise look like the sentinel's).
      if (r.key == 0 || BookCluster(r.key) != BookCluster(c.key)) {
        CloseCluster(out, slot, cluster_size);
        if (r.key == 0) break;
        slot = out.position;
        index[BookCluster(r.key)] = static_cast<std::int32_t>(slot);
        WriteWord(out, 0);
        cluster_size = 0;
      }
      c = r;
      c.count = first_count;
    }
  }
  MergeClose();
  // Step 7: the index.
  long end = out.position;
  if (fseek(file, 0, SEEK_SET) != 0) out.failed = 1;
  for (int i = 0; i < BOOK_INDEX_SLOTS; i++) WriteWord(out, index[i]);
  out.position = end;
  if (fseek(file, 0, SEEK_END) != 0 || fflush(file) != 0 || ferror(file)) out.failed = 1;
  // A record missing from the merge would make a wrong book, not a smaller one.
  return !out.failed && !merge_failed;
}
