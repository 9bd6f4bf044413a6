// Files written whole or not at all.
//
// A new text never goes straight into the file it replaces: a program that
// is stopped, a disk that fills up or a line that turns out to be bad would
// leave the old content gone and the new one cut short.  The text goes to a
// temporary file in the target's own folder (so that the final rename stays
// within one file system); where the system offers it, that file has no name
// at all until the text is complete (O_TMPFILE), so that not even kill -9
// can leave it behind.  Only after every write, the flush, the sync and the
// close have succeeded is it given a name and renamed over the target, in
// one step that either happens or does not.
//
// While a temporary file or folder exists, a handler for the signals that
// end the program (SIGINT, SIGTERM, SIGHUP) removes it, then hands the
// signal on: to the handler that was there before (a front end's, which may
// end the program in its own way), or to the system's default action.  A
// signal the program ignores stays ignored.  The handler goes again when the
// last temporary file has gone, and the previous actions are put back.
//
// Temporary names carry the process number ("out.epd.part-PID-XXXXXX",
// "book.bin.build-PID-XXXXXX"), so that a later run can tell the leftovers
// of a process that no longer exists (one killed outright) and remove them.
#include "common/wholefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

char whole_file_reason[WHOLE_REASON_SIZE];

namespace {

enum class Kind : int { none, file, folder, append };

// One temporary thing the signal handler must undo.  The handler reads these
// fields, so each entry is complete before `kind` is set and `kind` is
// cleared before the entry is reused.
struct Temporary {
  volatile Kind kind;
  FILE* stream;
  int descriptor;                // the append's file, or an unnamed file's
  bool direct;                   // a device or pipe, written in place
  bool unnamed;                  // no name yet (O_TMPFILE)
  bool created;                  // the append made the file
  off_t length;                  // the append's old length
  char target[WHOLE_PATH_SIZE];  // the file being replaced or added to
  char path[WHOLE_PATH_SIZE];    // the temporary file or folder
};

constexpr int TEMPORARY_SLOTS = 8;
constexpr int SIGNAL_COUNT = 3;
constexpr int signals[SIGNAL_COUNT] = {SIGINT, SIGTERM, SIGHUP};
static_assert(SIGNAL_COUNT == sizeof signals / sizeof signals[0]);

Temporary temporaries[TEMPORARY_SLOTS];
constexpr int PROTECTED_SLOTS = 4;
FILE* const* protected_streams[PROTECTED_SLOTS];
struct sigaction previous[SIGNAL_COUNT];
bool installed[SIGNAL_COUNT];
int armed_count = 0;

void SetReason(const char* name, const char* what) {
  std::snprintf(whole_file_reason, sizeof whole_file_reason, "%s %s; it is not replaced.", name, what);
}

// Async-signal-safe: removes every entry of a folder, then the folder.  The
// folder is read again after a pass that removed something, because removing
// entries while the folder is read may hide some from that reading.
void RemoveFolderNow(const char* folder) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < 8; pass++) {
      bool removed = false;
      lseek(fd, 0, SEEK_SET);
      for (;;) {
        long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long at = 0; at < got;) {
          // struct linux_dirent64: inode (8), offset (8), record length (2),
          // type (1), then the name.
          unsigned short length;
          std::memcpy(&length, buffer + at + 16, sizeof length);
          const char* entry = buffer + at + 19;
          if (std::strcmp(entry, ".") != 0 && std::strcmp(entry, "..") != 0 && unlinkat(fd, entry, 0) == 0)
            removed = true;
          at += length;
        }
      }
      if (!removed) break;
    }
    close(fd);
  }
  rmdir(folder);
}

// Async-signal-safe: undoes one entry.
void Undo(Temporary& t) {
  switch (t.kind) {
    case Kind::file:
      if (!t.unnamed && !t.direct) unlink(t.path);
      break;
    case Kind::folder: RemoveFolderNow(t.path); break;
    case Kind::append:
      if (t.created)
        unlink(t.target);
      else
        ftruncate(t.descriptor, t.length);
      break;
    case Kind::none: break;
  }
}

void OnSignal(int number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  for (Temporary& t : temporaries) {
    if (t.kind == Kind::none) continue;
    Undo(t);
    // The entry is spent: a handler before ours may return, and the command
    // then finds its file gone and fails.
    t.path[0] = 0;
    t.created = false;
    t.length = -1;
  }
  int which = 0;
  while (which < SIGNAL_COUNT && signals[which] != number) which++;
  const struct sigaction& before = previous[which < SIGNAL_COUNT ? which : 0];
  if (which < SIGNAL_COUNT && (before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
    before.sa_sigaction(number, info, context);
  } else if (which < SIGNAL_COUNT && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(number);
  } else {
    // The default action, once this handler has returned.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(number);
  }
  errno = saved_errno;
}

// The signals are held off while the table of temporaries changes.
struct SignalsHeld {
  sigset_t saved;
  SignalsHeld() {
    sigset_t block;
    sigemptyset(&block);
    for (int number : signals) sigaddset(&block, number);
    sigprocmask(SIG_BLOCK, &block, &saved);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved, nullptr); }
};

