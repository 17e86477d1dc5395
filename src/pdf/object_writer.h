// The PDF file's objects as they are made: each written once, its place
// kept for the cross-reference table, streams deflated.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"

namespace tavox::pdf {

class ObjectWriter {
 public:
  // A deflater kept for every stream: setting one up costs more than
  // deflating a page.
  struct Compressor;

  explicit ObjectWriter(DocumentDestination& out);
  ~ObjectWriter();
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  // A number for an object written later (or now).
  int reserve();
  // "N 0 obj <body> endobj".
  void object(int number, std::string_view body);
  // A stream: `dictionary` holds the entries beyond /Length and /Filter.
  void stream(int number, std::string_view dictionary, std::string_view data);
  // The cross-reference table and the trailer: the file is whole.
  void finish(int catalog, int info);

  // 0, or the errno value of the first write that failed.
  int error() const { return error_; }

 private:
  void put(std::string_view text);
  void begin(int number);
  void deflatedStream(int number, std::string_view dictionary, std::string_view deflated);

  DocumentDestination& out_;
  std::uint64_t offset_ = 0;
  std::vector<std::uint64_t> offsets_;  // by number, 0 for none yet
  std::string deflated_;
  int error_ = 0;
  std::unique_ptr<Compressor> compressor_;
};

// A PDF literal string body: "\", "(" and ")" escaped, CR written as \r so
// that no reader turns it into a line feed.
void putLiteral(std::string& out, std::string_view bytes);
// A PDF text string (the /Info entries): UTF-16BE with its byte order mark
// when not plain ASCII, as a hexadecimal string.
std::string textString(std::string_view utf8);

}  // namespace tavox::pdf
