// The program driver: game state, settings governed by commands, and the
// display, clock and logging utilities every other part of the program uses.
#ifndef PELLIK_DRIVER_DRIVER_H
#define PELLIK_DRIVER_DRIVER_H

#include <cstdint>
#include <cstdio>

#include "board/board.h"

// ---------------------------------------------------------------------------
// Game state (start-up and the main loop).
inline constexpr const char* version = "8.22";
inline constexpr int INPUT_SIZE = 512;
inline constexpr int WHISPER_TEXT_SIZE = 512;

extern int wtm;
extern int move_number;
extern char input[INPUT_SIZE];
extern FILE* input_stream;
extern FILE* log_file;
extern FILE* history_file;
extern int log_id;
extern int force;
extern int ics;
extern int do_ponder;
extern Move ponder_move;
extern int ponder_completed;
extern int made_predicted_move;
extern int over;
extern int thinking;
extern int last_search_value;
extern int opponent_start_time, opponent_end_time;
extern int program_start_time, program_end_time;
extern int kibitz, whisper;
extern char whisper_text[WHISPER_TEXT_SIZE];
extern int whisper_depth, whisper_value;
extern int nodes_searched, nodes_per_second, cpu_percent;
extern char audible_alarm;

// Settings changed by commands.
extern int verbosity_level;
extern int ansi;
extern int default_draw_score;
extern int check_extensions;
extern int quiescence_checks;
extern int recapture_extensions;
extern int show_book;
extern int resign;
extern int resign_count;
extern int draw_count;
extern int tc_moves, tc_time, tc_moves_remaining, tc_time_remaining;
extern int tc_secondary_moves, tc_secondary_time, tc_increment, tc_sudden_death;
extern int tc_simple_average_time;
extern int time_type;
extern int tc_time_remaining_opponent;
extern char opponents_name[128];
extern int noise_level;
extern int null_depth;
extern Move search_move;
extern int search_depth;
extern int search_time_limit;
extern int show_extensions;
extern int trace_level;

// ---------------------------------------------------------------------------
// Start-up and the main loop.
void Initialize(int continuing);
int PellikMain(int argc, char** argv);

// ---------------------------------------------------------------------------
// Display, clock and logging.
void Print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
unsigned int GetTime(int kind);
const char* DisplayTime(unsigned int time);
const char* DisplayEvaluation(int value);
void DisplayChessBoard(FILE* stream, const BoardState& record);
void DisplayBitBoard(BitBoard set);
void Display2BitBoards(BitBoard good, BitBoard bad);
void DisplayPieceBoards(const int* white, const int* black);
void Display_64bit_Word(BitBoard set);
void DisplayChessMove(const char* title, Move move);
const char* Reverse();
const char* Normal();
int KingPawnSquare(int pawn, int king, int queen, int pawn_to_move);
int HasOpposition(int on_move, int king, int enemy_king);
int TtoI(const char* text);

// Input.  Reads the rest of the current line of input_stream into buffer
// (at most size - 1 characters; the remainder of a longer line is dropped),
// without the newline.  Returns the length, or -1 at end of input.
int ReadInputLine(char* buffer, int size);

#endif  // PELLIK_DRIVER_DRIVER_H
