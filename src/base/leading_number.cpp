/*
 * Reads an int off the front of a text in one pass and ignores whatever follows the digits: "80x2"
 * gives 80.
 */
#include "base/leading_number.h"

#include <climits>

namespace tavox {

int leadingInt(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' ||
         *text == '\r')
    ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // One above INT_MAX, so that a minus sign still reaches INT_MIN; further digits saturate again
    // and cannot overflow long long.
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;  // saturate
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace tavox
