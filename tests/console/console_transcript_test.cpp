#include "console/console_transcript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sim/sim_pc.h"
#include "textscreen/text_screen.h"

namespace {

// The DOS screen before the run: row y reads "dos row y" in attribute 0x10 + y.
std::string DosRow(int y) {
  std::string text = "dos row " + std::to_string(y);
  text.resize(80, ' ');
  return text;
}

void PrepareDosScreen(uint8_t cursor_column, uint8_t cursor_row) {
  SimPc::PowerOn();
  uint8_t* memory = SimPc::VisibleMemory();
  for (int y = 0; y < 25; ++y) {
    const std::string text = DosRow(y);
    for (int x = 0; x < 80; ++x) {
      memory[2 * (80 * y + x)] = static_cast<uint8_t>(text[static_cast<size_t>(x)]);
      memory[2 * (80 * y + x) + 1] = static_cast<uint8_t>(0x10 + y);
    }
  }
  SimPc::Machine().cursor = SimPc::Cursor{cursor_row, cursor_column, 0x26, 7};
  SimPc::Machine().border = 5;
}

std::string Row(const uint8_t* image, int row) {
  char text[81];
  SimPc::RowText(image, static_cast<uint8_t>(row), text);
  return text;
}

std::string Padded(const std::string& text) {
  std::string row = text.substr(0, 80);
  row.resize(80, ' ');
  return row;
}

// Runs the console's part of a run: start, the title line, and the finish with `message`.
// Returns the final screen's rows as the transcript should hold them.
void RunTranscript(const std::string& title, const std::string& message) {
  ScreenBuffer caller = nullptr;
  ConsoleTranscript::ConsoleStart(caller);
  ShortText line{};
  line.length = static_cast<uint8_t>(title.size());
  std::memcpy(line.chars, title.data(), title.size());
  ConsoleTranscript::ConsoleWriteLine(line);
  line.length = static_cast<uint8_t>(message.size());
  std::memcpy(line.chars, message.data(), message.size());
  ConsoleTranscript::ConsoleFinish(line);
}

// What the transcript holds at the end, by the start cursor row: the DOS rows that stay,
// shifted up by the scrolls, with the title and message on the rows after the cursor's.
struct StartCase {
  uint8_t column, row;
  int scrolls;      // how often the transcript scrolled
  int title_row;    // final row of the title
  int message_row;  // final row of the message, where the cursor ends
};

const StartCase kStartCases[] = {
    {0, 0, 0, 0, 1}, {0, 12, 0, 12, 13}, {0, 23, 1, 22, 23}, {0, 24, 2, 22, 23}, {12, 5, 0, 5, 6},
};

TEST(ConsoleTranscriptTest, TheTranscriptEndsWithTheDosScreenAndTheTwoLines) {
  for (const StartCase& c : kStartCases) {
    PrepareDosScreen(c.column, c.row);
    RunTranscript("Title line", "Closing line");
    const uint8_t* screen = SimPc::VisibleMemory();
    for (int y = 0; y < 25; ++y) {
      std::string expected;
      if (y == c.title_row) {
        expected = Padded("Title line");
      } else if (y == c.message_row) {
        expected = Padded("Closing line");
      } else if (y + c.scrolls <= 24) {
        expected = DosRow(y + c.scrolls);
      } else {
        expected = std::string(80, ' ');
      }
      ASSERT_EQ(Row(screen, y), expected) << "start row " << int(c.row) << ", row " << y;
      // Appended lines and the blank rows a scroll brings are light grey on black; the DOS
      // rows keep their own colours.
      const uint8_t attribute = screen[2 * 80 * y + 1];
      if (y == c.title_row || y == c.message_row || y + c.scrolls > 24) {
        EXPECT_EQ(attribute, 7) << y;
      } else {
        EXPECT_EQ(attribute, 0x10 + y + c.scrolls) << y;
      }
    }
    const SimPc::Cursor& cursor = SimPc::Machine().cursor;
    EXPECT_EQ(cursor.row, c.message_row) << "start row " << int(c.row);
    EXPECT_EQ(cursor.column, c.column);
    EXPECT_EQ(cursor.start_line, 6) << "visible, with the scan lines it had";
    EXPECT_EQ(SimPc::Machine().border, 0);
  }
}

// Frame k of the slide shows transcript rows k to 24 on rows 0 to 24 - k, blank cells below.
TEST(ConsoleTranscriptTest, TheSlideShows23FramesThenTheTranscript) {
  PrepareDosScreen(0, 12);
  RunTranscript("Title line", "Closing line");
  const SimPc::State& machine = SimPc::Machine();
  ASSERT_EQ(machine.frame_count, 24u);
  const uint8_t* transcript = SimPc::Frame(23);
  ASSERT_EQ(0, std::memcmp(transcript, SimPc::VisibleMemory(), 4000));
  for (int k = 23; k >= 1; --k) {
    const uint8_t* frame = SimPc::Frame(static_cast<uint32_t>(23 - k));
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) {
        const int at = 2 * (80 * y + x);
        if (y <= 24 - k) {
          const int from = 2 * (80 * (y + k) + x);
          ASSERT_EQ(frame[at], transcript[from]) << "frame " << k << " at " << x << "," << y;
          ASSERT_EQ(frame[at + 1], transcript[from + 1]) << "frame " << k;
        } else {
          ASSERT_EQ(frame[at], 0) << "frame " << k << " at " << x << "," << y;
          ASSERT_EQ(frame[at + 1], 7) << "frame " << k;
        }
      }
    }
  }
}

