#pragma once

namespace platform {

struct LockKeyStates
{
    bool capsLock = false;
    bool numLock = false;
};

// The lock keys' states as the system reports them; known is false where it cannot tell (no display).
LockKeyStates lockKeyStates(bool *known);

} // namespace platform
