#include "sync/server_text.h"

#include <cstdio>

namespace krav::sync {
namespace {

// The length of a control character at text[i]: 1 for C0 and DEL, 2 for a
// C1 character in UTF-8 (0xC2 0x80-0x9F), else 0.
std::size_t ControlAt(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7f) return 1;
  if (c == 0xc2 && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9f) return 2;
  }
  return 0;
}

}  // namespace

bool IsKeepableToken(std::string_view text) {
  if (text.empty() || text.size() > kMaxServerToken) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ControlAt(text, i)) return false;
  return true;
}

std::string Shown(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t control = ControlAt(text, i);
    std::size_t length = control ? control : lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    // A sequence cut short or broken stands as its lead byte alone: what
    // follows is looked at on its own (it may be a control character).
    for (std::size_t k = 1; !control && k < length; ++k)
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) length = 1;
    if (i + length > limit) break;  // cut at a character's boundary
    for (std::size_t k = 0; k < control; ++k) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[i + k]));
      out += hex;
    }
    if (!control) out.append(text.substr(i, length));
    i += length;
  }
  if (i < text.size()) out += "…";
  return out;
}

}  // namespace krav::sync
