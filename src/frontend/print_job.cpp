#include "frontend/print_job.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formatter/formatter.h"
#include "frontend/file_loader.h"
#include "frontend/message_box.h"
#include "frontend/message_log.h"
#include "frontend/texts.h"

namespace tavox {

const LayoutChoice layoutChoices[kLayoutChoiceCount] = {
    {1010, "80x70", "-c80"},    {1011, "100x90", "-c100"}, {1012, "120x100", "-c120"},
    {1013, "80x130x2", "-c2"},  {1014, "80x70x2", "-y"},   {1015, "180x70", "-y1"},
    {1016, "80x70x2", "-y2"},   {1019, "PostScript File", "-ps"},
};

const LayoutChoice* findLayoutChoice(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + kLayoutChoiceCount) return &layoutChoices[text[0] - '0'];
  for (const LayoutChoice& choice : layoutChoices)
    if (text == choice.option || text == std::to_string(choice.radioId)) return &choice;
  for (const LayoutChoice& choice : layoutChoices)
    if (text == choice.caption) return &choice;
  return nullptr;
}

const char* ArgumentPool::store(std::string_view text) {
  char* at = bytes_ + used_;
  std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\0';
  used_ += text.size() + 1;
  return at;
}

const char* ArgumentPool::storeJoined(std::string_view directory, std::string_view name) {
  char* at = bytes_ + used_;
  std::memcpy(at, directory.data(), directory.size());
  at[directory.size()] = '/';
  std::memcpy(at + directory.size() + 1, name.data(), name.size());
  at[directory.size() + 1 + name.size()] = '\0';
  used_ += directory.size() + name.size() + 2;
  return at;
}

ArgumentPool& optionPool() {
  static ArgumentPool pool;
  return pool;
}

ArgumentPool& fileNamePool() {
  static ArgumentPool pool;
  return pool;
}

