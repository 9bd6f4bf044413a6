// The game state every layer shares, with the values the program starts with.
#include "common/game.h"

// Constant initialisers put White to move at move 1 with no search under way, already in force
// before any constructor or main runs.
int wtm = 1;
int move_number = 1;
int root_wtm = 1;

std::uint64_t repetition_list[REPETITION_LIST_SIZE];
int repetition_head = 0;

int opening = 1, middle_game = 0, end_game = 0;

int tc_moves = 60, tc_time = 1800, tc_moves_remaining = 60, tc_time_remaining = 1800;
int tc_secondary_moves = 30, tc_secondary_time = 900, tc_increment = 0, tc_sudden_death = 0;
int tc_simple_average_time = 30;
long long tc_time_remaining_ms = -1, tc_increment_ms = -1, tc_simple_average_ms = -1;
int time_type = 1;
int tc_time_remaining_opponent = 0;
int tc_clocks_known = 1;
volatile std::sig_atomic_t end_signal = 0;
int opponent_start_time = 0, opponent_end_time = 0;
int program_start_time = 0, program_end_time = 0;
int default_draw_score = 0;

int thinking = 0;
int pondering = 0;
int analyze_mode = 0;
int abort_search = 0;
int ics = 0;
int over = 0;
