// Files written whole or not at all.  Every command that writes a file the
// user keeps (a game score, an EPD file, a book) goes through these routines:
// the text goes to a temporary file beside the target, every write, the
// flush, the sync and the close are checked, and only then is the temporary
// file renamed over the target.  A failure, or a signal that ends the
// program (SIGINT, SIGTERM, SIGHUP), removes the temporary file and leaves
// the target as it was.  Defined in common/wholefile.cpp.
#ifndef PELLIK_COMMON_WHOLEFILE_H
#define PELLIK_COMMON_WHOLEFILE_H

#include <cstddef>
#include <cstdio>

inline constexpr int WHOLE_PATH_SIZE = 1100;  // room for any path and a suffix
inline constexpr int WHOLE_REASON_SIZE = 1200;

// Why a target cannot be written, as a sentence of its own ("x is a folder;
// it is not replaced."); empty when the reason is only that the file could
// not be created or written.  Filled by every routine below that fails.
extern char whole_file_reason[WHOLE_REASON_SIZE];

// Opens a stream whose text replaces `name` once WholeFileCommit succeeds.
// Refused (nullptr, with the reason) for a folder, a read-only file, a link
// to nothing and a place where no file can be made.  A link to a file
// replaces the file it names; a device or a pipe is written directly.
FILE* WholeFileOpen(const char* name);
// Writes the stream out: flush, sync, close and rename, each checked.
// Returns 1 when `name` now holds the whole text; 0 when it is unchanged.
int WholeFileCommit(FILE* stream);
// Gives the text up: the target stays as it was.
void WholeFileAbandon(FILE* stream);

// Adds `size` bytes at the end of `name` (made when missing) in one write,
// synced.  On any failure, and on a signal during the write, the file is cut
// back to its old length (a file made here is removed).  1 on success, 0
// when the file cannot be opened (or may not be written: see the reason),
// -1 when the text could not be written.
int WholeFileAppend(const char* name, const void* text, std::size_t size);

// A folder of temporary files beside `name` ("name.build-PID-XXXXXX"),
// removed with everything in it by WholeFolderEnd or by a signal that ends
// the program.  Folders of earlier runs whose process is gone are removed
// first, and said so.  Returns 1 and the folder's path, or 0.
int WholeFolderBegin(const char* name, char* folder, int size);
void WholeFolderEnd(const char* folder);
// Renames `file` (in a folder of WholeFolderBegin) over `name`, synced,
// after the same checks as WholeFileOpen.  1 on success.
int WholeFolderInstall(const char* file, const char* name);

// Files no command may replace or add to: the file `*stream` names at the
// moment of the check (the game's own log and game file), by whatever path
// the command names it.  Up to four such streams.
void WholeFileProtect(FILE* const* stream);

// The checks of WholeFileOpen alone: 1 when `name` may be replaced, else 0
// with the reason.
int WholeFileWritable(const char* name);

#endif  // PELLIK_COMMON_WHOLEFILE_H
