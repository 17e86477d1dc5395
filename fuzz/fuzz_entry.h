// The entry code shared by the fuzz targets and the corpus replay test: one
// fuzz input in, one in-process formatter run out, and the properties every
// run must have whatever its input.
//
// Format input: up to three option bytes, then the text of the source.
//   byte 0  bits 0-3: the layout, index mod 9 into
//                     default, -c80, -c100, -c120, -c80x2, -c2, -y, -y1, -y2
//           bits 4-5: the file arguments:
//                     0  "" (standard input)
//                     1  none (standard input read on its own, so a text
//                        that begins "%!" or "%%" is passed through)
//                     2  the text as a named file, given twice
//                     3  "", then the text as a named file
//           bit 6:    -f3 -d9 -nt
//   byte 1  bits 0-1: input code: none (UTF-8 found by itself, else
//                     Shift-JIS), -euc, -utf8, -euc -utf8
//           bit 2 -k, bit 3 -l, bit 4 -nl, bit 5 -space, bit 6 -m, bit 7 -nh
//   byte 2  bits 0-4: -t<n> with n = value (0: no -t; above 20 falls back to 8)
//           bits 5-6: with -k, its adjustment: none, "-2", "3", "-9"
//           bit 7:    -ps and -page3
// Standard input is a memory file holding the text; a named file is the
// same text under a path of its own.
//
// XBM input: the whole input is the bitmap file given to -b; a short fixed
// text is formatted under it, once portrait and once two pages to a sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavox::fuzz {

// Stands in an argument vector for the path of the named source file.
inline constexpr const char* kNamedSource = "<named source>";

struct RunRecord {
  std::vector<std::string> arguments;  // "tavox" first; kNamedSource is replaced when run
  std::string standardInput;
  bool passThroughPossible = false;  // no file argument and no -ps
  std::string document;
  std::string messages;
};

// The argument vector and the source text a format input stands for.
RunRecord describeFormatInput(const std::uint8_t* data, std::size_t size);

// Runs the formatter over a described input; fills arguments (the named
// source's path put in), document and messages.
void runFormatter(RunRecord& record);

// Formats a format input; the record of its run.
RunRecord runFormatInput(const std::uint8_t* data, std::size_t size);

// Formats under the bitmap an XBM input stands for; one record per run.
std::vector<RunRecord> runXbmInput(const std::uint8_t* data, std::size_t size);

// What is wrong with a run's document: empty when nothing is. A formatted
// document begins with the prologue and ends with the trailer's restore; a
// standard input passed through arrives byte for byte.
std::string documentProblem(const RunRecord& record);

// What is wrong with the bitmap procedure of a document formatted under an
// XBM input: the image must hold exactly the rows its header declares, and
// it must be there exactly when the logo was accepted.
std::string bitmapProblem(const RunRecord& record);

}  // namespace tavox::fuzz
