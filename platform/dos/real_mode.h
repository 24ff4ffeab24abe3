// Real-mode access for the DOS build: software interrupts, far memory and I/O ports.
//
// The program is 32-bit code run in real mode (g++ -m16): every pointer is a 16-bit offset
// in the one segment that CS, DS, ES and SS all hold. The compiler's own string instructions
// rely on ES being that segment, so nothing here leaves ES changed. Far memory (display
// memory, the BIOS data area, the interrupt vectors) is reached through FS, which the
// compiler never uses.
#pragma once

#include <stdint.h>

namespace RealMode {

// The general registers as a BIOS or DOS service takes and returns them.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
};

// Issues INT `kNumber` with `registers` (DS and ES are the program's segment) and stores
// what the service returns in them. Returns the carry flag: DOS's failure flag.
template <uint8_t kNumber>
inline bool Interrupt(Registers& registers) {
  bool carry;
  // EBP is saved by hand: some BIOS services do not preserve it, and the compiler may
  // need it as the frame pointer.
  asm volatile("pushl %%ebp\n\tint %[number]\n\tpopl %%ebp"
               : "+a"(registers.ax), "+b"(registers.bx), "+c"(registers.cx), "+d"(registers.dx),
                 "+S"(registers.si), "+D"(registers.di), "=@ccc"(carry)
               : [number] "i"(kNumber)
               : "memory", "cc");
  return carry;
}

// As Interrupt, and also returns the zero flag (INT 16h 01h reports an empty queue by it).
template <uint8_t kNumber>
inline bool InterruptZero(Registers& registers) {
  bool zero;
  asm volatile("pushl %%ebp\n\tint %[number]\n\tpopl %%ebp"
               : "+a"(registers.ax), "+b"(registers.bx), "+c"(registers.cx), "+d"(registers.dx),
                 "+S"(registers.si), "+D"(registers.di), "=@ccz"(zero)
               : [number] "i"(kNumber)
               : "memory", "cc");
  return zero;
}

// The 16-bit offset of an object in the program's segment, as DOS takes it in DX or SI.
inline uint16_t Offset(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

inline uint8_t ReadFarByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w[segment], %%fs\n\tmovb %%fs:(%k[offset]), %[value]"
               : [value] "=q"(value)
               : [segment] "r"(segment), [offset] "r"(uint32_t{offset})
               : "memory");
  return value;
}

inline uint16_t ReadFarWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w[segment], %%fs\n\tmovw %%fs:(%k[offset]), %[value]"
               : [value] "=r"(value)
               : [segment] "r"(segment), [offset] "r"(uint32_t{offset})
               : "memory");
  return value;
}

// Far copies move a word at a time, the odd byte last, as the memory routines do (runtime.cpp).
// Copies `count` bytes from segment:offset to `destination` in the program's segment.
inline void CopyFromFar(uint16_t segment, uint16_t offset, void* destination, uint16_t count) {
  uint32_t source_index = offset;
  uint32_t destination_index = Offset(destination);
  uint32_t remaining = count;
  asm volatile(
      "movw %w[segment], %%fs\n\tcld\n\tshrl $1, %%ecx\n\trep movsw %%fs:(%%esi), %%es:(%%edi)\n\t"
      "adcl %%ecx, %%ecx\n\trep movsb %%fs:(%%esi), %%es:(%%edi)"
      : "+S"(source_index), "+D"(destination_index), "+c"(remaining)
      : [segment] "r"(segment)
      : "memory", "cc");
}

// Copies `count` bytes from `source` in the program's segment to segment:offset.
inline void CopyToFar(const void* source, uint16_t segment, uint16_t offset, uint16_t count) {
  uint32_t source_index = Offset(source);
  uint32_t destination_index = offset;
  uint32_t remaining = count;
  uint16_t saved_es;
  asm volatile(
      "movw %%es, %w[saved]\n\tmovw %w[segment], %%es\n\tcld\n\tshrl $1, %%ecx\n\t"
      "rep movsw\n\tadcl %%ecx, %%ecx\n\trep movsb\n\tmovw %w[saved], %%es"
      : "+S"(source_index), "+D"(destination_index), "+c"(remaining), [saved] "=&r"(saved_es)
      : [segment] "r"(segment)
      : "memory", "cc");
}

inline uint8_t InPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w[port], %[value]" : [value] "=a"(value) : [port] "Nd"(port));
  return value;
}

inline void OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %[value], %w[port]" : : [value] "a"(value), [port] "Nd"(port));
}

}  // namespace RealMode
