# The break-key and DOS handlers that the program installs (keyboard.cpp installs them).
# They may run while any segment registers are loaded (the BIOS calls INT 1Bh with
# DS=0040h), so they reach the program's data only through CS, which is the program's segment.
        .code16
        .section .data
        .globl bmedit_break_flag
bmedit_break_flag:
        .byte 0

        .section .text
# INT 1Bh, called by the BIOS keyboard handler on Ctrl-Break: remember it for the next key read.
        .globl bmedit_break_handler
bmedit_break_handler:
        movb $1, %cs:bmedit_break_flag
        iret

# INT 23h, called by DOS on Ctrl-C or Ctrl-Break: returning with IRET tells DOS to go on
# instead of ending the program. The break key is handled by the flag above alone.
        .globl bmedit_control_c_handler
bmedit_control_c_handler:
        iret

# INT 24h, called by DOS on a critical disk error: fail the call (AL=3), so that the service
# returns its error number to the program instead of asking Abort, Retry, Fail.
        .globl bmedit_critical_error_handler
bmedit_critical_error_handler:
        movb $3, %al
        iret

        .section .note.GNU-stack, "", @progbits
