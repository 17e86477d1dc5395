/*
 * One table ties each paper size to its two names, and every lookup scans it from the top. Text
 * becomes a size through a comparison that ignores case; a size becomes text through its row, so
 * the returned names are string literals that nobody frees.
 */
#include "base/paper_size.h"

#include <algorithm>
#include <cctype>

namespace tavox {

namespace {

struct PaperName {
  const char* name;  // what users type, and a PPD's name for it in another case
  const char* pwg;   // the PWG media name
  PaperSize size;
};
constexpr PaperName kPapers[] = {
    {"a4", "iso_a4_210x297mm", PaperSize::A4},     {"letter", "na_letter_8.5x11in", PaperSize::Letter},
    {"a3", "iso_a3_297x420mm", PaperSize::A3},     {"b4", "jis_b4_257x364mm", PaperSize::B4},
    {"b5", "jis_b5_182x257mm", PaperSize::B5},     {"legal", "na_legal_8.5x14in", PaperSize::Legal},
};

bool sameIgnoringCase(std::string_view known, std::string_view name) {
  // The lengths must match first, because std::equal reads as many bytes from name as known has.
  return known.size() == name.size() && std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

const PaperName& entry(PaperSize size) {
  for (const PaperName& p : kPapers)
    if (p.size == size) return p;
  // A value without a row gets A4's names, so a new enumerator needs its row in the table.
  return kPapers[0];
}

}  // namespace

std::optional<PaperSize> paperSizeFromName(std::string_view name) {
  for (const PaperName& p : kPapers)
    if (sameIgnoringCase(p.name, name)) return p.size;
  return std::nullopt;
}

const char* paperSizeName(PaperSize size) { return entry(size).name; }

const char* pwgMediaName(PaperSize size) { return entry(size).pwg; }

std::optional<PaperSize> paperSizeFromMedia(std::string_view media) {
  for (const PaperName& p : kPapers)
    if (sameIgnoringCase(p.pwg, media) || sameIgnoringCase(p.name, media)) return p.size;
  return std::nullopt;
}

}  // namespace tavox
