// Search state.
#include "search/search.h"

// Bench saves this list and repetition_head before its searches and restores both afterwards.
std::uint64_t repetition_list[REPETITION_LIST_SIZE];
int repetition_head = 0;
int history_w[4096], history_b[4096];
int last_mate_score = 0;
