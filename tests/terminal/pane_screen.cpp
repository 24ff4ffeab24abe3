#include "tests/terminal/pane_screen.h"

#include <string>
#include <vector>

#include "platform/terminal_protocol/cp437.h"

namespace PaneScreen {
namespace {

std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t point = size == 1 ? lead : lead & (0x3F >> (size - 1));
    for (size_t k = 1; k < size && i + k < text.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    points.push_back(point);
    i += size;
  }
  return points;
}

}  // namespace

CaseChecks::ScreenSeen Seen(E2e::ProgramRun& run) {
  CaseChecks::ScreenSeen seen;
  const std::vector<std::string> rows = run.tmux().Rows();
  for (int row = 0; row < CaseChecks::kRows; ++row) {
    const std::vector<uint32_t> points = row < static_cast<int>(rows.size())
                                             ? CodePoints(rows[static_cast<size_t>(row)])
                                             : std::vector<uint32_t>();
    for (size_t column = 0; column < size_t{CaseChecks::kColumns}; ++column) {
      uint8_t code = ' ';
      if (column < points.size() && !Cp437::FromUnicode(points[column], code)) code = '?';
      seen.screen[(static_cast<size_t>(row) * CaseChecks::kColumns + column) * 2] = code;
    }
  }
  const E2e::PaneState state = run.tmux().State();
  seen.cursor_row = state.cursor_y;
  seen.cursor_column = state.cursor_x;
  return seen;
}

}  // namespace PaneScreen
