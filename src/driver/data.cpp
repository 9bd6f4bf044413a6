// Game state and settings, with the values the program starts with.
#include "driver/driver.h"

// With White to move at move 1, the half-move count 2 * move_number - wtm - 1 starts at 0, the
// first slot of the game file.
int wtm = 1;
int move_number = 1;
char input[INPUT_SIZE];
FILE* input_stream = stdin;
FILE* log_file = nullptr;
FILE* history_file = nullptr;
int log_id = 1;
int force = 0;
int ics = 0;
int do_ponder = 1;
// 0 means no predicted move; Analyze and AnnotateGame clear it together with ponder_completed
// before they search.
Move ponder_move = 0;
int ponder_completed = 0;
int made_predicted_move = 0;
int over = 0;
int thinking = 0;
int last_search_value = 0;
int opponent_start_time = 0, opponent_end_time = 0;
int program_start_time = 0, program_end_time = 0;
int kibitz = 0, whisper = 0;
char whisper_text[WHISPER_TEXT_SIZE];
int whisper_depth = 0, whisper_value = 0;
int nodes_searched = 0, nodes_per_second = 1000, cpu_percent = 0;
char audible_alarm = 7;

int verbosity_level = 9;
int ansi = 1;
int default_draw_score = 0;
int check_extensions = 1;
int quiescence_checks = 2;
int recapture_extensions = 1;
int show_book = 0;
int resign = 5;
int resign_count = 10;
int draw_count = 10;
// The starting values agree with each other: 60 moves in 1800 and then 30 in 900 both come to 30 a
// move, the value of tc_simple_average_time.
int tc_moves = 60, tc_time = 1800, tc_moves_remaining = 60, tc_time_remaining = 1800;
int tc_secondary_moves = 30, tc_secondary_time = 900, tc_increment = 0, tc_sudden_death = 0;
int tc_simple_average_time = 30;
int time_type = 1;
int tc_time_remaining_opponent = 0;
char opponents_name[128];
int noise_level = 500;
int null_depth = 2;
Move search_move = 0;
// 0 sets no depth limit; Analyze then searches only while standard input can still deliver
// something to stop it.
int search_depth = 0;
int search_time_limit = 0;
int show_extensions = 0;
int trace_level = 0;

// Front-end protocols: xboard and UCI.
int protocol_mode = protocol_console;
