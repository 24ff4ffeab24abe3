#include "platform/windows/console_title.h"

#include "platform/shared/pc/cp437.h"
#include "platform/windows/win32.h"

namespace ConsoleTitle {
namespace {

// The longest title the console keeps, with its terminating NUL.
constexpr DWORD kCapacity = 32768;
wchar_t g_earlier[kCapacity];
volatile LONG g_set = 0;

}  // namespace

bool Set(const uint8_t* title, uint8_t length) {
  // An empty earlier title reads as 0 too; the error tells it from a failure.
  SetLastError(ERROR_SUCCESS);
  const DWORD earlier_length = GetConsoleTitleW(g_earlier, kCapacity);
  if (earlier_length == 0 && GetLastError() != ERROR_SUCCESS) return false;
  wchar_t wide[256];
  for (uint8_t i = 0; i < length; ++i) wide[i] = static_cast<wchar_t>(Cp437::ToUnicode(title[i]));
  wide[length] = L'\0';
  if (!SetConsoleTitleW(wide)) return false;
  InterlockedExchange(&g_set, 1);
  return true;
}

void Restore() {
  if (InterlockedExchange(&g_set, 0) == 0) return;
  SetConsoleTitleW(g_earlier);
}

}  // namespace ConsoleTitle
