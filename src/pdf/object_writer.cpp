/*
 * Writes a PDF front to back to a destination that is never sought back in, so each object's byte
 * place is noted as it starts and listed at the end. A caller takes numbers from reserve(), uses
 * them in other objects' references, writes the objects in any order, and calls finish() last. All
 * output passes through put(), which keeps the running offset and the first error. The two free
 * functions build string values for use inside object bodies and page content.
 */
#include "pdf/object_writer.h"

#include <libdeflate.h>

#include <array>
#include <cstdio>
#include <new>

namespace tavox::pdf {

struct ObjectWriter::Compressor {
  // libdeflate's fastest level: it deflates a text page in well under half
  // zlib's fastest time, to about the same size; the stronger levels take
  // several times as long for a few per cent.
  Compressor() : c(libdeflate_alloc_compressor(1)) {
    if (c == nullptr) throw std::bad_alloc();
  }
  ~Compressor() { libdeflate_free_compressor(c); }
  // Appends `data` deflated (zlib format, as /FlateDecode reads it) to `out`.
  void compress(std::string_view data, std::string& out) {
    const std::size_t start = out.size();
    // Grown to the worst case first, then cut to the size really produced; what `out` already held
    // stays in front.
    out.resize(start + libdeflate_zlib_compress_bound(c, data.size()));
    const std::size_t size = libdeflate_zlib_compress(c, data.data(), data.size(), out.data() + start, out.size() - start);
    out.resize(start + size);
  }
  libdeflate_compressor* c;
};

ObjectWriter::ObjectWriter(DocumentDestination& out) : out_(out), compressor_(std::make_unique<Compressor>()) {
  // Entry 0 stands for the head of the free list, which finish() writes by hand, so reserve()
  // hands out numbers from 1.
  offsets_.push_back(0);
}

ObjectWriter::~ObjectWriter() = default;

int ObjectWriter::reserve() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size() - 1);
}

void ObjectWriter::put(std::string_view text) {
  if (offset_ == 0) {
    // The file's header comes with its first object, not with the writer:
    // a run that only passes PostScript through writes nothing of a PDF.
    // The binary comment tells transfer programs the file is not text.
    constexpr std::string_view kHeader = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    offset_ = kHeader.size();
    error_ = out_.write(kHeader.data(), kHeader.size());
  }
  // The first failure sticks: later calls write nothing, so error() keeps its errno value.
  if (error_ != 0 || text.empty()) return;
  error_ = out_.write(text.data(), text.size());
  offset_ += text.size();
}

void ObjectWriter::begin(int number) {
  put("");  // the header, before the first object's place is taken
  // Never 0, as the 15 bytes of the header come first; 0 can therefore mean "not written yet".
  offsets_[static_cast<std::size_t>(number)] = offset_;
  char head[32];
  int n = std::snprintf(head, sizeof head, "%d 0 obj\n", number);
  put(std::string_view(head, static_cast<std::size_t>(n)));
}

void ObjectWriter::object(int number, std::string_view body) {
  begin(number);
  put(body);
  put("\nendobj\n");
}

void ObjectWriter::stream(int number, std::string_view dictionary, std::string_view data) {
  deflated_.clear();
  compressor_->compress(data, deflated_);
  deflatedStream(number, dictionary, deflated_);
}

void ObjectWriter::deflatedStream(int number, std::string_view dictionary, std::string_view deflated) {
  begin(number);
  std::string head = "<< /Length " + std::to_string(deflated.size()) + " /Filter /FlateDecode";
  if (!dictionary.empty()) head.append(" ").append(dictionary);
  head += " >>\nstream\n";
  put(head);
  put(deflated);
  // The line feed before endstream is not counted in /Length, which is the deflated size alone.
  put("\nendstream\nendobj\n");
}

void ObjectWriter::finish(int catalog, int info) {
  // Taken before the table is put, since startxref must give the place where the table begins.
  const std::uint64_t xref = offset_;
  std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
  char entry[24];
  for (std::size_t i = 1; i < offsets_.size(); ++i) {
    // Each entry must be exactly 20 bytes, hence the blank before the line feed: 10 digits, 5
    // digits, "n" and the separators. Every number is listed as in use, so each one reserved must
    // have been written by now.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
    table += entry;
  }
  table += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(catalog) +
           " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  put(table);
}

void putLiteral(std::string& out, std::string_view bytes) {
  // The plain stretches appended whole: a page's text is mostly plain.
  static constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> escaped{};
    for (unsigned char c : {'\\', '(', ')', '\r'}) escaped[c] = true;
    return escaped;
  }();
  std::size_t plain = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // Through unsigned char, as a plain char may be negative from 0x80 up.
    if (!kEscaped[static_cast<unsigned char>(c)]) continue;
    out.append(bytes.data() + plain, i - plain);
    out += c == '\r' ? std::string_view("\\r") : c == '\\' ? std::string_view("\\\\")
           : c == '(' ? std::string_view("\\(") : std::string_view("\\)");
    // For "a(b" the bracket at 1 appends "a" and its escape, and the last append adds "b" from 2.
    plain = i + 1;
  }
  out.append(bytes.data() + plain, bytes.size() - plain);
}

std::string textString(std::string_view utf8) {
  bool ascii = true;
  // Control characters fail this too and go out as hexadecimal; an empty text passes and gives
  // "()".
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && c >= 0x20;
  if (ascii) {
    std::string out = "(";
    putLiteral(out, utf8);
    return out + ")";
  }
  std::string out = "<FEFF";
  char hex[8];
  auto unit = [&](unsigned u) {
    std::snprintf(hex, sizeof hex, "%04X", u);
    out += hex;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Kept for a stray lead byte or a sequence cut off by the end: one replacement character, and
    // one byte passed over.
    unsigned code = 0xFFFD;
    std::size_t length = 1;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      length = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      length = 3;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
      code = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12) |
             ((static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu);
      length = 4;
    }
    if (code >= 0x10000) {
      // A surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten
      // bits 0x200 give DE00.
      code -= 0x10000;
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
    i += length;
  }
  return out + ">";
}

}  // namespace tavox::pdf
