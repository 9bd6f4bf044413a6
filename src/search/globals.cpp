// Search state, with the values the program starts with.
#include "search/search.h"

// Holds the state that the iterations, move pickers, table probe and input polling share instead
// of passing it as arguments. Arrays of MAX_PLY are indexed by ply, with the root at ply 1.
// Iterate resets the counters and the root window for each search but leaves the history tables as
// they are.
int history_w[4096], history_b[4096];
// Index 1 counts changes to history_w, index 0 to history_b. NextHistoryMove drops its cached
// order when the count differs, so each write to a history table must bump it.
unsigned history_updates[2];
NextStatus next_status[MAX_PLY];
int sort_value[MOVE_LIST_SIZE];
Move hash_move[MAX_PLY];
int current_phase[MAX_PLY];

Variation pv[MAX_PLY];
int pv_extensions[MAX_PLY][MAX_PLY];

int root_sort_value[ROOT_LIST_SIZE];
int searched_this_root_move[ROOT_LIST_SIZE];
int root_alpha = 0, root_beta = 0, root_value = 0;
int iteration_depth = 0;
// A mate value ends the deepening only when it beats this one.
int last_mate_score = 0;
int search_failed_high = 0, search_failed_low = 0;
int easy_move = 0;
int booking = 0;
int use_book = 1;

int start_time = 0, end_time = 0;
int time_limit = 0, absolute_time_limit = 0;
long long start_time_ms = -1, time_limit_ms = -1, absolute_time_limit_ms = -1;
long long node_limit = 0;
int search_forced_moves = 0;
int root_excluded_count = 0;
Move root_excluded[ROOT_LIST_SIZE];
void (*search_progress)() = nullptr;
void (*progress_request)() = nullptr;
int nodes_between_time_checks = 1000, next_time_check = 1000;
int time_abort = 0;
int burp = 15;
int tc_operator_time = 0, tc_safety_margin = 0;

void (*search_report)(int depth, int value, int elapsed_tenths, std::uint64_t nodes,
                      const Variation& pv) = nullptr;

int puzzling = 0;
int puzzle_reads_input = 0;
int analyze_move_read = 0;
int poll_input = 1;
int batch_run = 0;
int stopped_by_end_of_input = 0;

// The push extension stays off as the program plays; it is kept for
// experiments (nonzero switches it on, like the other extension switches).
int passed_pawn_extensions = 0;

int max_search_depth = 0;
int transposition_hashes = 0, transposition_hashes_value = 0;
int transposition_hashes_bound = 0, transposition_hashes_cutoff = 0;
int check_extensions_done = 0, recapture_extensions_done = 0, passed_pawn_extensions_done = 0;
int null_moves_tried = 0, null_moves_wasted = 0;
int nodes_searched_null_move = 0, nodes_searched_null_move_wasted = 0;

// The size is 1 << 14 = 16384 and hash_mask is one less, so the three change together.
int log_hash_table_size = 14, hash_table_size = 16384;
BitBoard hash_mask = 16383;
TransEntry* trans_ref_w = nullptr;
TransEntry* trans_ref_b = nullptr;
std::uint8_t* trans_tags_w = nullptr;
std::uint8_t* trans_tags_b = nullptr;
long long trans_set_up_microseconds = 0;
int trans_generation = 0, trans_stale_generation = 0;
int trans_used_w = 0, trans_used_b = 0;
int search_ages_tables = 1;

int draw = 5;
int resign_counter = 0, draw_counter = 0;

int check_extensions = 1;
int recapture_extensions = 1;
int quiescence_checks = 2;
int null_depth = 2;
int selective_search = 0;
// Zero sets no depth cap; nonzero ends the iterations there and skips the time target check.
int search_depth = 0;
Move search_move = 0;
int search_time_limit = 0;
long long search_time_limit_ms = -1;
int noise_level = 500;
int show_extensions = 0;
int trace_level = 0;
int do_ponder = 1;
int resign = 5;
int resign_count = 10;
int draw_count = 10;

int last_search_value = 0;
// The rate uses processor time: 50000 nodes in 250000 microseconds give 200000, capped at
// 2000000000 to fit an int.
int nodes_searched = 0, nodes_per_second = 1000, cpu_percent = 0;
Move ponder_move = 0;
int ponder_completed = 0;
int made_predicted_move = 0;

int kibitz = 0, whisper = 0;
char whisper_text[WHISPER_TEXT_SIZE];
int whisper_depth = 0, whisper_value = 0;
