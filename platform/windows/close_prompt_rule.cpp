// What decides the prompt at the end, apart from the console.
#include "platform/windows/close_prompt.h"

namespace ClosePrompt {

bool Wanted(uint32_t console_processes, bool input_is_console, bool output_is_console) {
  return console_processes == 1 && input_is_console && output_is_console;
}

}  // namespace ClosePrompt
