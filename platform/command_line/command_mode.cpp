/*
 * Keeps one process-wide flag: false until Enter sets it, then true for good.
 */
#include "platform/command_line/command_mode.h"

namespace CommandMode {
namespace {

bool g_active = false;

}  // namespace

void Enter() { g_active = true; }

bool Active() { return g_active; }

}  // namespace CommandMode