void InstallHandler() {
  for (int i = 0; i < SIGNAL_COUNT; i++) {
    installed[i] = false;
    struct sigaction current;
    if (sigaction(signals[i], nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int other : signals) sigaddset(&action.sa_mask, other);
    if (sigaction(signals[i], &action, &previous[i]) == 0) installed[i] = true;
  }
}

void RestoreHandler() {
  for (int i = 0; i < SIGNAL_COUNT; i++)
    if (installed[i]) sigaction(signals[i], &previous[i], nullptr);
}

// Takes a free entry (signals held by the caller); nullptr when none.
Temporary* TakeSlot() {
  for (Temporary& t : temporaries)
    if (t.kind == Kind::none) {
      t.stream = nullptr;
      t.descriptor = -1;
      t.direct = t.unnamed = t.created = false;
      t.length = -1;
      t.target[0] = t.path[0] = 0;
      return &t;
    }
  return nullptr;
}

void Arm(Temporary& t, Kind kind) {
  if (armed_count++ == 0) InstallHandler();
  t.kind = kind;
}

void Disarm(Temporary& t) {
  t.kind = Kind::none;
  if (--armed_count == 0) RestoreHandler();
}

Temporary* SlotOf(FILE* stream) {
  for (Temporary& t : temporaries)
    if (t.kind == Kind::file && t.stream == stream) return &t;
  return nullptr;
}

// The folder part of a path ("." for a bare name) and the last part.
void SplitPath(const char* path, char* folder, int size, const char** base) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    std::snprintf(folder, static_cast<size_t>(size), ".");
    *base = path;
  } else if (slash == path) {
    std::snprintf(folder, static_cast<size_t>(size), "/");
    *base = slash + 1;
  } else {
    std::snprintf(folder, static_cast<size_t>(size), "%.*s", static_cast<int>(slash - path), path);
    *base = slash + 1;
  }
}

