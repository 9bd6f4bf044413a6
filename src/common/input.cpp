// The one reader of command input.
//
// Standard input is read with read(2) into a buffer of our own instead of
// through stdio, for one reason: while the program thinks it must know
// whether the operator (or a front end) has typed anything, and the only
// question the system can answer without blocking is "how many characters
// wait in the descriptor" (FIONREAD).  Characters that stdio had already
// pulled into its private buffer would be invisible to that question, so a
// front end that sends two lines at once would see the second ignored until
// the next line arrived.  With our own buffer InputPending() adds what we hold
// to what the system holds, and every reader below takes characters from the
// same place, so nothing is lost or read twice.
//
// Command files (any stream other than stdin) are read through stdio; nobody
// polls them.
#include "common/input.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/game.h"

char input[INPUT_SIZE];
FILE* input_stream = stdin;

static char stdin_buffer[8192];
static int stdin_head = 0;  // next character to hand out
static int stdin_tail = 0;  // one past the last character held
static bool stdin_at_end = false;
static bool stdin_typed = false;

// Lines put aside while the program thinks (HoldLine), read before the
// buffer above once it no longer thinks.
static char held_lines[8192];
static int held_head = 0;
static int held_tail = 0;
// Whether the character read last came from the lines put aside.
static bool last_from_held = false;

static bool HeldVisible() { return held_head < held_tail && !thinking; }

static bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Moves what is still unread to the front so that new input fits behind it.
static void CompactStdin() {
  if (stdin_head == 0) return;
  int held = stdin_tail - stdin_head;
  for (int i = 0; i < held; i++) stdin_buffer[i] = stdin_buffer[stdin_head + i];
  stdin_head = 0;
  stdin_tail = held;
}

// Reads from descriptor 0 into the free part of the buffer: at most `limit`
// characters (0 for as many as fit).  Blocks only when the system has nothing
// waiting.  Returns the number read; 0 marks the end of input.
static int FillStdin(int limit) {
  if (stdin_at_end) return 0;
  CompactStdin();
  int room = static_cast<int>(sizeof stdin_buffer) - stdin_tail;
  if (room <= 0) return 0;
  if (limit > 0 && limit < room) room = limit;
  for (;;) {
    ssize_t got = read(0, stdin_buffer + stdin_tail, static_cast<size_t>(room));
    if (got > 0) {
      stdin_typed = true;
      stdin_tail += static_cast<int>(got);
      return static_cast<int>(got);
    }
    if (got < 0 && errno == EINTR) continue;
    // End of input, or an error that reading again would only repeat.
    stdin_at_end = true;
    return 0;
  }
}

