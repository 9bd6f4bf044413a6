// Time controls: "time" in the program's own form (moves/minutes, an optional
// secondary control, sudden death, an increment), "level" in the form chess
// interfaces send, and "time" as a clock report from a chess server.
//
// While a control is parsed tc_time and tc_secondary_time hold minutes; they
// are turned into seconds, the unit of every tc_* value, before the command
// ends.
#include <cstdlib>
#include <cstring>

#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "search/search.h"

// Limits that keep every product below in range: a control of 1000 moves in
// 100000 minutes (more than two months) is as far as anybody plays.
static constexpr int max_moves = 1000;
static constexpr int max_minutes = 100000;
static constexpr int max_increment = 3600;

// A whole decimal number of at most six digits in [low, high], or -1.
static int Count(const char* text, int low, int high) {
  int length = static_cast<int>(std::strlen(text));
  if (length == 0 || length > 6) return -1;
  for (int i = 0; i < length; i++)
    if (text[i] < '0' || text[i] > '9') return -1;
  int value = std::atoi(text);
  return value >= low && value <= high ? value : -1;
}

// Minutes, written as a number or as fields joined by ':' (base 60), or -1.
static int Minutes(const char* text) {
  int length = static_cast<int>(std::strlen(text));
  if (length == 0 || length > 12) return -1;
  for (int i = 0; i < length; i++)
    if ((text[i] < '0' || text[i] > '9') && text[i] != ':') return -1;
  int value = TtoI(text);
  return value >= 0 && value <= max_minutes ? value : -1;
}

// A time of a control as it was set: whole minutes as "5 minutes", a
// control of "level" with seconds as "30 seconds" or "1 minutes 30 seconds".
static const char* ControlTime(int seconds) {
  static char text[2][48];
  static int turn = 0;
  char* out = text[turn ^= 1];
  if (seconds % 60 == 0)
    std::snprintf(out, sizeof text[0], "%d minutes", seconds / 60);
  else if (seconds < 60)
    std::snprintf(out, sizeof text[0], "%d seconds", seconds);
  else
    std::snprintf(out, sizeof text[0], "%d minutes %d seconds", seconds / 60, seconds % 60);
  return out;
}

// Step 6 of "time": announce the control, its times given in seconds.
void AnnounceTimeControl(int primary, int secondary) {
  if (tc_sudden_death == 0) {
    Print(0, "%d moves/%s primary time control\n", tc_moves, ControlTime(primary));
    Print(0, "%d moves/%s secondary time control\n", tc_secondary_moves, ControlTime(secondary));
  } else if (tc_sudden_death == 1) {
    Print(0, " game/%s primary time control\n", ControlTime(primary));
  } else if (tc_sudden_death == 2) {
    Print(0, "%d moves/%s primary time control\n", tc_moves, ControlTime(primary));
    Print(0, "game/%s secondary time control\n", ControlTime(secondary));
  }
  if (tc_increment) Print(0, "increment %d seconds.\n", tc_increment);
}

// Step 8: the planned time per move, in whole seconds.  The console's and a
// server's controls are timed in whole seconds throughout; only the front
// ends' clocks (protocolclock.cpp) are finer, so any finer reading left by
// one is dropped here.
static void AverageTime() {
  tc_time_remaining_ms = tc_increment_ms = tc_simple_average_ms = -1;
  if (tc_increment)
    tc_simple_average_time = tc_increment - tc_operator_time;
  else
    tc_simple_average_time = (tc_time - tc_moves * tc_operator_time) / tc_moves;
}

// Parses "moves/time[/moves/time][/increment]" into the control; 0 when the
// text is not such a control, in which case nothing is changed.
static int ParseControl(const char* text) {
  char copy[TOKEN_SIZE];
  std::snprintf(copy, sizeof copy, "%s", text);
  char* field[6];
  int fields = 0;
  for (char* p = copy;; p++) {
    if (fields == 6) return 0;
    field[fields++] = p;
    p = std::strchr(p, '/');
    if (!p) break;
    *p = 0;
  }
  // Two fields (primary control only), four (primary and secondary) or five
  // (and an increment).  A third field without a fourth names a secondary
  // number of moves with no time for them: not a control.
  if (fields != 2 && fields != 4 && fields != 5) return 0;
  int moves = 0, sudden_death = 0;
  if (std::strcmp(field[0], "sd") == 0) {
    sudden_death = 1;
    moves = 1000;
  } else if ((moves = Count(field[0], 1, max_moves)) < 0) {
    return 0;
  }
  int minutes = Minutes(field[1]);
  if (minutes < 0) return 0;
  int secondary_moves = moves, secondary_minutes = minutes, increment = 0;
  if (fields >= 4) {
    if (std::strcmp(field[2], "sd") == 0) {
      sudden_death = 2;
      secondary_moves = 1000;
    } else if ((secondary_moves = Count(field[2], 1, max_moves)) < 0) {
      return 0;
    }
    if ((secondary_minutes = Minutes(field[3])) < 0) return 0;
    if (fields == 5 && (increment = Count(field[4], 0, max_increment)) < 0) return 0;
  }
  tc_sudden_death = sudden_death;
  tc_moves = moves;
  tc_time = minutes;
  tc_secondary_moves = secondary_moves;
  tc_secondary_time = secondary_minutes;
  tc_increment = increment;
  return 1;
}

