/*
 * Turns the error of a failed open into the reason to report: one special case first, then a table
 * searched by error number, then a fallback.
 */
#include "platform/windows/refusal_rule.h"

namespace WindowsRefusal {
namespace {

// Win32 error numbers (winerror.h) of a refused open.
constexpr uint32_t kErrorAccessDenied = 5;

struct Refusal {
  uint32_t error;
  AfterRun::Reason reason;
};
constexpr Refusal kRefusals[] = {
    {kErrorAccessDenied, AfterRun::Reason::kPermissions},
    {19, AfterRun::Reason::kReadOnlyMedium},  // ERROR_WRITE_PROTECT
    {32, AfterRun::Reason::kInUse},           // ERROR_SHARING_VIOLATION
    {33, AfterRun::Reason::kInUse},           // ERROR_LOCK_VIOLATION
};

}  // namespace

AfterRun::Reason Of(uint32_t error, bool read_only) {
  // Has to come before the table, which gives kPermissions for error 5: with `read_only`, 5
  // becomes kReadOnlyFile, while 32 stays kInUse.
  if (error == kErrorAccessDenied && read_only) return AfterRun::Reason::kReadOnlyFile;
  for (const Refusal& refusal : kRefusals) {
    if (refusal.error == error) return refusal.reason;
  }
  return AfterRun::Reason::kCannotOpen;
}

}  // namespace WindowsRefusal
