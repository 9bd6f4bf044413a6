// Numbers typed as minutes and seconds.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/command.h"

// A plain number, or colon-separated fields combined in base 60.  Huge
// values are held within the range of an int.
int TtoI(const char* text) {
  constexpr long long limit = 2000000000LL;
  long long result = 0;
  const char* p = text;
  for (;;) {
    long long field = std::strtoll(p, nullptr, 10);
    result = std::clamp(result * 60 + std::clamp(field, -limit, limit), -limit, limit);
    const char* colon = std::strchr(p, ':');
    if (!colon) break;
    p = colon + 1;
  }
  return static_cast<int>(result);
}
