// The mouse driver of a PC that has none (INT 33h unanswered): the reset reports no driver,
// and show and hide do nothing. For the platforms whose screen has no pointer to show.
#include "platform/platform.h"

namespace Platform {

uint16_t MouseDriverReset(uint16_t& button_count) {
  button_count = 0;
  return 0;
}
void MouseDriverShow() {}
void MouseDriverHide() {}

}  // namespace Platform
