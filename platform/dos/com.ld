/* A flat DOS .COM: one segment, loaded at offset 100h after the PSP.
   The command line defines bmedit_memory_size, bmedit_heap_size and bmedit_stack_reserve. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.startup)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  .bss (NOLOAD) : ALIGN(4) { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
  bmedit_heap_start = ALIGN(__bss_end, 16);
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(bmedit_memory_size <= 0x10000, "a .COM program keeps at most its one 64 KB segment")
ASSERT(SIZEOF(.init_array) == 0, "the start-up code runs no global constructors")
ASSERT(bmedit_heap_start + bmedit_heap_size + bmedit_stack_reserve <= bmedit_memory_size,
       "the program, its heap and its stack do not fit in its memory")
