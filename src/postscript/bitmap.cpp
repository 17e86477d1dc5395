// The bitmap logo: an X BitMap file read while the options are parsed, and
// the OutBitmap procedure of the prologue that paints it.
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "base/leading_number.h"
#include "base/source_stream.h"
#include "postscript/postscript.h"

namespace tavox {

namespace {

// Each side at most 10000 pixels: 12.5 MB of entries at most, and no size
// arithmetic can overflow. A larger logo is refused as not a bitmap file.
constexpr long kMaxBitmapSide = 10000;
// Header lines are read in pieces of this many characters.
constexpr int kLinePiece = 255;

// Like fgets with a buffer of kLinePiece + 1: up to the line feed, or
// kLinePiece characters, whichever comes first. False at the end of input.
bool readLinePiece(SourceStream& reader, char (&piece)[kLinePiece + 1]) {
  int n = 0;
  while (n < kLinePiece) {
    const int c = reader.get();
    if (c == SourceStream::kEnd) break;
    piece[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  piece[n] = '\0';
  return n > 0;
}

bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The decimal number that begins after the line's second white-space
// character ("#define logo_width 48"); 0 when there is no second one or no
// digits.
int headerValue(const char* line) {
  const char* p = line;
  for (int seen = 0; seen < 2; ++p) {
    if (*p == '\0') return 0;
    if (isWhiteSpace(static_cast<unsigned char>(*p))) ++seen;
  }
  return leadingInt(p);
}

// A size from a header line, or 0 when the line is missing or its value is
// not a usable size (0, negative, or beyond the bound).
long readSize(SourceStream& reader) {
  char piece[kLinePiece + 1];
  if (!readLinePiece(reader, piece)) return 0;
  const long value = headerValue(piece);
  return value >= 1 && value <= kMaxBitmapSide ? value : 0;
}

int hexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One value as a "%2x" conversion reads it: white space skipped, then one or
// two hexadecimal digits. -1 when there is none.
int readHexValue(SourceStream& reader) {
  int c = reader.get();
  while (c != SourceStream::kEnd && isWhiteSpace(c)) c = reader.get();
  int high = c == SourceStream::kEnd ? -1 : hexDigit(c);
  if (high < 0) return -1;
  c = reader.get();
  int low = c == SourceStream::kEnd ? -1 : hexDigit(c);
  if (low < 0) {
    if (c != SourceStream::kEnd) reader.unget(c);
    return high;
  }
  return high * 16 + low;
}

bool skipPast(SourceStream& reader, int wanted) {
  for (int c = reader.get(); c != wanted; c = reader.get()) {
    if (c == SourceStream::kEnd) return false;
  }
  return true;
}

// Mirrors the bits (the file has the leftmost pixel in bit 0, image wants
// it in bit 7) and inverts them (image paints 0 bits black).
unsigned imageByte(std::uint8_t entry) {
  unsigned mirrored = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (entry & (1u << bit)) mirrored |= 0x80u >> bit;
  }
  return mirrored ^ 0xFFu;
}

}  // namespace

bool loadBitmap(const char* path, MessageSink& messages, Bitmap& logo) {
  // Read as text, like the sources: CR LF as LF, Ctrl-Z ends it; a
  // directory counts as a file that does not open.
  std::unique_ptr<SourceStream> file = SourceStream::open(path);
  if (!file) {
    messages.diagnostic("%s open error.\n", path);
    return false;
  }
  SourceStream& reader = *file;
  // The picture is read into locals and replaces `logo` only when it is
  // whole: a failed later -b leaves an earlier logo intact.
  const long width = readSize(reader);
  const long height = width == 0 ? 0 : readSize(reader);
  bool whole = false;
  std::vector<std::uint8_t> bytes;
  if (height != 0) {
    const long bytesPerRow = (width + 7) / 8;
    try {
      bytes.resize(static_cast<std::size_t>(bytesPerRow * height));
    } catch (const std::bad_alloc&) {
      messages.diagnostic("malloc error.\n");
      return false;
    }
    whole = skipPast(reader, '{');
    for (std::size_t i = 0; whole && i < bytes.size(); ++i) {
      int value = skipPast(reader, 'x') ? readHexValue(reader) : -1;
      if (value < 0) whole = false;
      else bytes[i] = static_cast<std::uint8_t>(value);
    }
  }
  if (!whole) {
    // A read that failed says nothing of what the file holds.
    if (reader.readError() != 0) messages.readError(path, reader.readError());
    else messages.diagnostic("%s is not bitmapfile.\n", path);
    return false;
  }
  logo.width = static_cast<int>(width);
  logo.height = static_cast<int>(height);
  logo.bytes = std::move(bytes);
  return true;
}

void writeOutBitmap(DocumentSink& doc, const Bitmap& logo) {
  const int bytesPerRow = (logo.width + 7) / 8;
  doc.printf("/OutBitmap {%d %d 1 [1 0 0 -1 0 %d]\n", logo.width, logo.height, logo.height);
  doc.put("\t{<\n");
  if (bytesPerRow > 0) {
    const std::size_t count = logo.bytes.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (i % bytesPerRow == 0) doc.put('\t');
      doc.putHex2(imageByte(logo.bytes[i]));
      if (i % bytesPerRow == static_cast<std::size_t>(bytesPerRow - 1)) doc.put('\n');
    }
  }
  doc.put("\t>} image}def\n");
}

}  // namespace tavox
