// The page's side of the keyboard: key words and the break key go into the queue that the
// program's key reads take from.
#pragma once

#include <stdint.h>

namespace WebInput {

// Queues a key word; false when the queue is full (the key is lost, as on the PC).
bool QueueKeyWord(uint16_t key_word);
// The break key: sets the break flag once the program has armed it.
void PressBreak();
uint32_t QueuedKeys();

}  // namespace WebInput
