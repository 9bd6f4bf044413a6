// Reading book files safely.
//
// A book file comes from outside the program's control: it may be truncated,
// empty, written by another builder, or simply not a book.  Nothing read from
// it is trusted: the index must list at least one cluster (the builder
// writes it last, so an index of empty slots is a build that never finished)
// and point into the file, in ascending order (the builder writes clusters in
// key order, so their offsets rise), every cluster must fit between its own
// offset and the next cluster's (the last one before the end of the file),
// and every record must carry a key of its cluster and a positive count.  The first fault found
// is reported, the file is closed, and the program goes on without that book.
#include <cstring>

#include "book/book.h"
#include "common/output.h"

// The checked index of a book.  It is read afresh for every cluster read:
// a handle may have been closed and reopened on another file in between (the
// C library reuses handles), and 128 KB from the page cache cost less than a
// wrong book move.
struct BookIndex {
  long size;
  std::int32_t slot[BOOK_INDEX_SLOTS];
};
static BookIndex book_index;

// Reports the fault once and drops the book.
static void BookDamaged(FILE*& file, const char* name, const char* reason) {
  Print(0, "book file [%s] is damaged (%s); playing without it.\n", name, reason);
  fclose(file);
  file = nullptr;
}

int BookFileCheck(FILE*& file, const char* name) {
  if (!file) return 0;
  if (fseek(file, 0, SEEK_END) != 0) {
    BookDamaged(file, name, "cannot seek");
    return 0;
  }
  long size = ftell(file);
  if (size == 0) {
    BookDamaged(file, name, "empty file");
    return 0;
  }
  if (size < BOOK_CLUSTERS_START) {
    BookDamaged(file, name, "truncated index");
    return 0;
  }
  static unsigned char bytes[BOOK_INDEX_SLOTS * 4];
  if (fseek(file, 0, SEEK_SET) != 0 || fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
    BookDamaged(file, name, "unreadable index");
    return 0;
  }
  long previous = BOOK_CLUSTERS_START - 1;
  int clusters = 0;
  for (int i = 0; i < BOOK_INDEX_SLOTS; i++) {
    std::int32_t offset = static_cast<std::int32_t>(BookWordDecode(bytes + 4 * i));
    book_index.slot[i] = offset;
    if (offset < 1) continue;  // no cluster
    if (offset <= previous) {
      BookDamaged(
          file, name,
          offset < BOOK_CLUSTERS_START ? "index entry inside the index" : "index entries out of order");
      return 0;
    }
    if (static_cast<long>(offset) + 4 > size) {
      BookDamaged(file, name, "index entry past the end of the file");
      return 0;
    }
    previous = offset;
    clusters++;
  }
  // The builder writes the index last: one that lists no cluster is a book
  // whose build never finished (or that holds nothing), not an empty book.
  if (clusters == 0) {
    BookDamaged(file, name,
                size > BOOK_CLUSTERS_START ? "no index: its build did not finish" : "no positions");
    return 0;
  }
  // The last cluster ends the file: a file cut short is found whichever
  // cluster is asked for.
  unsigned char word[4];
  if (fseek(file, previous, SEEK_SET) != 0 || fread(word, 1, 4, file) != 4) {
    BookDamaged(file, name, "unreadable cluster");
    return 0;
  }
  std::int32_t last_count = static_cast<std::int32_t>(BookWordDecode(word));
  if (last_count < 0 || previous + 4 + static_cast<long>(last_count) * BOOK_ENTRY_BYTES > size) {
    BookDamaged(file, name, "truncated last cluster");
    return 0;
  }
  book_index.size = size;
  return 1;
}

int BookReadCluster(FILE*& file, const char* name, int cluster, BookEntry* buffer, int room,
                    void (*visit)(const BookEntry* entries, int n, void* context), void* context) {
  if (!file || cluster < 0 || cluster >= BOOK_INDEX_SLOTS || room < 1) return 0;
  if (!BookFileCheck(file, name)) return -1;
  long offset = book_index.slot[cluster];
  if (offset < 1) return 0;
  // The cluster ends where the next one begins, or at the end of the file.
  long end = book_index.size;
  for (int i = cluster + 1; i < BOOK_INDEX_SLOTS; i++) {
    if (book_index.slot[i] >= 1) {
      end = book_index.slot[i];
      break;
    }
  }
  unsigned char word[4];
  if (fseek(file, offset, SEEK_SET) != 0 || fread(word, 1, 4, file) != 4) {
    BookDamaged(file, name, "unreadable cluster");
    return -1;
  }
  std::int32_t count = static_cast<std::int32_t>(BookWordDecode(word));
  if (count < 0 || offset + 4 + static_cast<long>(count) * BOOK_ENTRY_BYTES > end) {
    BookDamaged(file, name, "cluster size out of range");
    return -1;
  }
  static unsigned char bytes[600 * BOOK_ENTRY_BYTES];
  const int piece_room = room < 600 ? room : 600;
  for (int done = 0; done < count;) {
    int n = count - done < piece_room ? count - done : piece_room;
    if (fread(bytes, BOOK_ENTRY_BYTES, static_cast<size_t>(n), file) != static_cast<size_t>(n)) {
      BookDamaged(file, name, "truncated cluster");
      return -1;
    }
    for (int i = 0; i < n; i++) {
      buffer[i] = BookEntryDecode(bytes + i * BOOK_ENTRY_BYTES);
      if (BookCluster(buffer[i].key) != cluster) {
        BookDamaged(file, name, "record does not belong to its cluster");
        return -1;
      }
      if (buffer[i].count < 1) {
        BookDamaged(file, name, "record played no times");
        return -1;
      }
    }
    visit(buffer, n, context);
    done += n;
  }
  return count;
}

namespace {
struct KeySearch {
  std::uint64_t key;
  BookEntry* found;
  int hit;
};
}  // namespace

static void FindInPiece(const BookEntry* entries, int n, void* context) {
  KeySearch* search = static_cast<KeySearch*>(context);
  for (int i = 0; i < n && !search->hit; i++) {
    if (entries[i].key == search->key) {
      *search->found = entries[i];
      search->hit = 1;
    }
  }
}

int BookFindKey(FILE*& file, const char* name, std::uint64_t key, BookEntry* found) {
  static BookEntry buffer[600];
  KeySearch search{key, found, 0};
  if (BookReadCluster(file, name, BookCluster(key), buffer, 600, FindInPiece, &search) <= 0) return 0;
  return search.hit;
}
