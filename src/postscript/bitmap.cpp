// The bitmap logo: an X BitMap file read while the options are parsed, and
// the OutBitmap procedure of the prologue that paints it.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "formatter/run_context.h"
#include "postscript/postscript.h"

namespace tavox {

namespace {

// Each side at most 10000 pixels: 12.5 MB of entries at most, and no size
// arithmetic can overflow. A larger logo is refused as not a bitmap file.
constexpr long kMaxBitmapSide = 10000;
// Header lines are read in pieces of this many characters.
constexpr int kLinePiece = 255;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads a file the way a text-mode stream does: CR LF arrives as LF and a
// byte 26 ends the input. One character can be pushed back.
class TextReader {
 public:
  explicit TextReader(std::FILE* file) : file_(file) {}

  int get() {
    if (pushed_ != EOF) {
      int c = pushed_;
      pushed_ = EOF;
      return c;
    }
    if (ended_) return EOF;
    int c = std::getc(file_);
    if (c == 26) c = EOF;
    if (c == EOF) {
      ended_ = true;
      return EOF;
    }
    if (c == '\r') {
      int d = std::getc(file_);
      if (d == '\n') return '\n';
      if (d != EOF) std::ungetc(d, file_);
    }
    return c;
  }

  void unget(int c) { pushed_ = c; }

  // Like fgets with a buffer of kLinePiece + 1: up to the line feed, or
  // kLinePiece characters, whichever comes first. False at the end of input.
  bool readLine(char (&piece)[kLinePiece + 1]) {
    int n = 0;
    while (n < kLinePiece) {
      int c = get();
      if (c == EOF) break;
      piece[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    piece[n] = '\0';
    return n > 0;
  }

 private:
  std::FILE* file_;
  int pushed_ = EOF;
  bool ended_ = false;
};

bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The decimal number that begins after the line's second white-space
// character ("#define logo_width 48"); 0 when there is no second one or no
// digits. Saturates far beyond any accepted size instead of overflowing.
long headerValue(const char* line) {
  const char* p = line;
  for (int seen = 0; seen < 2; ++p) {
    if (*p == '\0') return 0;
    if (isWhiteSpace(static_cast<unsigned char>(*p))) ++seen;
  }
  while (isWhiteSpace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value <= kMaxBitmapSide) value = value * 10 + (*p - '0');
  }
  return negative ? -value : value;
}

// A size from a header line, or 0 when the line is missing or its value is
// not a usable size (0, negative, or beyond the bound).
long readSize(TextReader& reader) {
  char piece[kLinePiece + 1];
  if (!reader.readLine(piece)) return 0;
  long value = headerValue(piece);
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
int readHexValue(TextReader& reader) {
  int c = reader.get();
  while (c != EOF && isWhiteSpace(c)) c = reader.get();
  int high = c == EOF ? -1 : hexDigit(c);
  if (high < 0) return -1;
  c = reader.get();
  int low = c == EOF ? -1 : hexDigit(c);
  if (low < 0) {
    if (c != EOF) reader.unget(c);
    return high;
  }
  return high * 16 + low;
}

bool skipPast(TextReader& reader, int wanted) {
  for (int c = reader.get(); c != wanted; c = reader.get()) {
    if (c == EOF) return false;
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

int loadBitmap(RunContext& run, const char* path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "r"));
  // A directory opens on this platform but is no file to read.
  struct stat info;
  if (file && (::fstat(::fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode))) file.reset();
  if (!file) {
    run.msg.diagnostic("%s open error.\n", path);
    return 1;
  }
  TextReader reader(file.get());
  // The picture is read into locals and replaces the settings' one only
  // when it is whole: a failed later -b leaves an earlier logo intact.
  const long width = readSize(reader);
  const long height = width == 0 ? 0 : readSize(reader);
  bool whole = false;
  std::vector<std::uint8_t> bytes;
  if (height != 0) {
    const long bytesPerRow = (width + 7) / 8;
    try {
      bytes.resize(static_cast<std::size_t>(bytesPerRow * height));
    } catch (const std::bad_alloc&) {
      run.msg.diagnostic("malloc error.\n");
      return 1;
    }
    whole = skipPast(reader, '{');
    for (std::size_t i = 0; whole && i < bytes.size(); ++i) {
      int value = skipPast(reader, 'x') ? readHexValue(reader) : -1;
      if (value < 0) whole = false;
      else bytes[i] = static_cast<std::uint8_t>(value);
    }
  }
  if (!whole) {
    run.msg.diagnostic("%s is not bitmapfile.\n", path);
    return 1;
  }
  FormatterSettings& s = run.settings;
  s.bitmapWidth = static_cast<int>(width);
  s.bitmapHeight = static_cast<int>(height);
  s.bitmapBytes = std::move(bytes);
  return 0;
}

void writeOutBitmap(RunContext& run) {
  const FormatterSettings& s = run.settings;
  DocumentSink& doc = run.doc;
  const int bytesPerRow = (s.bitmapWidth + 7) / 8;
  doc.printf("/OutBitmap {%d %d 1 [1 0 0 -1 0 %d]\n", s.bitmapWidth, s.bitmapHeight,
             s.bitmapHeight);
  doc.put("\t{<\n");
  if (bytesPerRow > 0) {
    const std::size_t count = s.bitmapBytes.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (i % bytesPerRow == 0) doc.put('\t');
      doc.putHex2(imageByte(s.bitmapBytes[i]));
      if (i % bytesPerRow == static_cast<std::size_t>(bytesPerRow - 1)) doc.put('\n');
    }
  }
  doc.put("\t>} image}def\n");
}

}  // namespace tavox
