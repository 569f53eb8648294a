// Texts that come from a calendar server are hostile: what may be kept of
// them, and how they are shown to a person.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace krav::sync {

// The longest UID, href or ETag kept in the state.
constexpr std::size_t kMaxServerToken = 1024;

// Whether a UID, href or ETag may be kept: not empty, at most
// kMaxServerToken bytes, no control character (C0, DEL or, in UTF-8, C1).
bool IsKeepableToken(std::string_view text);

// A server's text (UTF-8) as it may reach a terminal, a log or a window:
// control characters shown escaped ("\x1b"), cut after `limit` bytes at a
// character's boundary with "…".
std::string Shown(std::string_view text, std::size_t limit = 120);

}  // namespace krav::sync