namespace {

constexpr std::size_t kOptionTokenMax = 255;
constexpr std::size_t kFileTokenMax = 259;

// The next blank-separated token (space only) of at most `max` characters;
// empty at the end of the text.
std::string_view nextToken(std::string_view text, std::size_t& at, std::size_t max) {
  while (at < text.size() && text[at] == ' ') ++at;
  std::size_t start = at;
  while (at < text.size() && text[at] != ' ' && at - start < max) ++at;
  return text.substr(start, at - start);
}

// The names of the entries of `directory` that match `pattern`, directories
// skipped, in name order.
std::vector<std::string> findMatches(const std::string& directory, const std::string& pattern) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "/" : directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (::fnmatch(pattern.c_str(), name, FNM_PERIOD) != 0) continue;
    std::string path = directory + "/" + name;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int checkOptions(std::string_view optionText, const char** slots, int capacity, ArgumentPool& pool) {
  int count = 0;
  pool.clear();
  if (capacity <= 0) return 0;
  std::size_t at = 0;
  for (;;) {
    std::string_view token = nextToken(optionText, at, kOptionTokenMax);
    if (token.empty()) return count;
    if (pool.used() + token.size() + 1 > ArgumentPool::kBytes) return count;
    std::string option(token);
    if (option[0] != '-') {
      showCaptionBox(texts::wrongOption);
      option = "-h";
    }
    if (option.size() >= 2 && (option[1] == 'c' || option[1] == 'C' || option[1] == 'y' || option[1] == 'Y')) {
      showCaptionBox(texts::formatNotAnOption);
      option[1] = 'h';
    }
    // "-h" for a one-character token is one byte longer than the token.
    if (pool.used() + option.size() + 1 > ArgumentPool::kBytes) return count;
    slots[count++] = pool.store(option);
    if (count >= capacity) return count;
  }
}

int checkOptions(std::string_view optionText, const char** slots, int capacity) {
  return checkOptions(optionText, slots, capacity, optionPool());
}

int expandFileList(std::string_view directory, std::string_view fileText, const char** slots, int capacity,
                   ArgumentPool& pool) {
  int count = 0;
  pool.clear();
  if (capacity <= 0) return 0;
  const std::string dir(directory);
  std::size_t at = 0;
  for (;;) {
    std::string_view token = nextToken(fileText, at, kFileTokenMax);
    if (token.empty()) return count;
    if (token.find_first_of("*?") != std::string_view::npos) {
      // A pattern with a directory part of its own searches that directory
      // and yields the matches' real paths.
      std::size_t slash = token.rfind('/');
      std::string prefix = slash == std::string_view::npos ? std::string() : std::string(token.substr(0, slash));
      std::string pattern(slash == std::string_view::npos ? token : token.substr(slash + 1));
      std::string searched = dir + "/" + prefix;
      if (prefix.empty()) searched = dir;
      std::string joinDir = prefix.empty() ? dir : dir + "/" + prefix;
      for (const std::string& name : findMatches(searched, pattern)) {
        if (pool.used() + joinDir.size() + name.size() + 1 > ArgumentPool::kBytes - 1) break;
        slots[count++] = pool.storeJoined(joinDir, name);
        if (count >= capacity) return count;
      }
    } else {
      if (pool.used() + dir.size() + token.size() + 1 > ArgumentPool::kBytes - 1) return count;
      slots[count++] = pool.storeJoined(dir, token);
    }
    if (count >= capacity) return count;
  }
}

int expandFileList(std::string_view directory, std::string_view fileText, const char** slots, int capacity) {
  return expandFileList(directory, fileText, slots, capacity, fileNamePool());
}

namespace {

// The failure path: the failure text, then the spooler's text for the code,
// each in a message box; nothing in the log.
int failJob(Spooler& spooler, const char* format, const std::string& argument) {
  long code = spooler.lastError();
  char text[128];
  std::snprintf(text, sizeof text, format, argument.c_str(), code);
  showCaptionBox(text);
  std::string system = spooler.errorText(code);
  if (system.size() > 127) system.resize(127);
  showCaptionBox(system);
  return 0;
}

std::string limited(const std::string& text, std::size_t max) { return text.size() > max ? text.substr(0, max) : text; }

}  // namespace

int runPrintJob(Spooler& spooler, const PrintJobRequest& request, JobUi* ui) {
  const std::string device = limited(request.device, 127);
  const std::string port = limited(request.port, 63);
  const std::string optionText = limited(request.optionText, 127);
  const std::string fileText = limited(request.fileText, 12799);

  if (!spooler.openPrinter(device)) return failJob(spooler, "OpenPrinter for '%s' failed: %ld", device);
  if (!spooler.startDocument(fileText, port)) {
    spooler.closePrinter();
    return failJob(spooler, "StartDocPrinter on '%s' failed: %ld", port);
  }
  if (ui != nullptr) ui->showWaitCursor();
  {
    SpoolerDocument job(spooler);  // setDocumentPrinter
    static const char* slots[kJobArgumentSlots];
    slots[0] = "tavox";
    const std::string layout = request.layoutOption;
    slots[1] = layout.c_str();
    if (layout != kPassThroughOption) {
      int n = checkOptions(optionText, slots + 2, kJobArgumentSlots - 2);
      std::string echo;
      for (int i = 0; i < n; ++i) {
        echo += slots[2 + i];
        echo += ' ';
      }
      if (echo.size() > 255) echo.resize(255);
      int m = expandFileList(request.directory, fileText, slots + 2 + n, kJobArgumentSlots - (2 + n));
      logMessage("%s %s %s%s", slots[0], slots[1], echo.c_str(), fileText.c_str());
      LogMessageDestination messages;
      FormatterHost host{job, messages, request.standardInputFd};
      formatterMain(2 + n + m, slots, host);
    } else {
      int m = expandFileList(request.directory, fileText, slots + 2, kJobArgumentSlots - 2);
      logMessage("%s %s %s", slots[0], slots[1], fileText.c_str());
      DocumentSink sink(job);
      for (int i = 0; i < m; ++i) passThroughFile(slots[2 + i], sink);
      sink.flush();
    }
  }
  if (ui != nullptr) ui->restoreCursor();
  spooler.endDocument();
  spooler.closePrinter();
  return 1;
}

int printCommand(Spooler& spooler, const PrintJobRequest& request, JobUi* ui) {
  if (request.fileText.empty()) {
    showMessageBox(texts::selectFileName, caption(), BoxIcon::error, true);
    return 0;
  }
  return runPrintJob(spooler, request, ui);
}

}  // namespace tavox
