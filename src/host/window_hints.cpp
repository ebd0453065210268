/*
 * Builds the Motif hints of a fixed-size window and writes them as a property of its X11 window.
 * Without an X11 connection, or if the atom cannot be had, nothing is sent.
 */
#include "host/window_hints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

namespace kv20::host {

namespace {

constexpr std::uint32_t MWM_HINTS_FUNCTIONS = 1u << 0;
constexpr std::uint32_t MWM_HINTS_DECORATIONS = 1u << 1;
constexpr std::uint32_t MWM_FUNC_MOVE = 1u << 2;
constexpr std::uint32_t MWM_FUNC_MINIMIZE = 1u << 3;
constexpr std::uint32_t MWM_FUNC_CLOSE = 1u << 5;
constexpr std::uint32_t MWM_DECOR_BORDER = 1u << 1;
constexpr std::uint32_t MWM_DECOR_TITLE = 1u << 3;
constexpr std::uint32_t MWM_DECOR_MENU = 1u << 4;
constexpr std::uint32_t MWM_DECOR_MINIMIZE = 1u << 5;

// Returns the atom for a name, creating it if the server has none, since only_if_exists is 0. The
// reply belongs to the caller and is freed here; a failed request gives a null reply and
// XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

// The values come to 3, 44 (4 + 8 + 32), 58 (2 + 8 + 16 + 32), 0 and 0.
std::array<std::uint32_t, 5> fixed_window_motif_hints() {
    return {MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS,
            MWM_FUNC_MOVE | MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE,
            MWM_DECOR_BORDER | MWM_DECOR_TITLE | MWM_DECOR_MENU | MWM_DECOR_MINIMIZE, 0, 0};
}

void offer_no_resize(QWindow& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t hints = intern(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE) return;
    const auto values = fixed_window_motif_hints();
    // The property's type is the same atom as its name, and 32 is the width in bits of each of the
    // five items.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), hints, hints, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
    // xcb buffers its requests; the flush sends this one now.
    xcb_flush(connection);
}

}  // namespace kv20::host
