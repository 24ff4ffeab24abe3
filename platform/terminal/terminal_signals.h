// The signals the terminal program answers. Handlers only set flags and wake the key
// reading through a pipe; the crash handlers put the terminal back and die as before.
#pragma once

namespace TerminalSignals {

// Installs every handler: SIGTERM, SIGHUP, SIGINT and SIGQUIT request the break; SIGWINCH
// a repaint; SIGTSTP a stop; SIGCONT a return to the program's screen; every other signal
// whose default action ends the process (SIGSEGV, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU, the
// real-time signals ...) restores the terminal and re-raises.
// Pre: TerminalControl::Save has run. False when the wake pipe cannot be made.
bool Install();

// Readable from the moment a signal arrives until ClearWake.
int WakeFd();
void ClearWake();

// True once a break signal arrived or RequestBreak was called; it stays true.
bool BreakRequested();
// The break is pending by other means (the break key, the terminal gone): from here on the
// writes give up on a stalled terminal, as after a break signal.
void RequestBreak();
// Each true once per arrival since the last call.
bool TakeResize();
bool TakeStop();
bool TakeContinue();

// Stops the process as SIGTSTP does by default; returns once it is continued.
// Pre: the terminal has been restored.
void StopProcess();

}  // namespace TerminalSignals
