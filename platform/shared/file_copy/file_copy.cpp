#include "platform/shared/file_copy/file_copy.h"

namespace FileCopy {
namespace {

// A byte at a position, mixed into 64 bits (the finaliser of SplitMix64): any change of a
// byte moves the sum. A zero byte adds nothing, as a gap of zeros a write leaves.
uint64_t Mix(int64_t position, uint8_t value) {
  if (value == 0) return 0;
  uint64_t mixed = static_cast<uint64_t>(position) << 8 | value;
  mixed ^= mixed >> 30;
  mixed *= 0xBF58476D1CE4E5B9ULL;
  mixed ^= mixed >> 27;
  mixed *= 0x94D049BB133111EBULL;
  mixed ^= mixed >> 31;
  return mixed | 1;  // never 0: a nonzero byte always counts
}

}  // namespace

void Start(Copy& copy) {
  copy.size = 0;
  copy.tail_sum = 0;
}

void Take(Copy& copy, const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i, ++copy.size) {
    if (copy.size < kCopiedBytes) {
      copy.head[copy.size] = bytes[i];
    } else {
      copy.tail_sum += Mix(copy.size, bytes[i]);
    }
  }
}

void StartReading(Reading& reading) { reading = Reading{0, 0, false}; }

void Compare(const Copy& copy, Reading& reading, const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i, ++reading.size) {
    if (reading.size < kCopiedBytes) {
      if (reading.size >= copy.size || copy.head[reading.size] != bytes[i]) reading.differs = true;
    } else {
      reading.tail_sum += Mix(reading.size, bytes[i]);
    }
  }
}

bool Same(const Copy& copy, const Reading& reading) {
  return !reading.differs && reading.size == copy.size && reading.tail_sum == copy.tail_sum;
}

bool Wrote(Copy& copy, int64_t offset, const uint8_t* bytes, uint32_t count) {
  const int64_t old_size = copy.size;
  for (int64_t position = old_size; position < offset && position < kCopiedBytes; ++position) {
    copy.head[position] = 0;
  }
  bool old_bytes_unknown = false;
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t position = offset + i;
    if (position < kCopiedBytes) {
      copy.head[position] = bytes[i];
    } else if (position < old_size) {
      old_bytes_unknown = true;
    } else {
      copy.tail_sum += Mix(position, bytes[i]);  // where nothing was, nothing is taken away
    }
  }
  if (offset + count > old_size) copy.size = offset + count;
  return old_bytes_unknown;
}

}  // namespace FileCopy
