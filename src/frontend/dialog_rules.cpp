/*
 * Decides on plain values, with no window calls and no state kept from one call to the next, so
 * the functions can be called in any order. Stored settings and field texts are brought within
 * their limits, and the log's rectangle is computed from the client size. The option check runs
 * the job's own checker, so that dialog and job judge a token by the same code.
 */
#include "frontend/dialog_rules.h"

#include <algorithm>
#include <vector>

#include "base/utf8_cut.h"
#include "frontend/job_arguments.h"
#include "frontend/message_box.h"

namespace tavox::dialogrules {

int formatFromStored(std::optional<std::uint32_t> stored) {
  return stored ? static_cast<int>(*stored) : kFirstStartFormat;
}

std::string optionFromStored(std::string_view stored) {
  return stored.size() > kOptionTextMax ? std::string() : std::string(stored);
}

std::string optionFieldText(std::string_view text) {
  return std::string(text.substr(0, utf8CutPoint(text, kOptionTextMax)));
}

bool namesNoFile(std::string_view fileText) { return fileText.find_first_not_of(' ') == std::string_view::npos; }

Place logPlace(int clientWidth, int clientHeight, int top) {
  // A client area of 300 by 400 with top 200 gives a list 284 wide and 192 high. At height 100 the
  // difference is -108, which becomes 0.
  return {8, top, std::max(0, clientWidth - 16), std::max(0, clientHeight - top - 8)};
}

namespace {

// Boxes that are only counted.
class CountedBoxes final : public MessageBoxes {
 public:
  void show(const MessageBoxRequest&) override { ++shown; }
  int shown = 0;
};

}  // namespace

std::string firstWrongOption(std::string_view optionText) {
  // The job's own check, token by token: the first one it replaces.
  for (const std::string& token : splitFileText(optionText)) {
    // A fresh counter for each token, so that a box counted here can only come from this token.
    CountedBoxes boxes;
    checkOptions(token, boxes);
    if (boxes.shown > 0) return token;
  }
  return "";
}

FileSelection selectionFromChooserAnswer(std::string_view answer, char separator) {
  std::vector<std::string_view> texts;
  // Stops at the empty text or at the end of the view, so an answer lacking its last NUL still
  // ends. With '\' as separator, the texts "C:\d", "a b" and "c" give directory "C:\d" and names
  // "a?b c".
  while (!answer.empty() && answer.front() != '\0') {
    const std::size_t end = std::min(answer.find('\0'), answer.size());
    texts.push_back(answer.substr(0, end));
    answer.remove_prefix(std::min(end + 1, answer.size()));
  }
  FileSelection result;
  if (texts.empty()) return result;
  std::string directory;
  std::vector<std::string_view> names;
  if (texts.size() == 1) {
    // A single "C:\a.txt" splits into "C:" and "a.txt"; without a separator the directory stays
    // empty.
    const std::size_t last = texts[0].find_last_of(separator);
    if (last == std::string_view::npos) {
      names.push_back(texts[0]);
    } else {
      directory = std::string(texts[0].substr(0, last));
      names.push_back(texts[0].substr(last + 1));
    }
  } else {
    directory = std::string(texts[0]);
    names.assign(texts.begin() + 1, texts.end());
  }
  while (!directory.empty() && directory.back() == separator) directory.pop_back();
  for (std::string_view name : names) {
    if (!result.names.empty()) result.names += ' ';
    std::string carried(name);
    std::replace(carried.begin(), carried.end(), ' ', '?');
    result.names += carried;
  }
  result.directory = directory;
  result.ok = true;
  return result;
}

}  // namespace tavox::dialogrules
