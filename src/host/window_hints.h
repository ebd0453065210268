// What the window manager is told about a window of fixed size.
#pragma once

#include <array>
#include <cstdint>

class QWindow;

namespace kv20::host {

// The Motif hints (flags, functions, decorations, input mode, status) of a window that can be
// moved, minimised and closed but neither resized nor maximised, with a border, a title, a
// system menu and a minimise button.
std::array<std::uint32_t, 5> fixed_window_motif_hints();

// The toolkit always offers the window manager the resize function, holding a fixed size only
// through the size hints; on X11 this replaces its Motif hints with the ones above. Elsewhere it
// does nothing.
void offer_no_resize(QWindow& window);

}  // namespace kv20::host