// Makes the changes of a folder (a rename) last; failures are no failure of
// the write, whose file is already synced.
void SyncFolderOf(const char* path) {
  char folder[WHOLE_PATH_SIZE];
  const char* base;
  SplitPath(path, folder, sizeof folder, &base);
  int fd = open(folder, O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Removes what processes that are gone left beside `target`: entries named
// "BASE.WORD-PID-..." whose process no longer exists.
void RemoveLeftovers(const char* target, const char* word) {
  char folder[WHOLE_PATH_SIZE];
  const char* base;
  SplitPath(target, folder, sizeof folder, &base);
  char prefix[WHOLE_PATH_SIZE];
  int prefix_length = std::snprintf(prefix, sizeof prefix, "%s.%s-", base, word);
  if (prefix_length <= 0 || prefix_length >= static_cast<int>(sizeof prefix)) return;
  DIR* dir = opendir(folder);
  if (!dir) return;
  while (struct dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix, static_cast<size_t>(prefix_length)) != 0) continue;
    char* end;
    long pid = std::strtol(entry->d_name + prefix_length, &end, 10);
    if (end == entry->d_name + prefix_length || *end != '-' || pid <= 0 || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    char path[WHOLE_PATH_SIZE];
    if (std::snprintf(path, sizeof path, "%s/%s", folder, entry->d_name) >= static_cast<int>(sizeof path))
      continue;
    struct stat status;
    if (lstat(path, &status) != 0) continue;
    if (S_ISDIR(status.st_mode))
      RemoveFolderNow(path);
    else
      unlink(path);
    if (lstat(path, &status) != 0)
      printf("removed %s, left behind by a run that was stopped.\n", base == target ? entry->d_name : path);
  }
  closedir(dir);
}

// The file that writing `name` replaces: `name` itself, or the file a link
// names.  0 with the reason when it may not be replaced.  `status` is the
// target's, or st_mode 0 when there is none yet.
int ResolveTarget(const char* name, char* target, struct stat* status) {
  whole_file_reason[0] = 0;
  if (!name[0]) {
    std::snprintf(whole_file_reason, sizeof whole_file_reason, "no file name given.");
    return 0;
  }
  if (std::snprintf(target, WHOLE_PATH_SIZE, "%s", name) >= WHOLE_PATH_SIZE - 32) {
    SetReason(name, "is too long a name");
    return 0;
  }
  struct stat link;
  std::memset(status, 0, sizeof *status);
  if (lstat(name, &link) != 0) return 1;  // a new file
  if (S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (stat(name, status) != 0 || !realpath(name, resolved)) {
      SetReason(name, "is a link to a file that does not exist");
      return 0;
    }
    if (std::snprintf(target, WHOLE_PATH_SIZE, "%s", resolved) >= WHOLE_PATH_SIZE - 32) {
      SetReason(name, "is too long a name");
      return 0;
    }
  } else {
    *status = link;
  }
  if (S_ISDIR(status->st_mode)) {
    SetReason(name, "is a folder");
    return 0;
  }
  for (FILE* const* stream : protected_streams) {
    struct stat own;
    if (stream && *stream && fstat(fileno(*stream), &own) == 0 && own.st_dev == status->st_dev &&
        own.st_ino == status->st_ino) {
      std::snprintf(whole_file_reason, sizeof whole_file_reason,
                    "%s is this game's log or game file; it is not written.", name);
      return 0;
    }
  }
  if (S_ISREG(status->st_mode) && ((status->st_mode & 0222) == 0 || access(target, W_OK) != 0)) {
    SetReason(name, "is read-only");
    return 0;
  }
  if (!S_ISREG(status->st_mode) && !S_ISCHR(status->st_mode) && !S_ISFIFO(status->st_mode)) {
    SetReason(name, "is no file");
    return 0;
  }
  return 1;
}

mode_t NewFileMode() {
  mode_t mask = umask(022);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// A unique temporary name beside the target; 0 when it does not fit.
int TemporaryName(const char* target, const char* word, char* path) {
  return std::snprintf(path, WHOLE_PATH_SIZE, "%s.%s-%ld-XXXXXX", target, word, static_cast<long>(getpid())) <
         WHOLE_PATH_SIZE;
}

// Gives an unnamed file its temporary name.
int NameUnnamed(Temporary& t) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", t.descriptor);
  for (int attempt = 0; attempt < 100; attempt++) {
    char path[WHOLE_PATH_SIZE];
    if (!TemporaryName(t.target, "part", path)) return 0;
    // The six letters of the template, from the clock and the attempt.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long seed = static_cast<unsigned long>(getpid()) * 2654435761UL ^
                         static_cast<unsigned long>(time(nullptr)) ^
                         static_cast<unsigned long>(attempt) * 40503UL;
    char* x = path + std::strlen(path) - 6;
    for (int i = 0; i < 6; i++, seed /= 36) x[i] = letters[seed % 36];
    {
      SignalsHeld held;
      std::snprintf(t.path, sizeof t.path, "%s", path);
      t.unnamed = false;
      if (linkat(AT_FDCWD, proc, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return 1;
      t.unnamed = true;
      t.path[0] = 0;
    }
    if (errno != EEXIST) return 0;
  }
  return 0;
}

}  // namespace

void WholeFileProtect(FILE* const* stream) {
  for (FILE* const*& slot : protected_streams) {
    if (slot == stream) return;
    if (!slot) {
      slot = stream;
      return;
    }
  }
}

int WholeFileWritable(const char* name) {
  char target[WHOLE_PATH_SIZE];
  struct stat status;
  return ResolveTarget(name, target, &status);
}

FILE* WholeFileOpen(const char* name) {
  char target[WHOLE_PATH_SIZE];
  struct stat status;
  if (!ResolveTarget(name, target, &status)) return nullptr;
  SignalsHeld held;
  Temporary* t = TakeSlot();
  if (!t) {
    std::snprintf(whole_file_reason, sizeof whole_file_reason, "too many files are being written at once.");
    return nullptr;
  }
  std::snprintf(t->target, sizeof t->target, "%s", target);
  // A device or a pipe cannot be replaced: it is written as it is.
  if (status.st_mode && !S_ISREG(status.st_mode)) {
    t->direct = true;
    t->stream = std::fopen(target, "w");
    if (!t->stream) return nullptr;
    Arm(*t, Kind::file);
    return t->stream;
  }
  RemoveLeftovers(target, "part");
  const mode_t mode = status.st_mode ? static_cast<mode_t>(status.st_mode & 07777) : NewFileMode();
  char folder[WHOLE_PATH_SIZE];
  const char* base;
  SplitPath(target, folder, sizeof folder, &base);
  int fd = -1;
#ifdef O_TMPFILE
  // A file without a name cannot be left behind; naming it needs /proc.
  if (access("/proc/self/fd", X_OK) == 0) {
    fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) t->unnamed = true;
  }
#endif
  if (fd < 0) {
    if (!TemporaryName(target, "part", t->path)) return nullptr;
    fd = mkostemp(t->path, O_CLOEXEC);
    if (fd < 0) {
      t->path[0] = 0;
      return nullptr;
    }
  }
  t->descriptor = fd;
  // The new file keeps the old one's permissions and, where allowed, owner.
  fchmod(fd, mode);
  if (status.st_mode && fchown(fd, status.st_uid, status.st_gid) != 0) {
    // Not the owner: the file becomes the writer's, as a new file would.
  }
  t->stream = fdopen(fd, "w");
  if (!t->stream) {
    close(fd);
    if (!t->unnamed) unlink(t->path);
    return nullptr;
  }
  Arm(*t, Kind::file);
  return t->stream;
}

int WholeFileCommit(FILE* stream) {
  Temporary* t = SlotOf(stream);
  if (!t) return 0;
  whole_file_reason[0] = 0;
  bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  if (t->direct) {
    if (std::fclose(stream) != 0) ok = false;
    SignalsHeld held;
    Disarm(*t);
    return ok;
  }
  if (ok && fsync(fileno(stream)) != 0) ok = false;
  if (ok && t->unnamed && !NameUnnamed(*t)) ok = false;
  if (std::fclose(stream) != 0) ok = false;
  SignalsHeld held;
  // A signal that a handler before ours survived has removed the file.
  if (!t->unnamed && !t->path[0]) ok = false;
  if (ok && rename(t->path, t->target) != 0) ok = false;
  if (!ok && !t->unnamed && t->path[0]) unlink(t->path);
  if (ok) SyncFolderOf(t->target);
  Disarm(*t);
  return ok;
}

void WholeFileAbandon(FILE* stream) {
  Temporary* t = SlotOf(stream);
  if (!t) return;
  std::fclose(stream);
  SignalsHeld held;
  if (!t->unnamed && !t->direct && t->path[0]) unlink(t->path);
  Disarm(*t);
}

int WholeFileAppend(const char* name, const void* text, std::size_t size) {
  char target[WHOLE_PATH_SIZE];
  struct stat status;
  if (!ResolveTarget(name, target, &status)) return 0;
  SignalsHeld held;
  Temporary* t = TakeSlot();
  if (!t) return 0;
  std::snprintf(t->target, sizeof t->target, "%s", target);
  bool exists = status.st_mode != 0;
  int fd = open(target, O_WRONLY | O_APPEND | O_CLOEXEC | (exists ? 0 : O_CREAT | O_EXCL), 0666);
  if (fd < 0) return 0;
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
    close(fd);
    if (!exists) unlink(target);
    return 0;
  }
  t->descriptor = fd;
  t->created = !exists;
  t->length = opened.st_size;
  Arm(*t, Kind::append);
  bool ok = true;
  {
    // The write itself may be stopped: the handler then cuts the file back.
    sigset_t saved;
    sigprocmask(SIG_SETMASK, &held.saved, &saved);
    const char* from = static_cast<const char*>(text);
    std::size_t left = size;
    while (left > 0) {
      ssize_t wrote = write(fd, from, left);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        ok = false;
        break;
      }
      from += wrote;
      left -= static_cast<std::size_t>(wrote);
    }
    if (ok && fsync(fd) != 0) ok = false;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
  }
  if (t->length < 0 && !t->created) ok = false;  // undone by a signal
  if (!ok) {
    if (t->created)
      unlink(target);
    else if (t->length >= 0)
      ftruncate(fd, t->length);
  }
  if (close(fd) != 0) ok = false;
  Disarm(*t);
  return ok ? 1 : -1;
}

