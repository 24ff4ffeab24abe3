// The Editor's two pieces of global state, shared by the title, the form and the run sequence.
#include "editor/editor.h"

namespace Editor {

ShortText ClosingMessage;
ScreenBuffer MainBuffer = nullptr;

}  // namespace Editor
