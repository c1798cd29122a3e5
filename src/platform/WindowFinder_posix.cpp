#include "WindowFinder.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Window managers put each client window into a frame, sometimes with a wrapper in between: the titled
// window can be up to three levels below the root.
constexpr int searchDepth = 3;

// Enough for any title: the length is counted in 32-bit units.
constexpr uint32_t maxTitleUnits = 1024;

template<typename T> struct FreeDeleter
{
    void operator()(T *p) const { std::free(p); }
};
template<typename T> using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

struct Atoms
{
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
};

xcb_atom_t atom(xcb_connection_t *c, xcb_intern_atom_cookie_t cookie)
{
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Atoms internAtoms(xcb_connection_t *c)
{
    // Only if they exist: a server where no client has used them has no window titled with them either.
    const auto netWmName = xcb_intern_atom(c, 1, 12, "_NET_WM_NAME");
    const auto utf8String = xcb_intern_atom(c, 1, 11, "UTF8_STRING");
    return {atom(c, netWmName), atom(c, utf8String)};
}

QString propertyText(xcb_connection_t *c, xcb_get_property_cookie_t cookie, const Atoms &atoms, bool *found)
{
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    *found = reply && reply->type != XCB_ATOM_NONE && reply->format == 8;
    if (!*found)
        return {};
    const auto *data = static_cast<const char *>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    if (reply->type == atoms.utf8String)
        return QString::fromUtf8(data, length);
    // STRING is Latin-1; COMPOUND_TEXT agrees with it for the titles we look for.
    return QString::fromLatin1(data, length);
}

// The titles of the windows below the given ones, level by level; each level's requests go out together
// so that a query costs one round trip per level, not per window.
void collectTitles(xcb_connection_t *c, std::vector<xcb_window_t> level, const Atoms &atoms,
                   QStringList &titles)
{
    for (int depth = 0; depth < searchDepth && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        trees.reserve(level.size());
        for (const xcb_window_t w : level)
            trees.push_back(xcb_query_tree(c, w));

        std::vector<xcb_window_t> children;
        for (const auto &cookie : trees) {
            // A window that went away in the meantime answers with an error: it simply has no children.
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
            if (!tree)
                continue;
            const xcb_window_t *first = xcb_query_tree_children(tree.get());
            children.insert(children.end(), first, first + xcb_query_tree_children_length(tree.get()));
        }

        struct Pending
        {
            xcb_get_property_cookie_t netName;
            xcb_get_property_cookie_t name;
        };
        std::vector<Pending> pending;
        pending.reserve(children.size());
        for (const xcb_window_t w : children) {
            Pending p {};
            if (atoms.netWmName != XCB_ATOM_NONE)
                p.netName
                    = xcb_get_property(c, 0, w, atoms.netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, maxTitleUnits);
            p.name = xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, maxTitleUnits);
            pending.push_back(p);
        }
        for (const Pending &p : pending) {
            bool found = false;
            QString title;
            if (atoms.netWmName != XCB_ATOM_NONE)
                title = propertyText(c, p.netName, atoms, &found);
            if (found) {
                xcb_discard_reply(c, p.name.sequence);
            } else {
                title = propertyText(c, p.name, atoms, &found);
            }
            if (found && !title.isEmpty())
                titles << title;
        }
        level = std::move(children);
    }
}

QStringList titlesOn(xcb_connection_t *c)
{
    const Atoms atoms = internAtoms(c);
    std::vector<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        roots.push_back(it.data->root);
    QStringList titles;
    collectTitles(c, std::move(roots), atoms, titles);
    return titles;
}

struct Connection
{
    xcb_connection_t *c = nullptr;
    explicit Connection(const QString &display)
    {
        c = xcb_connect(display.isEmpty() ? nullptr : display.toLocal8Bit().constData(), nullptr);
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    bool ok() const { return xcb_connection_has_error(c) == 0; }
};

// Keeps its connection between the once-a-second queries; a connection that broke (the display went
// away or restarted) is dropped and a new one tried once.
class X11WindowFinder : public WindowFinder
{
public:
    bool exists(const QString &title) override
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_connection) {
                m_connection = std::make_unique<Connection>(QString());
                if (!m_connection->ok()) {
                    m_connection.reset();
                    return false;
                }
            }
            const QStringList titles = titlesOn(m_connection->c);
            if (m_connection->ok())
                return titles.contains(title);
            m_connection.reset();
        }
        return false;
    }

private:
    std::unique_ptr<Connection> m_connection;
};

} // namespace

QStringList x11TopLevelTitles(const QString &display, bool *ok)
{
    Connection connection(display);
    QStringList titles;
    if (connection.ok())
        titles = titlesOn(connection.c);
    if (ok)
        *ok = connection.ok();
    return connection.ok() ? titles : QStringList();
}

std::unique_ptr<WindowFinder> makeSystemWindowFinder()
{
    return std::make_unique<X11WindowFinder>();
}

} // namespace platform
