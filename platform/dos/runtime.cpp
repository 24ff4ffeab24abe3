// The memory routines that the compiler calls for copies and fills; nothing else of a C
// library is linked. String instructions work on DS:ESI and ES:EDI, both the program's segment.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  void* start = destination;
  asm volatile("cld\n\trep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
  return start;
}

void* memmove(void* destination, const void* source, size_t count) {
  if (destination <= source || static_cast<const uint8_t*>(source) + count <= destination) {
    return memcpy(destination, source, count);
  }
  // Overlapping with the destination above: copy backwards from the last byte.
  void* start = destination;
  uint8_t* last_destination = static_cast<uint8_t*>(destination) + count - 1;
  const uint8_t* last_source = static_cast<const uint8_t*>(source) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld"
               : "+D"(last_destination), "+S"(last_source), "+c"(count)
               :
               : "memory");
  return start;
}

void* memset(void* destination, int value, size_t count) {
  void* start = destination;
  asm volatile("cld\n\trep stosb" : "+D"(destination), "+c"(count) : "a"(value) : "memory");
  return start;
}

int memcmp(const void* first, const void* second, size_t count) {
  const uint8_t* a = static_cast<const uint8_t*>(first);
  const uint8_t* b = static_cast<const uint8_t*>(second);
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
