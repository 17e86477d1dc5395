/*
 * Turns the argument vector into one set of options, then derives from it what decoding,
 * placement, page style and the contents pass each need. Elements are applied left to right onto
 * defaults, so a later option overrides an earlier one that sets the same field. Parsing ends at
 * the first element refused, and the caller must check validity before using the rest. A picture
 * is loaded during parsing, not afterwards.
 */
#include "formatter/options.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "base/leading_number.h"

namespace tavox {

DecodingOptions decodingOptions(const FormatterOptions& options) { return {options.inputCode, options.tabWidth}; }

RunPlacement runPlacement(const FormatterOptions& options) {
  return {options.lineNumberWidth(), gridOf(options.format).scaleDivisor, options.joinRuledLines,
          options.ruleAdjustment};
}

// The style keeps a pointer to `logo`, not a copy, so the bitmap must outlive it.
PageStyle pageStyle(const FormatterOptions& options, const Bitmap& logo) {
  PageStyle style;
  style.format = options.format;
  style.a4Tray = options.a4Tray;
  style.header = options.header;
  style.pageNumbers = options.pageNumbers || options.contents;
  style.pageNumberFont = options.pageNumberFont;
  style.firstPageOffset = options.firstPageOffset;
  style.bodyFont = options.bodyFont;
  style.lineNumberWidth = options.lineNumberWidth();
  style.dashWidth = options.dashWidth;
  style.ruleAdjustment = options.ruleAdjustment;
  style.logo = options.logo ? &logo : nullptr;
  return style;
}

FormatterOptions contentsPassOptions(const FormatterOptions& options) {
  FormatterOptions contents = options;
  // Cleared together with pageNumbers, because pageStyle turns numbering on when either is set.
  contents.contents = false;
  contents.pageNumbers = false;
  contents.lineNumbers = false;
  contents.header = false;
  contents.formFeedEndsPage = false;
  contents.inputCode = InputCode::ShiftJis;  // the contents file is Shift-JIS, whatever the sources were
  // Keeps formatSource from examining the start of the contents file and switching it to UTF-8.
  contents.inputCodeGiven = true;
  contents.logo = false;
  contents.extraLineSpace = false;
  switch (arrangementOf(options.format)) {
    case SheetArrangement::Portrait:
    case SheetArrangement::PortraitTwoUp:
      contents.format = PageFormat::Portrait80;
      break;
    case SheetArrangement::LeftRight:
      contents.format = PageFormat::LandscapeTwoUp;
      break;
    // These two keep the run's own format, already in the copy.
    case SheetArrangement::LandscapeTwoUp:
    case SheetArrangement::Wide:
      break;
  }
  return contents;
}

namespace {

bool equals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Returns false when the option asks for the usage banner.
bool applyOption(ParsedArguments& parsed, const char* option, MessageSink& messages, Bitmap& logo) {
  FormatterOptions& options = parsed.options;
  const char* rest = option + 2;
  // The option letter may be in either case; the cast keeps bytes above 127 from reaching tolower
  // as negative values.
  switch (std::tolower(static_cast<unsigned char>(option[1]))) {
    case 'b':
      if (*rest == '\0') return false;
      // A failed load still returns true: the run goes on without the picture and reports it in
      // its result.
      if (loadBitmap(rest, messages, logo)) options.logo = true;
      else parsed.logoFailed = true;
      return true;
    case 'c': {
      // A format replaces an earlier one wholly.
      struct Form {
        const char* text;
        PageFormat format;
      };
      static constexpr Form kForms[] = {{"80", PageFormat::Portrait80},
                                        {"100", PageFormat::Portrait100},
                                        {"120", PageFormat::Portrait120},
                                        {"80x2", PageFormat::PortraitTwoUp},
                                        {"2", PageFormat::PortraitTwoUp}};
      // The whole remainder must match, so -c alone or -c80x is refused.
      for (const Form& form : kForms) {
        if (equals(rest, form.text)) {
          options.format = form.format;
          return true;
        }
      }
      return false;
    }
    case 'd':
      // Exactly one digit is taken: -d7 gives 7, while -d0 and -d12 are refused.
      if (std::strlen(option) != 3 || option[2] < '1' || option[2] > '9') return false;
      options.dashWidth = option[2] - '0';
      return true;
    case 'e':
      if (equals(option, "-euc") || equals(option, "-EUC")) {
        options.inputCode = InputCode::Euc;
        options.inputCodeGiven = true;
      }
      return true;  // any other -e form is ignored
    case 'f':
      if (std::strlen(option) != 3 || option[2] < '0' || option[2] > '3') return false;
      // The digit becomes the enum value directly, so CourierFont's order is part of the command
      // line.
      options.bodyFont = static_cast<CourierFont>(option[2] - '0');
      return true;
    case 'k':
      options.joinRuledLines = true;
      // Negated as long long, since the negative of INT_MIN does not fit an int. The result is
      // held at -4 or above: -k-3 gives -3, -k-9 gives -4.
      if (*rest == '-') {
        long long negated = -static_cast<long long>(leadingInt(rest + 1));
        options.ruleAdjustment = negated < -4 ? -4 : static_cast<int>(negated > INT_MAX ? INT_MAX : negated);
      } else {
        options.ruleAdjustment = leadingInt(rest);
      }
      return true;
    case 'l':
      options.formFeedEndsPage = true;
      return true;
    case 'm': {
      TimesFont font;
      // A bare -m means the same as -m2.
      switch (option[2]) {
        case '\0': case '2': font = TimesFont::Bold; break;
        case '0': font = TimesFont::Roman; break;
        case '1': font = TimesFont::Italic; break;
        case '3': font = TimesFont::BoldItalic; break;
        default: return false;
      }
      options.contents = true;
      options.pageNumbers = true;
      options.pageNumberFont = font;
      return true;
    }
    case 'n':
      switch (option[2]) {
        case 'h': case 'H': options.header = false; return true;
        case 'l': case 'L': options.lineNumbers = false; return true;
        case 't': case 'T': options.a4Tray = false; return true;
        default: return false;
      }
    case 'p':
      // Tested before the page forms, which share the letter p.
      if (option[2] == 's' || option[2] == 'S') {
        options.formatPostScript = true;
        return true;
      }
      if (std::strncmp(rest, "age", 3) == 0 || std::strncmp(rest, "AGE", 3) == 0) options.pageNumbers = true;
      // The number starts after the five characters of "-page": -page12 stores offset 11. Without
      // a number of at least 1 the option is refused.
      if (std::strlen(option) > 5) {
        int first = leadingInt(option + 5);
        if (first >= 1) {
          options.firstPageOffset = first - 1;
          return true;
        }
      }
      return false;
    case 's':
      if (equals(option, "-sjis") || equals(option, "-SJIS")) {
        options.inputCode = InputCode::ShiftJis;
        options.inputCodeGiven = true;
        return true;
      }
      if (!equals(option, "-space") && !equals(option, "-SPACE")) return false;
      options.extraLineSpace = true;
      // A warning only: both options stay set and parsing goes on.
      if (options.joinRuledLines) messages.diagnostic("Sorry, can't connect vertical keisen.\n");
      return true;
    case 't': {
      int width = leadingInt(rest);
      // An unusable width falls back to 8 instead of being refused: -t4 gives 4, -t21 gives 8.
      options.tabWidth = width < 1 || width > 20 ? 8 : width;
      return true;
    }
    case 'u':
      if (!equals(option, "-utf8") && !equals(option, "-UTF8")) return false;
      options.inputCode = InputCode::Utf8;
      options.inputCodeGiven = true;
      return true;
    case 'y':
      // Anything but 1 or 2 after the letter, or nothing at all, selects two-up landscape.
      options.format = option[2] == '1'   ? PageFormat::Wide
                 : option[2] == '2' ? PageFormat::LeftRight
                                    : PageFormat::LandscapeTwoUp;
      return true;
    default:
      return false;  // unknown letter, or "-" alone
  }
}

}  // namespace

ParsedArguments parseOptions(int count, const char* const* vector, MessageSink& messages, Bitmap& logo) {
  ParsedArguments parsed;
  // With no "--", every index lies below this end, so namesFile decides by the leading "-" alone.
  parsed.optionsEnd = count;
  for (int i = 1; i < count; ++i) {
    const char* element = vector[i];
    if (equals(element, "--")) {
      parsed.optionsEnd = i;
      // A closing "--" with nothing after it names no file. For "tavox -l -- -x", count is 4 and i
      // is 2, so element 3 counts as a file.
      parsed.anyFileArgument = parsed.anyFileArgument || i + 1 < count;
      break;
    }
    // File names are only noted here and formatted after parsing, so an option placed after a file
    // name applies to that file too.
    if (element[0] != '-') {
      parsed.anyFileArgument = true;
      continue;
    }
    if (!applyOption(parsed, element, messages, logo)) {
      parsed.valid = false;
      // Points into the caller's vector, which must outlive the result.
      parsed.optionNotUnderstood = element;
      return parsed;
    }
  }
  return parsed;
}

}  // namespace tavox
