// Names and printed values of parameterised cases.
#include "common/cases.h"

#include <cctype>
#include <cstdio>

// Turns case data into text for test listings: words into identifiers, bytes into one-line quoted
// text, square numbers into names. Each function works from its arguments alone and shares no
// state.
std::string CaseIdentifier(std::string_view words) {
  std::string name;
  for (char c : words) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

namespace {
constexpr std::size_t SHOWN_OF_A_LONG_TEXT = 24;
}  // namespace

std::string Quoted(std::string_view text, std::size_t most) {
  // Exactly `most` bytes are still shown whole; at the default of 80, a text of 81 shows 24 and
  // then its length.
  const std::size_t shown = text.size() > most ? SHOWN_OF_A_LONG_TEXT : text.size();
  std::string out = "\"";
  for (std::size_t i = 0; i < shown; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20 || c > 0x7e) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02X", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string SquareText(int square) {
  // The low three bits give the file, the rest the rank: 28 is 4 and 3, hence "e4".
  return {static_cast<char>('a' + (square & 7)), static_cast<char>('1' + (square >> 3))};
}
