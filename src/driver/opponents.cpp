// "name": who the opponent is.  Against known computers the program varies
// its book more and reports its thinking; against strong players it plays
// the most solid lines and holds on longer before resigning or offering a
// draw.  Handles are compared in lower case.
#include <cstring>

#include "book/book.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/start.h"
#include "search/search.h"

static constexpr int max_handles = 100;
static constexpr int max_handle_length = 19;

static constexpr const char* computer_list[] = {
    "deepnoodle", "brassrook",   "cogwobble",    "pawnmangle", "checkmatica",
    "knightlamp", "bitboardbob", "siliconsnail", "rookwhirl",  "tempohog",
};
static constexpr const char* GM_list[] = {
    "grandpatzer", "endgamewizard", "sicilianfox", "kingstroller", "queensgambit",
};
static constexpr const char* IM_list[] = {
    "tacticaltom", "pawnstormer", "fianchettofan", "bishoppair", "rookliftrita",
};
static constexpr int number_of_computers = sizeof computer_list / sizeof computer_list[0];
static constexpr int number_of_GMs = sizeof GM_list / sizeof GM_list[0];
static constexpr int number_of_IMs = sizeof IM_list / sizeof IM_list[0];

static_assert(number_of_computers <= max_handles && number_of_GMs <= max_handles &&
              number_of_IMs <= max_handles);

static constexpr bool HandlesFit(const char* const* list, int count) {
  for (int i = 0; i < count; i++) {
    int length = 0;
    for (const char* p = list[i]; *p; p++, length++)
      if (*p >= 'A' && *p <= 'Z') return false;
    if (length > max_handle_length) return false;
  }
  return true;
}
static_assert(HandlesFit(computer_list, number_of_computers) && HandlesFit(GM_list, number_of_GMs) &&
              HandlesFit(IM_list, number_of_IMs));

static bool Listed(const char* const* list, int count, const char* handle) {
  for (int i = 0; i < count; i++)
    if (std::strcmp(list[i], handle) == 0) return true;
  return false;
}

int OptionName(OptionValues&) {
  // The server types the handle, so it comes from standard input even when
  // commands are being read from a file.
  char handle[TOKEN_SIZE];
  if (ReadToken(stdin, handle, sizeof handle) < 0) handle[0] = 0;
  std::snprintf(opponents_name, sizeof opponents_name, "%s", handle);
  Print(0, "Pellik %s vs %s\n", version, opponents_name);
  for (char* p = opponents_name; *p; p++)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  // Every list is searched; a handle in two lists gets the later treatment.
  if (Listed(computer_list, number_of_computers, opponents_name)) {
    book_random = 2;
    book_absolute_lower_bound = 2;
    kibitz = 4;
    Print(1, "playing a computer!\n");
  }
  if (Listed(GM_list, number_of_GMs, opponents_name)) {
    Print(1, "playing a GM!\n");
    book_random = 2;
    resign = 5;
    resign_count = 6;
    draw_count = 6;
    kibitz = 0;
  }
  if (Listed(IM_list, number_of_IMs, opponents_name)) {
    Print(1, "playing a IM!\n");
    book_random = 3;
    resign = 6;
    resign_count = 8;
    draw_count = 8;
    kibitz = 0;
  }
  return 1;
}
