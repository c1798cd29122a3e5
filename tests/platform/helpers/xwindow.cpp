// Test helper: another program's top-level window. Maps a window titled <title> on $DISPLAY, inside
// <frames> untitled parent windows (as a window manager's frames would hold it), says "mapped" on stdout
// once the server has it, and destroys it when its stdin closes.
// <naming> is "net" (_NET_WM_NAME in UTF-8, as toolkits set it, plus WM_NAME) or "wm" (WM_NAME in Latin-1
// only).
#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void roundTrip(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString title = QString::fromLocal8Bit(argv[1]);
    const int frames = std::atoi(argv[2]);
    const bool net = std::strcmp(argv[3], "net") == 0;

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 3;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t *screen = it.data;

    xcb_window_t parent = screen->root;
    xcb_window_t outer = XCB_WINDOW_NONE;
    for (int level = 0; level <= frames; ++level) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(c, w);
        if (outer == XCB_WINDOW_NONE)
            outer = w;
        parent = w;
    }
    const xcb_window_t client = parent;

    if (net) {
        const QByteArray utf8 = title.toUtf8();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, client, internAtom(c, "_NET_WM_NAME"),
                            internAtom(c, "UTF8_STRING"), 8, uint32_t(utf8.size()), utf8.constData());
    }
    const QByteArray latin1 = title.toLatin1();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(latin1.size()), latin1.constData());
    roundTrip(c);
    std::puts("mapped");
    std::fflush(stdout);

    while (std::getchar() != EOF) { }
    xcb_destroy_window(c, outer);
    roundTrip(c);
    xcb_disconnect(c);
    return 0;
}