TEST(ConsoleTranscriptTest, LinesAreExactlyEightyCellsWhateverTheirLength) {
  struct Case {
    std::string text;
    std::string row;
  };
  const std::string eighty(80, 'x');
  const std::string hundred = std::string(80, 'y') + std::string(20, 'z');
  const Case cases[] = {{"", std::string(80, '.')},
                        {eighty, eighty},
                        {hundred, std::string(80, 'y')},
                        {"a\r\nb", "a\r\nb" + std::string(76, '.')}};
  for (const Case& c : cases) {
    PrepareDosScreen(0, 3);
    RunTranscript(c.text, "");
    const uint8_t* screen = SimPc::VisibleMemory();
    std::string row;
    for (int x = 0; x < 80; ++x) {
      const uint8_t ch = screen[2 * (80 * 3 + x)];
      row += ch == 0 ? '.' : static_cast<char>(ch);
      ASSERT_EQ(screen[2 * (80 * 3 + x) + 1], 7);
    }
    EXPECT_EQ(row, c.row);
    // The empty closing message is a row of character 0.
    for (int x = 0; x < 80; ++x) ASSERT_EQ(screen[2 * (80 * 4 + x)], 0);
  }
}

TEST(ConsoleTranscriptTest, ThePointerStaysHiddenFromTheStartAndEndsTwoBelowVisible) {
  PrepareDosScreen(0, 0);
  SimPc::InstallMouseDriver(2);
  TextScreen::InitTextScreen();
  EXPECT_EQ(SimPc::Machine().mouse_counter, 0);
  ScreenBuffer caller = nullptr;
  ConsoleTranscript::ConsoleStart(caller);
  EXPECT_EQ(SimPc::Machine().mouse_counter, -1);
  TextScreen::PresentScreen(caller);
  EXPECT_EQ(SimPc::Machine().mouse_counter, -1);
  ConsoleTranscript::ConsoleFinish(MakeText("done"));
  EXPECT_EQ(SimPc::Machine().mouse_counter, -2);
}

TEST(ConsoleTranscriptTest, TheTranscriptHoldsTheScreenWithoutThePointersMark) {
  PrepareDosScreen(0, 0);
  SimPc::InstallMouseDriver(2);
  TextScreen::InitTextScreen();
  const uint8_t own_attribute = 0x10 + 12;
  ASSERT_NE(SimPc::VisibleMemory()[SimPc::kPointerOffset + 1], own_attribute) << "pointer shown";
  ScreenBuffer caller = nullptr;
  ConsoleTranscript::ConsoleStart(caller);
  EXPECT_NE(caller->bytes[SimPc::kPointerOffset + 1], own_attribute) << "the caller's copy";
  ConsoleTranscript::ConsoleFinish(MakeText(""));
  EXPECT_EQ(SimPc::VisibleMemory()[SimPc::kPointerOffset + 1], own_attribute);
}

}  // namespace
