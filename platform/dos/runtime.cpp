// The memory routines that the compiler calls for copies, moves and fills; nothing else of a
// C library is linked. String instructions work on DS:ESI and ES:EDI, both the program's
// segment. They move a word at a time (half the bus cycles of bytes on a 16-bit bus, and
// half the instructions to an emulator that counts them), the odd byte last: the shift puts
// the count's low bit in the carry, and after the words ECX is 0, so adding it to itself
// with the carry leaves 1 byte to go or none.
//
// The programs are optimised across files at the link, and the compiler may emit a call of
// these routines after it has decided which functions the program keeps (a structure copied
// whole): each is therefore kept, under its own name, whether or not a call is seen.
#include <stddef.h>
#include <stdint.h>

extern "C" {

[[gnu::used]] void* memcpy(void* destination, const void* source, size_t count) {
  void* start = destination;
  asm volatile("cld\n\tshrl $1, %%ecx\n\trep movsw\n\tadcl %%ecx, %%ecx\n\trep movsb"
               : "+D"(destination), "+S"(source), "+c"(count)
               :
               : "memory", "cc");
  return start;
}

[[gnu::used]] void* memmove(void* destination, const void* source, size_t count) {
  if (destination <= source || static_cast<const uint8_t*>(source) + count <= destination) {
    return memcpy(destination, source, count);
  }
  // Overlapping with the destination above: backwards from the end, the odd last byte
  // first, then the words from the last one down.
  void* start = destination;
  uint8_t* last_destination = static_cast<uint8_t*>(destination) + count - 1;
  const uint8_t* last_source = static_cast<const uint8_t*>(source) + count - 1;
  asm volatile(
      "std\n\tshrl $1, %%ecx\n\tjnc 1f\n\tmovsb\n"
      "1:\n\tdecl %%esi\n\tdecl %%edi\n\trep movsw\n\tcld"
      : "+D"(last_destination), "+S"(last_source), "+c"(count)
      :
      : "memory", "cc");
  return start;
}

[[gnu::used]] void* memset(void* destination, int value, size_t count) {
  void* start = destination;
  asm volatile(
      "cld\n\tmovb %%al, %%ah\n\tshrl $1, %%ecx\n\trep stosw\n\tadcl %%ecx, %%ecx\n\t"
      "rep stosb"
      : "+D"(destination), "+c"(count), "+a"(value)
      :
      : "memory", "cc");
  return start;
}

[[gnu::used]] int memcmp(const void* first, const void* second, size_t count) {
  const uint8_t* a = static_cast<const uint8_t*>(first);
  const uint8_t* b = static_cast<const uint8_t*>(second);
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
