// What the page gives the program: the functions that the loader (page/bmedit.js) hands to
// the module as its imports, all in module "env".
//
// The waits among them (a key, a pause, the file's write-back, the end) suspend the module:
// the build lists exactly these four for wasm-opt's asyncify pass, which makes every call
// chain that reaches them able to unwind to the page and to resume where it stopped.
#pragma once

#include <stdint.h>

extern "C" {

// The visible display memory or the cursor changed; the page draws them at its next frame.
__attribute__((import_module("env"), import_name("host_present"))) void host_present();

// Waits until the page has queued a key word or the break key (bmedit_key).
__attribute__((import_module("env"), import_name("host_wait_key"))) void host_wait_key();

// Waits `milliseconds`; keys that arrive meanwhile are queued.
__attribute__((import_module("env"), import_name("host_wait_ms"))) void host_wait_ms(
    uint32_t milliseconds);

// Starts a tone of `frequency_hz`, or stops it with 0.
__attribute__((import_module("env"), import_name("host_tone"))) void host_tone(
    uint32_t frequency_hz);

// Hands the closed file's bytes and last-change time (milliseconds since 1970, UTC) to the
// page, which writes them back or keeps them to offer; returns 0, or the DOS error number of
// a write-back that was refused (the file changed by another program since the page read it
// among the reasons) or failed.
__attribute__((import_module("env"), import_name("host_write_back"))) uint32_t host_write_back(
    const uint8_t* bytes, uint32_t length, double stamp_ms);

// The program has ended with `status`, having written `length` bytes of `standard_output`.
// Never resumes.
__attribute__((import_module("env"), import_name("host_end"))) void host_end(
    uint32_t status, const uint8_t* standard_output, uint32_t length);

}  // extern "C"
