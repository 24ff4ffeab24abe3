/* The benchmark's floor: the least a full-screen program can do on a terminal. It enters raw
   mode, shows one byte as its "first frame", echoes what is typed as its "redraw", and ends
   at once at a lone Esc (one read of the Esc byte alone), the terminal's settings put back. */
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios found, raw;
  if (tcgetattr(STDIN_FILENO, &found) != 0) return 1;
  raw = found;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  if (write(STDOUT_FILENO, ".", 1) != 1) return 1;
  char bytes[64];
  ssize_t count;
  while ((count = read(STDIN_FILENO, bytes, sizeof bytes)) > 0 &&
         !(count == 1 && bytes[0] == 0x1b)) {
    if (write(STDOUT_FILENO, bytes, (size_t)count) != count) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &found);
  return 0;
}
