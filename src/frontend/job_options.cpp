/*
 * Reads the print options from text and turns them into the name and value pairs of a job. The
 * parse functions refuse bad text with an empty optional, jobAttributes writes the options that
 * are set, and notOfferedWords puts a refused attribute back into the user's words. The tables of
 * sides and sheet pages serve both directions, so a name is spelled in one place.
 */
#include "frontend/job_options.h"

#include <charconv>
#include <climits>

namespace tavox {

namespace {

// A whole number of decimal digits only, within [low, high].
std::optional<int> number(std::string_view text, int low, int high) {
  int value = 0;
  // Nine digits at most, so the value fits an int whatever `high` is; "007" is accepted as 7.
  if (text.empty() || text.size() > 9) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end has to be compared to
  // refuse "12x". It would take a leading '-', which is why signs are tested apart.
  if (error != std::errc() || end != text.data() + text.size() || text[0] == '+' || text[0] == '-') return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

struct SidesName {
  Sides sides;
  const char* name;
  const char* words;
};
// sidesName uses the value of Sides as an index, so the rows have to stay in the order of that
// enum.
constexpr SidesName kSides[] = {
    {Sides::oneSided, "one-sided", "one-sided printing"},
    {Sides::longEdge, "two-sided-long-edge", "two-sided printing on the long edge"},
    {Sides::shortEdge, "two-sided-short-edge", "two-sided printing on the short edge"},
};

// The index of an entry is the value of NumberUp, in parseNumberUp as well as in sheetPages. A new
// entry also needs the loop limit of 6 in parseNumberUp changed.
constexpr int kSheetPages[] = {1, 2, 4, 6, 9, 16};

}  // namespace

std::optional<int> parseCopies(std::string_view text) { return number(text, 1, 9999); }

std::optional<Sides> parseSides(std::string_view text) {
  for (const SidesName& s : kSides)
    if (text == s.name) return s.sides;
  return std::nullopt;
}

std::optional<NumberUp> parseNumberUp(std::string_view text) {
  const std::optional<int> pages = number(text, 1, 16);
  for (int i = 0; pages && i < 6; ++i)
    if (kSheetPages[i] == *pages) return static_cast<NumberUp>(i);
  return std::nullopt;
}

std::optional<std::vector<PageRange>> parsePageRanges(std::string_view text) {
  std::vector<PageRange> ranges;
  // The test is <= so that an empty text, or the nothing after a last comma, is still read as a
  // part and refused. "1-3,5,8-" gives 1 to 3, 5 to 5, and 8 with no last page.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view part = text.substr(start, comma - start);
    const std::size_t dash = part.find('-');
    PageRange range;
    // Without a dash, substr takes the whole part. In "-5" the text before the dash is empty, so
    // it is refused.
    const std::optional<int> first = number(part.substr(0, dash), 1, INT_MAX - 1);
    if (!first) return std::nullopt;
    range.first = *first;
    range.last = first;
    if (dash != std::string_view::npos) {
      range.last.reset();
      if (dash + 1 < part.size()) {
        // The first page is the lower limit, so "5-3" is refused while "5-5" is one page.
        range.last = number(part.substr(dash + 1), range.first, INT_MAX - 1);
        if (!range.last) return std::nullopt;
      }
    }
    // IPP wants the ranges in ascending order, apart from one another.
    if (!ranges.empty() && (!ranges.back().last || *ranges.back().last >= range.first)) return std::nullopt;
    ranges.push_back(range);
    start = comma + 1;
  }
  return ranges;
}

std::optional<bool> parseCollate(std::string_view text) {
  if (text == "yes") return true;
  if (text == "no") return false;
  return std::nullopt;
}

const char* sidesName(Sides sides) { return kSides[static_cast<int>(sides)].name; }

int sheetPages(NumberUp numberUp) { return kSheetPages[static_cast<int>(numberUp)]; }

std::string pageRangesText(const std::vector<PageRange>& pages) {
  std::string text;
  for (const PageRange& range : pages) {
    if (!text.empty()) text += ',';
    // A range is written with both ends, even for a single page: page 5 becomes "5-5", and an open
    // range from 8 becomes "8-2147483647".
    text += std::to_string(range.first) + '-' + std::to_string(range.last ? *range.last : INT_MAX);
  }
  return text;
}

// An option that is not set adds no attribute. Collation is sent only for more than one copy,
// since a single copy has nothing to collate. askedFor recognizes these names, so a new attribute
// needs a phrase there as well.
std::vector<JobAttribute> jobAttributes(const JobOptions& options) {
  std::vector<JobAttribute> attributes;
  if (options.copies) {
    attributes.push_back({"copies", std::to_string(*options.copies)});
    if (*options.copies > 1)
      attributes.push_back({"multiple-document-handling", options.collate ? "separate-documents-collated-copies"
                                                                          : "separate-documents-uncollated-copies"});
  }
  if (options.sides) attributes.push_back({"sides", sidesName(*options.sides)});
  if (!options.pages.empty()) attributes.push_back({"page-ranges", pageRangesText(options.pages)});
  if (options.numberUp) attributes.push_back({"number-up", std::to_string(sheetPages(*options.numberUp))});
  if (options.paper) attributes.push_back({"media", pwgMediaName(*options.paper)});
  return attributes;
}

namespace {

// What an attribute asks for, in words.
std::string askedFor(const JobAttribute& attribute) {
  const std::string& value = attribute.value;
  if (attribute.name == "copies") return value + " copies";
  if (attribute.name == "multiple-document-handling")
    return value == "separate-documents-uncollated-copies" ? "uncollated copies" : "collated copies";
  if (attribute.name == "sides") {
    for (const SidesName& s : kSides)
      if (value == s.name) return s.words;
  }
  if (attribute.name == "page-ranges") return "printing some pages only";
  if (attribute.name == "number-up") return value + " pages on each sheet";
  if (attribute.name == "media") {
    // A media name that is no known paper size is shown as it is.
    const std::optional<PaperSize> paper = paperSizeFromMedia(value);
    return std::string(paper ? paperSizeName(*paper) : value.c_str()) + " paper";
  }
  return attribute.name;
}

}  // namespace

std::string notOfferedWords(const std::string& queue, const JobAttribute& refused, const std::string& offered) {
  std::string words = "The queue " + queue + " does not offer " + askedFor(refused) + " (" + refused.name + "=" +
                      refused.value + ")";
  // An empty list and the value "false" both count as no choice. Otherwise the list is quoted, as
  // in "does not offer 2 pages on each sheet (number-up=2); it offers: 1."
  if (offered.empty() || offered == "false") return words + "; it offers no choice of it.";
  return words + "; it offers: " + offered + ".";
}

}  // namespace tavox
