#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text from outside (a file, a peer on the network) as a program may show it
// on a terminal or write it to a log: one rule for every program.
namespace console {

// Length of the UTF-8 sequence at text[i] (1 to 4) with its code point in
// `cp`; 0 when the bytes there are not valid UTF-8 (cut short, overlong, a
// surrogate, beyond U+10FFFF).
std::size_t utf8SequenceAt(std::string_view text, std::size_t i, std::uint32_t &cp);

// Control characters (C0, DEL, C1), the bidirectional controls and bytes
// that are not UTF-8 shown as "\x1b" or "\u202e", so that the text cannot
// act on the terminal or reorder what stands beside it. Nothing it writes is
// changed again by it.
std::string shownSafely(std::string_view text);

} // namespace console
