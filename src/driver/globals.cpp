// Game state and settings, with the values the program starts with.
#include "driver/command.h"
#include "driver/protocol.h"
#include "driver/records.h"
#include "driver/start.h"

FILE* history_file = nullptr;
int log_id = 1;
int force = 0;
char audible_alarm = 7;
int multipv_lines = 1;

char opponents_name[128];

// Front-end protocols: xboard and UCI.
int protocol_mode = protocol_console;
int reading_arguments = 0;
