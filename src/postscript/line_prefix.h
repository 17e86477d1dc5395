// The number part that begins each numbered line of the page.
#pragma once

#include <cstring>
#include <string_view>

#include "base/output.h"

namespace tavox {

// "NextLine (%4d ) show ": the start of a line that begins a source line,
// kept as text and counted up in place, so that each line costs one copy of
// fixed size instead of a conversion of the number.
class LinePrefix {
 public:
  LinePrefix() {
    std::memset(text_, ' ', sizeof text_);
    std::memcpy(text_ + kDigitsEnd, kShow.data(), kShow.size());
    text_[kDigitsEnd - 1] = '0';
    placeOpening();
  }
  // The text for `number` (0 or more) at once, the way back after a jump.
  void assign(long long number) {
    std::memset(text_, ' ', sizeof text_);
    std::memcpy(text_ + kDigitsEnd, kShow.data(), kShow.size());
    length_ = 0;
    for (unsigned long long rest = number > 0 ? static_cast<unsigned long long>(number) : 0;
         length_ == 0 || (rest != 0 && length_ < kMaxDigits); rest /= 10) {
      text_[kDigitsEnd - 1 - length_] = static_cast<char>('0' + rest % 10);
      ++length_;
    }
    placeOpening();
  }
  // Counts up; true when the text got longer (from 9999 to 10000 and so on).
  bool increment() {
    // Nine lines in ten change only their last digit.
    char& last = text_[kDigitsEnd - 1];
    if (last != '9') {
      ++last;
      return false;
    }
    int i = kDigitsEnd - 1;
    while (i >= kDigitsEnd - length_ && text_[i] == '9') text_[i--] = '0';
    if (i >= kDigitsEnd - length_) {
      ++text_[i];
      return false;
    }
    text_[i] = '1';
    ++length_;
    if (length_ <= kFieldWidth) return false;
    placeOpening();
    return true;
  }
  void write(DocumentSink& doc) const {
    const int start = openingStart();
    std::memcpy(doc.reserve(kCopy), text_ + start, kCopy);
    doc.commit(static_cast<std::size_t>(kTextEnd - start));
  }
  // The text's length: "NextLine (", the number in a field of at least
  // four columns, " ) show ".
  int length() const { return kTextEnd - openingStart(); }
  // The text, never shorter than sixteen bytes; it changes in place as the
  // number counts up, and moves only when increment() says it got longer.
  std::string_view text() const { return {text_ + openingStart(), static_cast<std::size_t>(length())}; }
  // The columns the number takes beyond the field's four.
  int overflow() const { return length_ > kFieldWidth ? length_ - kFieldWidth : 0; }

 private:
  static constexpr std::string_view kOpening = "NextLine (";
  static constexpr std::string_view kShow = " ) show ";
  static constexpr int kFieldWidth = 4;
  static constexpr int kMaxDigits = 12;
  static constexpr int kDigitsEnd = static_cast<int>(kOpening.size()) + kMaxDigits;
  static constexpr int kTextEnd = kDigitsEnd + static_cast<int>(kShow.size());
  static constexpr int kMinLength = static_cast<int>(kOpening.size() + kShow.size()) + kFieldWidth;
  // Copied whole whatever the length: never shorter than the longest text.
  static constexpr std::size_t kCopy = 32;
  static_assert(kTextEnd <= static_cast<int>(kCopy));
  static_assert(kMinLength >= 16, "text() promises at least sixteen bytes");

  int openingStart() const {
    return kDigitsEnd - (length_ > kFieldWidth ? length_ : kFieldWidth) - static_cast<int>(kOpening.size());
  }
  void placeOpening() { std::memcpy(text_ + openingStart(), kOpening.data(), kOpening.size()); }

  char text_[kTextEnd + kCopy];
  int length_ = 1;  // "0"
};

}  // namespace tavox
