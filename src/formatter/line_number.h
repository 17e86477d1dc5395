// The number that labels a display line as the page shows it, "%4d ",
// kept as text and counted up in place: most lines change only its last
// digit.
#pragma once

#include <cstring>
#include <string_view>

namespace tavox {

class LineNumberText {
 public:
  LineNumberText() { assign(0); }

  // The text for `number`: one step on as lines go, or a jump.
  void moveTo(long long number) {
    if (number == number_) return;
    if (number == number_ + 1) {
      increment();
    } else {
      assign(number);
    }
  }
  // The number in a field of at least four columns, then a blank.
  std::string_view text() const {
    const int start = kEnd - 1 - (digits_ > kFieldWidth ? digits_ : kFieldWidth);
    return {text_ + start, static_cast<std::size_t>(kEnd - start)};
  }

 private:
  static constexpr int kFieldWidth = 4;
  static constexpr int kMaxDigits = 19;
  static constexpr int kEnd = kMaxDigits + 1;  // the digits, then the blank

  void increment() {
    ++number_;
    int i = kEnd - 2;
    while (i >= kEnd - 1 - digits_ && text_[i] == '9') text_[i--] = '0';
    if (i >= kEnd - 1 - digits_) {
      ++text_[i];
      return;
    }
    text_[i] = '1';
    ++digits_;
  }
  void assign(long long number) {
    std::memset(text_, ' ', sizeof text_);
    number_ = number;
    digits_ = 0;
    for (unsigned long long rest = number > 0 ? static_cast<unsigned long long>(number) : 0;
         digits_ == 0 || (rest != 0 && digits_ < kMaxDigits); rest /= 10) {
      text_[kEnd - 2 - digits_] = static_cast<char>('0' + rest % 10);
      ++digits_;
    }
  }

  char text_[kEnd];
  int digits_ = 1;
  long long number_ = 0;
};

}  // namespace tavox
