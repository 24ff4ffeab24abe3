// What a terminal without background-colour erase (GNU screen unless its user turned "bce"
// on) makes of an output: it erases in its default colours, whatever SGR set. An erase sent
// while another background is set would leave cells of the wrong colour there, so the
// writer must send none.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

namespace EraseColours {

// The CSI sequences' numeric parameters, empty ones as 0.
inline std::vector<unsigned> ParametersOf(const std::string& text) {
  std::vector<unsigned> values{0};
  for (const char ch : text) {
    if (ch == ';' || ch == ':') {
      values.push_back(0);
    } else if (ch >= '0' && ch <= '9') {
      values.back() = values.back() * 10 + static_cast<unsigned>(ch - '0');
    }
  }
  return values;
}

// Follows the background through every SGR of `output` (black and the default count as
// none set) and returns the first erase (ED, EL, ECH, ICH, DCH, IL, DL) sent while another
// background was set, as text; empty when there is none.
inline std::string ErasedInColour(const std::string& output) {
  bool coloured = false;
  for (size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < output.size() && output[end] >= 0x20 && output[end] <= 0x3F) ++end;
    if (end == output.size()) break;
    const std::string parameters = output.substr(at + 2, end - at - 2);
    const char final_byte = output[end];
    const bool plain = parameters.find_first_of("<=>? !\"#$%&'()*+,-./") == std::string::npos;
    if (final_byte == 'm' && plain) {
      const std::vector<unsigned> values = ParametersOf(parameters);
      for (size_t i = 0; i < values.size(); ++i) {
        const unsigned value = values[i];
        if (value == 0 || value == 49 || value == 40) coloured = false;
        if ((value > 40 && value <= 47) || (value > 100 && value <= 107)) coloured = true;
        if (value == 100) coloured = true;  // bright black is grey
        if (value == 38 && i + 1 < values.size()) i += values[i + 1] == 2 ? 4 : 2;
        if (value == 48 && i + 1 < values.size()) {
          if (values[i + 1] == 5 && i + 2 < values.size()) {
            coloured = values[i + 2] != 0 && values[i + 2] != 16;
            i += 2;
          } else if (values[i + 1] == 2 && i + 4 < values.size()) {
            coloured = values[i + 2] + values[i + 3] + values[i + 4] != 0;
            i += 4;
          }
        }
      }
    }
    const bool erases = std::string("JKX@PLM").find(final_byte) != std::string::npos;
    if (erases && plain && coloured)
      return "ESC [" + parameters + final_byte + " at " + std::to_string(at);
  }
  return "";
}

}  // namespace EraseColours
