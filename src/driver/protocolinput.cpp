// The front end's lines, with the queue for lines that arrive while the
// program thinks.
//
// A front end speaks in lines.  While no search runs, the protocols read
// them here one by one.  While a search runs, the search's input poll reads
// the first word of a line and hands it to Option(), which in a protocol
// passes it straight to ProtocolCommand(): the rest of the line is read and
// the protocol either obeys at once (a clock report, "isready", a ping while
// pondering), turns the ponder search into the real search (the predicted
// move), or stops the search and queues the line for the protocol's loop.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/input.h"
#include "common/output.h"
#include "driver/protocol.h"

// Lines waiting to be obeyed, each ended by a newline, oldest first.
static char queue_text[1 << 18];
static int queue_used = 0;

void ProtocolQueue(const char* line) {
  int length = static_cast<int>(std::strlen(line));
  if (queue_used + length + 1 > static_cast<int>(sizeof queue_text)) {
    // Only a front end that floods the program during one search gets here.
    if (log_file) fprintf(log_file, "line dropped, too much input during a search: %s\n", line);
    return;
  }
  std::memcpy(queue_text + queue_used, line, static_cast<std::size_t>(length));
  queue_used += length;
  queue_text[queue_used++] = '\n';
}

void ProtocolQueueFront(const char* line) {
  int length = static_cast<int>(std::strlen(line));
  if (queue_used + length + 1 > static_cast<int>(sizeof queue_text)) return;
  std::memmove(queue_text + length + 1, queue_text, static_cast<std::size_t>(queue_used));
  std::memcpy(queue_text, line, static_cast<std::size_t>(length));
  queue_text[length] = '\n';
  queue_used += length + 1;
}

int ProtocolQueued() { return queue_used > 0; }

// Whether the program waits for the front end's next line.  It is set
// before a signal is looked for, so that no signal finds the program about
// to wait without being seen: one that came before is seen here, one that
// comes later finds the program waiting.
static volatile std::sig_atomic_t waiting_for_line = 0;

int ProtocolWaiting() { return waiting_for_line; }

// The line read last, for the log of a game that it begins.
static char last_line[PROTOCOL_LINE_SIZE];

static int Remember(const char* line, int length) {
  std::snprintf(last_line, sizeof last_line, "%s", line);
  return length;
}

void ProtocolLogLastLine() {
  if (!log_file || !last_line[0]) return;
  fprintf(log_file, "< %s\n", last_line);
  LogCheck();
}

int ProtocolReadLine(char* line, int size) {
  if (queue_used > 0) {
    char* end = static_cast<char*>(std::memchr(queue_text, '\n', static_cast<std::size_t>(queue_used)));
    int length = static_cast<int>(end - queue_text);
    int kept = length < size - 1 ? length : size - 1;
    std::memcpy(line, queue_text, static_cast<std::size_t>(kept));
    line[kept] = 0;
    queue_used -= length + 1;
    std::memmove(queue_text, end + 1, static_cast<std::size_t>(queue_used));
    return Remember(line, kept);
  }
  waiting_for_line = 1;
  ProtocolCheckSignal();
  int length = ReadLine(stdin, line, size);
  waiting_for_line = 0;
  if (length < 0) return -1;
  if (log_file) {
    fprintf(log_file, "< %s\n", line);
    LogCheck();
  }
  return Remember(line, length);
}

const char* ProtocolSplit(const char* line, char* word, int size) {
  while (*line == ' ' || *line == '\t') line++;
  int n = 0;
  while (*line && *line != ' ' && *line != '\t') {
    if (n < size - 1) word[n++] = *line;
    line++;
  }
  word[n] = 0;
  while (*line == ' ' || *line == '\t') line++;
  return line;
}

int ProtocolCommand(const char* word) {
  static char rest[PROTOCOL_LINE_SIZE], line[PROTOCOL_LINE_SIZE + TOKEN_SIZE];
  // The poll read the first word; the blank or line end after it is still
  // unread, so the rest of the line follows as it was sent.
  if (ReadLine(stdin, rest, sizeof rest) < 0) rest[0] = 0;
  std::snprintf(line, sizeof line, "%s%s", word, rest);
  if (log_file) {
    fprintf(log_file, "< %s\n", line);
    LogCheck();
  }
  if (protocol_mode == protocol_xboard)
    XboardDuringSearch(line);
  else
    UciDuringSearch(line);
  return 1;
}