int WholeFolderBegin(const char* name, char* folder, int size) {
  {
    char target[WHOLE_PATH_SIZE];
    struct stat status;
    if (!ResolveTarget(name, target, &status)) return 0;
  }
  RemoveLeftovers(name, "build");
  char path[WHOLE_PATH_SIZE];
  if (!TemporaryName(name, "build", path) || static_cast<int>(std::strlen(path)) >= size) return 0;
  SignalsHeld held;
  Temporary* t = TakeSlot();
  if (!t) return 0;
  // The handler is in place before the folder exists.
  std::snprintf(t->path, sizeof t->path, "%s", path);
  Arm(*t, Kind::folder);
  if (!mkdtemp(t->path)) {
    t->path[0] = 0;
    Disarm(*t);
    return 0;
  }
  std::snprintf(folder, static_cast<size_t>(size), "%s", t->path);
  return 1;
}

void WholeFolderEnd(const char* folder) {
  SignalsHeld held;
  for (Temporary& t : temporaries)
    if (t.kind == Kind::folder && std::strcmp(t.path, folder) == 0) {
      RemoveFolderNow(t.path);
      Disarm(t);
      return;
    }
}

int WholeFolderInstall(const char* file, const char* name) {
  char target[WHOLE_PATH_SIZE];
  struct stat status;
  if (!ResolveTarget(name, target, &status)) return 0;
  if (status.st_mode && !S_ISREG(status.st_mode)) {
    SetReason(name, "is no plain file");
    return 0;
  }
  if (status.st_mode) chmod(file, status.st_mode & 07777);
  if (rename(file, target) != 0) return 0;
  SyncFolderOf(target);
  return 1;
}
