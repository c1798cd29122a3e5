/*
 * Asks the X server for the keyboard's indicator lights over one xcb connection kept for the
 * process, which is dropped and reopened after an error.
 */
#include "KeyboardState.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

LockKeyStates lockKeyStates(bool *known)
{
    LockKeyStates states;
    *known = false;
    // The keyboard's indicator lights: by X convention light 1 is Caps Lock and light 2 Num Lock.
    static xcb_connection_t *connection = nullptr;
    if (connection && xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
    }
    if (!connection) {
        // A null display name uses the DISPLAY environment variable; when no display can be
        // reached, known stays false.
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return states;
        }
    }
    xcb_get_keyboard_control_reply_t *reply
        = xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr);
    if (!reply)
        return states;
    states.capsLock = reply->led_mask & 0x1;
    states.numLock = reply->led_mask & 0x2;
    // The reply is allocated by xcb and released with free.
    std::free(reply);
    *known = true;
    return states;
}

} // namespace platform
