// The decimal number at the start of a text, as options and file headers
// give sizes and counts.
#pragma once

namespace tavox {

// White space, an optional sign, then digits: the value they spell, 0 when
// there are no digits. Clamped to the int range instead of overflowing.
int leadingInt(const char* text);

}  // namespace tavox