int OptionTime(OptionValues& values) {
  char value[TOKEN_SIZE];
  // Step 1: from a chess server, the program's own clock in centiseconds.
  if (ics) {
    int centiseconds;
    if (!NumberSetting(values, "time centiseconds", &centiseconds)) return 1;
    // The clock is kept in whole seconds, as the console's own.
    tc_time_remaining = centiseconds > 0 ? centiseconds / 100 : 0;
    tc_time_remaining_ms = -1;
    if (log_file)
      fprintf(log_file, "time remaining: %s (pellik).\n",
              DisplayTime(static_cast<unsigned>(tc_time_remaining) * 10));
    return 1;
  }
  if (Busy()) return 2;
  SettingArgument(values, value);
  // Step 2: the clock to read.
  if (std::strcmp(value, "cpu") == 0) {
    time_type = 0;
    Print(0, "using cpu time\n");
    return 1;
  }
  if (std::strcmp(value, "elapsed") == 0) {
    time_type = 1;
    Print(0, "using elapsed time\n");
    return 1;
  }
  // Step 3: start from the standard control; step 4: the new one.
  tc_moves = 60;
  tc_time = 1800;
  tc_moves_remaining = 60;
  tc_time_remaining = 1800;
  tc_secondary_moves = 60;
  tc_secondary_time = 1800;
  tc_increment = 0;
  tc_sudden_death = 0;
  int usage = !std::strchr(value, '/') || !ParseControl(value);
  // A mistyped control would otherwise pass for a chosen one of thirty
  // hours; the lines that follow say what is set instead.
  if (usage && value[0])
    Print(0, "\"%s\" is not understood; the time control is set to:\n", value);
  else if (usage)
    Print(0, "no time control given; the time control is set to:\n");
  // Steps 5 to 9: the clocks from the control, announced, in seconds.
  tc_moves_remaining = tc_moves;
  tc_time_remaining = tc_time;
  AnnounceTimeControl(60 * tc_time, 60 * tc_secondary_time);
  tc_time *= 60;
  tc_secondary_time *= 60;
  tc_time_remaining *= 60;
  AverageTime();
  if (usage) puts("usage:  time nmoves/ntime [nmoves/ntime] increment");
  return 1;
}

// "level moves minutes increment": moves 0 means the whole game.  Minutes may
// carry seconds ("0:30" is half a minute).
int OptionLevel(OptionValues& values) {
  char text[3][TOKEN_SIZE];
  for (auto& word : text) SettingArgument(values, word);
  int moves = Count(text[0], 0, max_moves);
  int increment = Count(text[2], 0, max_increment);
  int seconds = -1;
  if (const char* colon = std::strchr(text[1], ':')) {
    char minutes[TOKEN_SIZE];
    std::snprintf(minutes, sizeof minutes, "%.*s", static_cast<int>(colon - text[1]), text[1]);
    int m = Count(minutes, 0, max_minutes), s = Count(colon + 1, 0, 59);
    if (m >= 0 && s >= 0) seconds = m * 60 + s;
  } else {
    int m = Count(text[1], 0, max_minutes);
    if (m >= 0) seconds = m * 60;
  }
  if (moves < 0 || seconds < 0 || increment < 0) {
    puts("usage:  level moves minutes increment");
    return 1;
  }
  // A control in moves is never sudden death, whatever the last one was.
  if (moves == 0) {
    tc_sudden_death = 1;
    moves = 1000;
  } else {
    tc_sudden_death = 0;
  }
  tc_moves = moves;
  tc_moves_remaining = moves;
  tc_increment = increment;
  tc_secondary_moves = tc_moves;
  AnnounceTimeControl(seconds, seconds);
  tc_time = seconds;
  tc_secondary_time = seconds;
  tc_time_remaining = seconds;
  AverageTime();
  return 1;
}
