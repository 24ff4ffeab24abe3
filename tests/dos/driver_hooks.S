# The driver's interrupt hooks and its program start (INT 21h 4Bh).
#
# The hooks run while the program under test is active, with its segments loaded, so they
# reach the driver's data only through CS, which is the driver's segment.
        .code16

        .section .data
        .balign 4
        .globl driver_old_keyboard_vector, driver_old_dos_vector
        .globl driver_vectors_at_exit, driver_exit_seen
driver_old_keyboard_vector:     .long 0
driver_old_dos_vector:          .long 0
driver_vectors_at_exit:         .long 0, 0, 0
hook_saved_esp:                 .long 0
exec_saved_esp:                 .long 0
hook_saved_ss:                  .word 0
exec_saved_ss:                  .word 0
hook_no_key:                    .byte 0
driver_exit_seen:               .byte 0

        .section .bss
        .balign 4
hook_stack:
        .skip 2048
hook_stack_top:

        .section .text

# INT 16h: functions 00h/10h (read) and 01h/11h (peek) are served from the key script by
# driver_serve_key, on the driver's own stack; every other function goes to the BIOS.
        .globl driver_keyboard_hook
driver_keyboard_hook:
        cmpb $0x00, %ah
        je 1f
        cmpb $0x10, %ah
        je 1f
        cmpb $0x01, %ah
        je 1f
        cmpb $0x11, %ah
        je 1f
        ljmp *%cs:driver_old_keyboard_vector
1:      pushal
        pushw %ds
        pushw %es
        pushw %fs
        pushw %gs
        movw %ss, %cs:hook_saved_ss
        movl %esp, %cs:hook_saved_esp
        movw %cs, %bx
        movw %bx, %ss
        movl $hook_stack_top, %esp
        movw %bx, %ds
        movw %bx, %es
        sti
        pushl %eax
        calll driver_serve_key
        addl $4, %esp
        cli
        movw %cs:hook_saved_ss, %ss
        movl %cs:hook_saved_esp, %esp
        # The result: AX in the low word, bit 16 set when no key is waiting. AX goes into
        # the EAX slot of the saved registers, above the four segment registers.
        movl %eax, %edx
        shrl $16, %edx
        movb %dl, %cs:hook_no_key
        movl %esp, %ebp
        movw %ax, 36(%ebp)
        popw %gs
        popw %fs
        popw %es
        popw %ds
        popal
        cmpb $1, %cs:hook_no_key
        sti
        lret $2

# INT 21h: what the program writes to handle 1 or 2 is copied to driver_stdout_bytes on its way
# to DOS, and at its exit (4Ch) the INT 1Bh, 23h and 24h vectors are recorded: DOS itself puts
# back 23h and 24h from the PSP afterwards, so only here does it show whether the program did.
# Everything goes on to DOS unchanged.
        .globl driver_dos_hook
driver_dos_hook:
        cmpb $0x4C, %ah
        jne 3f
        pushw %ds
        pushl %eax
        xorw %ax, %ax
        movw %ax, %ds
        movl 0x1B * 4, %eax
        movl %eax, %cs:driver_vectors_at_exit
        movl 0x23 * 4, %eax
        movl %eax, %cs:driver_vectors_at_exit + 4
        movl 0x24 * 4, %eax
        movl %eax, %cs:driver_vectors_at_exit + 8
        movb $1, %cs:driver_exit_seen
        popl %eax
        popw %ds
        jmp 9f
3:      cmpb $0x40, %ah
        jne 9f
        cmpw $1, %bx
        je 4f
        cmpw $2, %bx
        jne 9f
4:      pushal
        pushw %es
        movw %cs, %ax
        movw %ax, %es
        movzwl %cs:driver_stdout_length, %edi
        movzwl %cx, %ecx
        movzwl %cs:driver_stdout_capacity, %eax
        subl %edi, %eax
        jbe 2f
        cmpl %eax, %ecx
        jbe 1f
        movl %eax, %ecx
1:      addw %cx, %cs:driver_stdout_length
        addl $driver_stdout_bytes, %edi
        movzwl %dx, %esi
        cld
        rep movsb
2:      popw %es
        popal
9:      ljmp *%cs:driver_old_dos_vector

# uint16_t driver_exec(const char* path, void* parameter_block): INT 21h 4B00h; returns 0 when
# the program ran, otherwise DOS's error number. DOS keeps no register but CS:IP for the
# caller, so the stack is saved here and the segments are set again afterwards.
        .globl driver_exec
driver_exec:
        pushl %ebp
        pushl %ebx
        pushl %esi
        pushl %edi
        movl 20(%esp), %edx
        movl 24(%esp), %ebx
        movw %ss, %cs:exec_saved_ss
        movl %esp, %cs:exec_saved_esp
        movw $0x4B00, %ax
        int $0x21
        cli
        movw %cs:exec_saved_ss, %ss
        movl %cs:exec_saved_esp, %esp
        sti
        movw %cs, %cx
        movw %cx, %ds
        movw %cx, %es
        jc 1f
        xorw %ax, %ax
1:      movzwl %ax, %eax
        cld
        popl %edi
        popl %esi
        popl %ebx
        popl %ebp
        retl

        .section .note.GNU-stack, "", @progbits
