// The options of a print job that the printer applies, not the formatter:
// copies, two-sided printing, pages, pages per sheet, paper and collation.
// Each one left unset is the queue's default, as CUPS and the printer have
// it. They go to the spooler as IPP job attributes, checked there against
// what the queue offers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/paper_size.h"
#include "frontend/spooler.h"

namespace tavox {

enum class Sides { oneSided, longEdge, shortEdge };
enum class NumberUp { one, two, four, six, nine, sixteen };

// Pages `first` to `last` of the document, counted from 1; `last` none:
// to the end.
struct PageRange {
  int first = 1;
  std::optional<int> last;
  bool operator==(const PageRange&) const = default;
};

struct JobOptions {
  std::optional<int> copies;  // 1 to 9999
  std::optional<Sides> sides;
  std::vector<PageRange> pages;  // empty: every page; else ascending, apart
  std::optional<NumberUp> numberUp;
  std::optional<PaperSize> paper;  // also the paper the PDF is made on
  // With more than one copy: each copy whole before the next (1 2 3, 1 2
  // 3), not each page's copies together (1 1, 2 2, 3 3).
  bool collate = true;
  bool operator==(const JobOptions&) const = default;
};

// The values as users and lp write them; none for anything else.
std::optional<int> parseCopies(std::string_view text);            // "1" .. "9999"
std::optional<Sides> parseSides(std::string_view text);           // "one-sided", "two-sided-long-edge", "two-sided-short-edge"
std::optional<NumberUp> parseNumberUp(std::string_view text);     // "1", "2", "4", "6", "9", "16"
std::optional<std::vector<PageRange>> parsePageRanges(std::string_view text);  // "1-4,7,10-"
std::optional<bool> parseCollate(std::string_view text);          // "yes", "no"

// The IPP names of the values ("two-sided-long-edge", "2", "1-4,7-7,10-").
const char* sidesName(Sides sides);
int sheetPages(NumberUp numberUp);
std::string pageRangesText(const std::vector<PageRange>& pages);

// The IPP job attributes of the options that are set, in this order:
// copies, multiple-document-handling (with copies above 1), sides,
// page-ranges, number-up, media.
std::vector<JobAttribute> jobAttributes(const JobOptions& options);

// An option the queue does not offer, in the user's terms: "The queue
// office does not offer two-sided printing on the long edge
// (sides=two-sided-long-edge); it offers: one-sided."
std::string notOfferedWords(const std::string& queue, const JobAttribute& refused, const std::string& offered);

}  // namespace tavox
