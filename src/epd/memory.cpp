// Memory and string helpers of the EPD toolkit, and its fatal-error exits.
// Running out of memory inside the toolkit cannot be recovered from, so it
// ends the program with a message rather than leaving half-built records.
#include <cstdlib>
#include <cstring>

#include "epd/epd.h"

void EPDFatal(const char* text) {
  std::fprintf(stderr, "Fatal error: %s\n", text);
  std::fflush(stdout);
  std::exit(1);
}

void EPDSwitchFault(const char* text) {
  std::fprintf(stderr, "Switch fault detected\n");
  EPDFatal(text);
}

void* EPDMemoryGrab(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) EPDFatal("EPDMemoryGrab");
  return p;
}

void EPDMemoryFree(void* p) {
  if (p != nullptr) std::free(p);
}

char* EPDStringGrab(const char* s) {
  if (s == nullptr) s = "";
  const std::size_t n = std::strlen(s);
  char* copy = static_cast<char*>(EPDMemoryGrab(n + 1));
  std::memcpy(copy, s, n + 1);
  return copy;
}

char* EPDStringAppendChar(char* s, char c) {
  const std::size_t n = std::strlen(s);
  char* joined = static_cast<char*>(EPDMemoryGrab(n + 2));
  std::memcpy(joined, s, n);
  joined[n] = c;
  joined[n + 1] = '\0';
  EPDMemoryFree(s);
  return joined;
}

char* EPDStringAppendStr(char* s, const char* t) {
  const std::size_t n = std::strlen(s);
  const std::size_t m = std::strlen(t);
  char* joined = static_cast<char*>(EPDMemoryGrab(n + m + 1));
  std::memcpy(joined, s, n);
  std::memcpy(joined + n, t, m + 1);
  EPDMemoryFree(s);
  return joined;
}
