/*
 * Builds the date text from a broken-down local time and fixed name tables.
 */
#include "formatter/date_text.h"

#include <cstdio>

#include "base/system.h"

namespace tavox {

std::string dateText(std::time_t when) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct tm t{};
  // A failed conversion still yields 24 characters, as a four-digit year does.
  if (!system::localTime(when, &t)) return "??? ??? ?? ??:??:?? ????";
  char text[64];
  // tm_year counts from 1900, so 124 prints 2024; %2d pads day 7 with a blank.
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", days[t.tm_wday % 7],
                months[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  return text;
}

}  // namespace tavox
