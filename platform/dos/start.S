# Start-up of a DOS .COM program built from C++: memory, stack, zeroed data, then the program.
#
# DOS loads a .COM at offset 100h of its PSP's segment with CS=DS=ES=SS, but neither zeroes
# the data past the file nor sizes the stack for 32-bit code. The linker script gives:
#   bmedit_memory_size   the bytes of memory the program keeps, at most 10000h
#   bmedit_heap_start    the first byte after the data and the zeroed data
#   bmedit_stack_reserve the bytes below the memory top that only the stack may use
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        cld
        # PSP:0002 holds the first segment past the memory block DOS gave the program.
        movw %cs, %ax
        movw 0x0002, %bx
        subw %ax, %bx
        movl $bmedit_memory_size, %edx
        shrl $4, %edx
        cmpw %dx, %bx
        jae 1f
        movw %bx, %dx
1:      # DX: the paragraphs the program keeps; EAX: the memory top in bytes.
        movzwl %dx, %eax
        shll $4, %eax
        movl $bmedit_heap_start, %ecx
        addl $bmedit_stack_reserve, %ecx
        cmpl %ecx, %eax
        jb no_memory
        # The compiled code addresses the stack through all of ESP, so its high half is 0;
        # the called function finds ESP+4 on a 16-byte boundary (more than the 4 it needs).
        leal -16(%eax), %esp
        movl %eax, %esi
        # Give the rest of the block back to DOS (4Ah, ES = the PSP).
        movw %dx, %bx
        movb $0x4A, %ah
        int $0x21
        # Zero the data that the file does not hold.
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb
        movl %esi, bmedit_memory_top
        xorl %ebp, %ebp
        calll dos_program_main
        movw $0x4CFF, %ax
        int $0x21

no_memory:
        movw $no_memory_message, %dx
        movb $0x09, %ah
        int $0x21
        movw $0x4C08, %ax
        int $0x21

no_memory_message:
        .ascii "Not enough memory\r\n$"

        .section .data
        .globl bmedit_memory_top
        .balign 4
bmedit_memory_top:
        .long 0

        .section .note.GNU-stack, "", @progbits
