/*
 * Reads each lock key's toggle state from the low bit of GetKeyState; the result is always known.
 */
#include "KeyboardState.h"

#include <windows.h>

namespace platform {

LockKeyStates lockKeyStates(bool *known)
{
    LockKeyStates states;
    states.capsLock = GetKeyState(VK_CAPITAL) & 1;
    states.numLock = GetKeyState(VK_NUMLOCK) & 1;
    *known = true;
    return states;
}

} // namespace platform
