// Hostile command streams: what a careless script, a broken front end or a
// line full of noise sends the program.  Each stream is made from a seed
// alone, so a stream that shows a fault can be made again and replayed.
#ifndef PELLIK_TESTS_ROBUSTNESS_STREAMS_H
#define PELLIK_TESTS_ROBUSTNESS_STREAMS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The files a stream may name, written into the program's folder first: a
// test suite, EPD records, a command file that names itself, a game score,
// a file of random bytes.
std::vector<std::pair<std::string, std::string>> StreamFiles();

// The stream of seed `seed`: up to `lines` lines of commands with odd
// arguments, moves good and bad, words the program does not know, overlong
// tokens and raw bytes, in any order and any mode the commands reach.
std::string HostileStream(std::uint32_t seed, int lines = 40);

#endif  // PELLIK_TESTS_ROBUSTNESS_STREAMS_H
