// The EPD toolkit's state: its current position, the move tree with its
// stacks, the token list and the SAN buffer.
#include "epd/epd.h"
#include "epd/epdglue.h"

namespace epd {

std::int16_t board[64];
EpdEnvironment ese = {c_w, 0, sq_nil, sq_nil, sq_nil};
std::int16_t ret_rb[64];

std::vector<std::vector<EpdMove>> treeblocks;
EpdTreeStackEntry tse = {0, nullptr, nullptr, 0};
std::vector<EpdTreeStackEntry> tses;
std::vector<EpdEnvironment> eses;
std::vector<EpdMove> mves;
std::int16_t ply = 0;

std::vector<std::string> tkns;

char lsan[san_size];
int lsani = 0;

}  // namespace epd

// The bridge's tables, filled by EGInit.
const char* egcommstrv[eg_command_count];
const char* eghelpstrv[eg_command_count];
int egparmcountv[eg_command_count];
