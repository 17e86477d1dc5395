#include "formatter/options.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "base/leading_number.h"
#include "formatter/run_context.h"
#include "postscript/postscript.h"

namespace tavox {

namespace {

bool equals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Returns false when the option asks for the usage banner.
bool applyOption(RunContext& run, const char* option) {
  FormatterSettings& s = run.settings;
  const char* rest = option + 2;
  switch (std::tolower(static_cast<unsigned char>(option[1]))) {
    case 'b':
      if (*rest == '\0') return false;
      if (loadBitmap(run, rest) == 0) s.bitmapLoaded = 1;
      return true;
    case 'c': {
      static const char* const forms[] = {"80", "100", "120", "80x2", "2"};
      static const int layouts[] = {0, 1, 2, 3, 3};
      for (int i = 0; i < 5; ++i) {
        if (equals(rest, forms[i])) {
          // A portrait format replaces an earlier -y wholly, its mode included.
          s.layout = layouts[i];
          s.landscape = 0;
          s.landscapeMode = 0;
          s.scaleDivisor = s.layout == 3 ? 8 : s.layout + 4;
          return true;
        }
      }
      return false;
    }
    case 'd':
      if (std::strlen(option) != 3 || option[2] < '1' || option[2] > '9') return false;
      s.dashWidth = option[2] - '0';
      return true;
    case 'e':
      if (equals(option, "-euc") || equals(option, "-EUC")) {
        s.sjisInput = 0;
        s.utf8Input = 0;
        s.inputCodeGiven = true;
      }
      return true;  // any other -e form is ignored
    case 'f':
      if (std::strlen(option) != 3 || option[2] < '0' || option[2] > '3') return false;
      s.bodyFont = option[2] - '0';
      return true;
    case 'k':
      s.connectKeisen = 1;
      if (*rest == '-') {
        long long negated = -static_cast<long long>(leadingInt(rest + 1));
        s.keisenAdjust = negated < -4 ? -4 : static_cast<int>(negated > INT_MAX ? INT_MAX : negated);
      } else {
        s.keisenAdjust = leadingInt(rest);
      }
      return true;
    case 'l':
      s.useFormFeed = 1;
      return true;
    case 'm': {
      int font;
      switch (option[2]) {
        case '\0': case '2': font = 2; break;
        case '0': font = 0; break;
        case '1': font = 1; break;
        case '3': font = 3; break;
        default: return false;
      }
      s.makeContents = 1;
      s.pageNumbering = 1;
      s.contentsFont = font;
      return true;
    }
    case 'n':
      switch (option[2]) {
        case 'h': case 'H': s.noHeader = 1; return true;
        case 'l': case 'L': s.noLineNumbers = 1; s.lineNumberWidth = 0; return true;
        case 't': case 'T': s.a4Tray = 0; return true;
        default: return false;
      }
    case 'p':
      if (option[2] == 's' || option[2] == 'S') {
        s.psFlag = 1;
        return true;
      }
      if (std::strncmp(rest, "age", 3) == 0 || std::strncmp(rest, "AGE", 3) == 0) s.pageNumbering = 1;
      if (std::strlen(option) > 5) {
        int first = leadingInt(option + 5);
        if (first >= 1) {
          s.firstPageOffset = first - 1;
          return true;
        }
      }
      return false;
    case 's':
      if (equals(option, "-sjis") || equals(option, "-SJIS")) {
        s.sjisInput = 1;
        s.utf8Input = 0;
        s.inputCodeGiven = true;
        return true;
      }
      if (!equals(option, "-space") && !equals(option, "-SPACE")) return false;
      s.extraLineSpace = 1;
      if (s.connectKeisen == 1) run.msg.diagnostic("Sorry, can't connect vertical keisen.\n");
      return true;
    case 't': {
      int width = leadingInt(rest);
      s.tabWidth = width < 1 || width > 20 ? 8 : width;
      return true;
    }
    case 'u':
      if (!equals(option, "-utf8") && !equals(option, "-UTF8")) return false;
      s.utf8Input = 1;
      s.inputCodeGiven = true;
      return true;
    case 'y':
      s.landscape = 1;
      s.layout = 0;
      s.landscapeMode = 0;
      s.scaleDivisor = 6;
      if (option[2] == '1') {
        s.layout = 4;
        s.landscapeMode = 1;
      } else if (option[2] == '2') {
        s.landscapeMode = 2;
      }
      return true;
    default:
      return false;  // unknown letter, or "-" alone
  }
}

}  // namespace

ParsedArguments parseOptions(RunContext& run, int count, const char* const* vector) {
  ParsedArguments parsed;
  for (int i = 1; i < count; ++i) {
    const char* element = vector[i];
    if (element[0] != '-') {
      parsed.anyFileArgument = true;
      continue;
    }
    if (!applyOption(run, element)) {
      parsed.valid = false;
      parsed.optionNotUnderstood = element;
      return parsed;
    }
  }
  return parsed;
}

}  // namespace tavox
