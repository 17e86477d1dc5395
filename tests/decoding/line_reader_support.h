// Shared by the display line tests: one call of readDisplayLine with
// buffers of exactly the documented sizes and guard bytes behind them, and
// the lines of a whole source.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "decoding/decoding.h"

namespace tavox::linetest {

struct Line {
  std::string text;
  std::string half;  // the half-width buffer up to its terminator
  int complete;
  std::string extras = {};  // "column:code/columns " for each, as extrasText writes them
  bool operator==(const Line&) const = default;
};

// The extras of a display line in the form Line keeps them: "3:2460/2 " for
// a two-column character of code U+2460 at column 3.
inline std::string extrasText(const ExtraChars& extras) {
  std::string text;
  for (int k = 0; k < extras.count; ++k) {
    char piece[32];
    std::snprintf(piece, sizeof piece, "%d:%04X/%d ", extras.at[k].column, extras.at[k].code, extras.at[k].columns);
    text += piece;
  }
  return text;
}

inline void printBytes(const std::string& bytes, std::ostream* os) {
  *os << '"';
  for (unsigned char c : bytes) {
    if (c >= 0x21 && c < 0x7F && c != '"' && c != '\\') {
      *os << c;
    } else {
      static const char* hex = "0123456789ABCDEF";
      *os << "\\x" << hex[c >> 4] << hex[c & 15];
    }
  }
  *os << '"';
}

inline void PrintTo(const Line& line, std::ostream* os) {
  *os << "{text ";
  printBytes(line.text, os);
  *os << ", half ";
  printBytes(line.half, os);
  *os << ", complete " << line.complete;
  if (!line.extras.empty()) *os << ", extras " << line.extras;
  *os << "}";
}

// One source's decoders: their carried state and the options they read under.
struct Decoder {
  DecoderState state;
  DecodingOptions options;
};

constexpr std::uint8_t kUntouched = 0xEE;

// Returns false at the end of input.
inline bool readOne(Decoder& decoder, SourceStream& stream, int width, Line& line) {
  const int columns = std::clamp(width, 1, kMaxDisplayWidth);
  // Every byte starts out marked, so that a store past the line's room shows.
  auto buffer = std::make_unique<DisplayLineBuffer>();
  std::memset(buffer->text, kUntouched, sizeof buffer->text);
  std::memset(buffer->halfWidth, kUntouched, sizeof buffer->halfWidth);
  ExtraChars& extras = buffer->extras;
  extras.count = -1;
  const DisplayLineRead read = readDisplayLine(decoder.state, decoder.options, width, *buffer, stream);
  const std::uint8_t* text = buffer->text;
  const std::uint8_t* half = buffer->halfWidth;
  for (std::size_t k = static_cast<std::size_t>(columns + 2); k < sizeof buffer->text; ++k) {
    EXPECT_EQ(text[k], kUntouched) << "text written at " << k << " with width " << width;
  }
  for (std::size_t k = static_cast<std::size_t>(columns + 1); k < sizeof buffer->halfWidth; ++k) {
    EXPECT_EQ(half[k], kUntouched) << "half-width buffer written at " << k << " with width " << width;
  }
  if (read.endOfInput) {
    EXPECT_EQ(read.length, 0) << "nothing is stored at the end of input";
    return false;
  }
  const char* chars = reinterpret_cast<const char*>(text);
  line.text.assign(chars, std::strlen(chars));
  // The length counts every stored byte: no NUL stands before the terminator.
  EXPECT_EQ(static_cast<int>(line.text.size()), read.length);
  EXPECT_LE(read.length, columns + 1);
  line.half.assign(reinterpret_cast<const char*>(half), strnlen(reinterpret_cast<const char*>(half), sizeof buffer->halfWidth));
  line.complete = read.endsSourceLine ? 1 : 0;
  line.extras = extrasText(extras);
  return true;
}

// Every display line of the input; the call after the last returns 0, and
// so does the one after that.
inline std::vector<Line> readAll(Decoder& decoder, SourceStream& stream, int width) {
  std::vector<Line> lines;
  Line line;
  for (int guard = 0; guard < 1000000 && readOne(decoder, stream, width, line); ++guard) lines.push_back(line);
  EXPECT_FALSE(readOne(decoder, stream, width, line)) << "a second call after the end";
  return lines;
}

inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace tavox::linetest