// A command file, a game or a collection of games is text.  A byte no text
// holds (NUL, or a control character other than the blanks and line ends)
// says the file is something else: a program, an image, random bytes.
// Read on, it would only turn garbage into commands and moves, so the file
// ends there, with a word about it.
static bool TextByte(int c) {
  return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// How many files have ended so; a word or line they cut short is no input.
static int files_ended_as_binary = 0;

// The stream reads as ended from now on: its descriptor becomes /dev/null
// and what stdio holds of it is dropped.
static void EndStream(FILE* stream, int c) {
  files_ended_as_binary++;
  printf("the file being read holds a byte that is not text (code %d); it is read no further.\n", c);
  const int descriptor = fileno(stream);
  const int null = descriptor >= 0 ? open("/dev/null", O_RDONLY) : -1;
  if (null >= 0) {
    dup2(null, descriptor);
    close(null);
    __fpurge(stream);
  } else {
    // A stream without a descriptor of its own (one in memory) has an end.
    fseek(stream, 0, SEEK_END);
  }
}

// The null device: a device, but one that ends at once, as an empty file.
static bool NullDevice(const struct stat& status) {
  struct stat null;
  return stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && status.st_rdev == null.st_rdev;
}

FILE* OpenTextFile(const char* name) {
  struct stat status;
  if (stat(name, &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      printf("%s is a folder; it is not read.\n", name);
      errno = EISDIR;
      return nullptr;
    }
    const bool device = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISSOCK(status.st_mode);
    // A device is not even opened: opening some has effects of its own.
    if (device && !NullDevice(status)) {
      printf("%s is a device, not a file; it is not read.\n", name);
      errno = ENODEV;
      return nullptr;
    }
  }
  return fopen(name, "r");
}

int ReadByte(FILE* stream) { return stream == stdin ? ReadChar(stdin) : getc(stream); }

int ReadChar(FILE* stream) {
  if (stream != stdin) {
    int c = getc(stream);
    if (c == EOF || TextByte(c)) return c;
    EndStream(stream, c);
    return EOF;
  }
  if (HeldVisible()) {
    last_from_held = true;
    int c = static_cast<unsigned char>(held_lines[held_head++]);
    if (held_head == held_tail) held_head = held_tail = 0;
    return c;
  }
  last_from_held = false;
  if (stdin_head == stdin_tail && FillStdin(0) == 0) return EOF;
  return static_cast<unsigned char>(stdin_buffer[stdin_head++]);
}

void UnreadChar(FILE* stream, int c) {
  if (c == EOF) return;
  if (stream != stdin) {
    ungetc(c, stream);
    return;
  }
  if (last_from_held) {
    // The lines put aside may have been emptied by that very character.
    if (held_head == 0 && held_tail == 0) {
      held_lines[0] = static_cast<char>(c);
      held_tail = 1;
    } else if (held_head > 0) {
      held_lines[--held_head] = static_cast<char>(c);
    }
    return;
  }
  // The character just read still sits in the buffer right before the head.
  if (stdin_head > 0) stdin_buffer[--stdin_head] = static_cast<char>(c);
}

int ReadToken(FILE* stream, char* buffer, int size) {
  const int ended_before = files_ended_as_binary;
  int c;
  do {
    c = ReadChar(stream);
  } while (c != EOF && IsSpace(c));
  if (c == EOF) {
    if (size > 0) buffer[0] = 0;
    return -1;
  }
  int length = 0;
  while (c != EOF && !IsSpace(c)) {
    if (length < size - 1) buffer[length++] = static_cast<char>(c);
    c = ReadChar(stream);
  }
  // The character that ended the token stays unread, so that a following
  // blank test sees it.
  UnreadChar(stream, c);
  if (size > 0) buffer[length] = 0;
  // A word that runs into bytes that are no text is part of no command.
  if (files_ended_as_binary != ended_before) {
    if (size > 0) buffer[0] = 0;
    return -1;
  }
  return length;
}

int ReadLine(FILE* stream, char* buffer, int size) {
  const int ended_before = files_ended_as_binary;
  int length = 0;
  int c;
  bool any = false;
  while ((c = ReadChar(stream)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == '\r') continue;
    if (length < size - 1) buffer[length++] = static_cast<char>(c);
  }
  if (size > 0) buffer[length] = 0;
  if (files_ended_as_binary != ended_before) {
    if (size > 0) buffer[0] = 0;
    return -1;
  }
  return any ? length : -1;
}

int BlankTest(FILE* stream) {
  int c = ReadChar(stream);
  if (c != ' ' && c != '\t') return 0;
  // Blanks at the end of a line are no argument: without this a command
  // typed with a trailing blank would take its argument from the next line.
  for (;;) {
    c = ReadChar(stream);
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (c == '\n' || c == EOF) return 0;
    UnreadChar(stream, c);
    return 1;
  }
}

int ReadInputChar() { return ReadChar(input_stream); }
int ReadInputToken(char* buffer, int size) { return ReadToken(input_stream, buffer, size); }
int ReadInputLine(char* buffer, int size) { return ReadLine(input_stream, buffer, size); }
int InputBlankTest() { return BlankTest(input_stream); }

int InputPending() {
  // Lines put aside come first once the program no longer thinks.
  while (HeldVisible() && IsSpace(static_cast<unsigned char>(held_lines[held_head]))) held_head++;
  if (held_head == held_tail) held_head = held_tail = 0;
  if (HeldVisible()) return held_tail - held_head + (stdin_tail - stdin_head);
  for (;;) {
    // Blanks and line ends left over after the last token are not input
    // anybody waits for; drop them so that a poller never blocks on them.
    while (stdin_head < stdin_tail && IsSpace(static_cast<unsigned char>(stdin_buffer[stdin_head])))
      stdin_head++;
    if (stdin_head < stdin_tail) {
      int waiting = 0;
      if (stdin_at_end || ioctl(0, FIONREAD, &waiting) < 0 || waiting < 0) waiting = 0;
      return stdin_tail - stdin_head + waiting;
    }
    if (stdin_at_end) return 0;
    int waiting = 0;
    if (ioctl(0, FIONREAD, &waiting) < 0) waiting = 0;
    if (waiting <= 0) {
      // Nothing waits.  If the descriptor is nevertheless readable, the input
      // has ended (the writer closed the pipe, or the file is used up); the
      // read below then answers at once and marks the end.
      struct pollfd descriptor = {0, POLLIN, 0};
      if (poll(&descriptor, 1, 0) <= 0 || !(descriptor.revents & (POLLIN | POLLHUP | POLLERR))) return 0;
      waiting = 1;
    }
    // The system holds `waiting` characters, so this read does not block.
    if (FillStdin(waiting) == 0) return 0;
  }
}

int InputAtEnd() { return stdin_at_end && stdin_head == stdin_tail && !HeldVisible(); }

int InputTyped() { return stdin_typed; }

void InputRestart() {
  stdin_head = stdin_tail = 0;
  stdin_at_end = false;
  held_head = held_tail = 0;
  last_from_held = false;
}

int HoldLine(const char* line) {
  int length = 0;
  while (line[length]) length++;
  if (held_head > 0) {
    for (int i = held_head; i < held_tail; i++) held_lines[i - held_head] = held_lines[i];
    held_tail -= held_head;
    held_head = 0;
  }
  if (held_tail + length + 1 > static_cast<int>(sizeof held_lines)) return 0;
  for (int i = 0; i < length; i++) held_lines[held_tail++] = line[i];
  held_lines[held_tail++] = '\n';
  return 1;
}

int HeldLinesWaiting() { return held_head < held_tail; }

void DropHeldLines(int (*drop)(const char* line)) {
  char kept[sizeof held_lines];
  int length = 0;
  for (int start = held_head; start < held_tail;) {
    int end = start;
    while (end < held_tail && held_lines[end] != '\n') end++;
    char line[sizeof held_lines];
    int size = end - start;
    for (int i = 0; i < size; i++) line[i] = held_lines[start + i];
    line[size] = 0;
    if (!drop(line)) {
      for (int i = 0; i < size; i++) kept[length++] = line[i];
      kept[length++] = '\n';
    }
    start = end + 1;
  }
  for (int i = 0; i < length; i++) held_lines[i] = kept[i];
  held_head = 0;
  held_tail = length;
}

int PeekToken(char* buffer, int size) {
  const char* from = stdin_buffer + stdin_head;
  const char* end = stdin_buffer + stdin_tail;
  bool complete_at_end = stdin_at_end;
  if (HeldVisible()) {
    from = held_lines + held_head;
    end = held_lines + held_tail;
    complete_at_end = true;
  }
  while (from < end && IsSpace(static_cast<unsigned char>(*from))) from++;
  int length = 0;
  while (from + length < end && !IsSpace(static_cast<unsigned char>(from[length]))) length++;
  // A token is complete once the blank or line end after it has come.
  if (length == 0 || (from + length == end && !complete_at_end)) return 0;
  int copied = length < size - 1 ? length : size - 1;
  for (int i = 0; i < copied; i++) buffer[i] = from[i];
  if (size > 0) buffer[copied] = 0;
  return copied;
}
