// tavox-texttopdf: the CUPS filter that prints plain text through tavox, so
// that `lp notes.txt` and every program that prints text through CUPS get
// tavox's pages. cupsd runs it for text/plain -> application/pdf (the line
// of data/cups/tavox.convs) as every filter:
//
//   tavox-texttopdf job user title copies options [file]
//
// It reads the file (standard input when none), writes the PDF to standard
// output and says what happens on standard error in CUPS's way ("INFO: ",
// "ERROR: "). The PDF is made by the installed tavox-pdf, run as a child:
// beside this program, or PREFIX/bin when this one is PREFIX/lib/cups/filter.
//
// The text's code comes from the job's charset (CHARSET): Shift-JIS, EUC
// and 7-bit JIS tavox reads itself, any other charset is converted to
// UTF-8 first; utf-8, which cupsd says when the client named none, leaves
// it to tavox's detection.
// The formatter's options come from the job option tavox-options
// (`lp -o tavox-options='-c80 -k'`); the paper from media or PageSize, or
// else the queue's default.
// Copies, number-up, page-ranges and sides are CUPS's own filters' work.
#include <cups/cups.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/descriptor_write.h"
#include "base/paper_size.h"
#include "cli/cli.h"

namespace {

using tavox::writeAll;

namespace fs = std::filesystem;

volatile sig_atomic_t childPid = 0;
volatile sig_atomic_t caughtSignal = 0;

void say(const std::string& prefix, const std::string& text) {
  std::string line = prefix + text + "\n";
  [[maybe_unused]] ssize_t ignored = ::write(2, line.data(), line.size());
}
void sayError(const std::string& text) { say("ERROR: ", text); }

std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

// ---- What the job asks -----------------------------------------------------

// The input code option for the job's charset; none for UTF-8 and ASCII,
// which tavox finds itself (and finds Shift-JIS in a file sent without a
// charset, which cupsd also calls utf-8). 7-bit JIS is read by the
// Shift-JIS and EUC decoders, not by the UTF-8 one. `readByTavox` is false
// for every other charset.
std::optional<std::string> inputCodeOption(std::string_view charset, bool& readByTavox) {
  const std::string name = lowered(charset);
  readByTavox = true;
  for (const char* sjis : {"shift_jis", "shift-jis", "sjis", "x-sjis", "windows-31j", "cp932", "ms_kanji",
                           "csshiftjis", "iso-2022-jp", "csiso2022jp"})
    if (name == sjis) return "-sjis";
  for (const char* euc : {"euc-jp", "eucjp", "x-euc-jp", "cseucpkdfmtjapanese"})
    if (name == euc) return "-euc";
  readByTavox = name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii";
  return std::nullopt;
}

// tavox-pdf's paper for a CUPS media or PageSize value (a PWG name such as
// iso_a4_210x297mm or a PPD name such as A4); none for a size it does not
// make, which CUPS's pdftopdf then fits the A4 pages onto.
std::optional<std::string> paperName(std::string_view media) {
  const std::optional<tavox::PaperSize> size = tavox::paperSizeFromMedia(media.substr(0, media.find(',')));
  if (!size) return std::nullopt;
  return tavox::paperSizeName(*size);
}

// The queue's default paper, from its PPD (cupsd names it in PPD): the
// value of *DefaultPageSize, as the job gets it when it names none.
std::optional<std::string> queueDefaultPaper() {
  const char* ppd = std::getenv("PPD");
  if (ppd == nullptr) return std::nullopt;
  std::ifstream file(ppd);
  constexpr std::string_view kKey = "*DefaultPageSize:";
  for (std::string line; std::getline(file, line);) {
    if (line.compare(0, kKey.size(), kKey) != 0) continue;
    const std::size_t start = line.find_first_not_of(" \t", kKey.size());
    if (start == std::string::npos) return std::nullopt;
    return paperName(line.substr(start, line.find_first_of(" \t\r", start) - start));
  }
  return std::nullopt;
}

// A word of tavox-options that the filter refuses: anything that names a
// file (a file argument, -o, -bFILE) or writes anything but the PDF
// (--help), since the job's submitter chooses them and the filter runs with
// cupsd's rights.
bool refusedWord(const std::string& word) {
  if (word.size() < 2 || word[0] != '-' || word[1] == '-') return true;
  return word == "-o" || word == "-paper" || word == "-h" || word[1] == 'b';
}

struct JobRequest {
  std::vector<std::string> formatterWords;
  std::optional<std::string> paper;
};

// The words of the tavox-options option, then the option names that begin
// with "-": a shell passes `-o tavox-options='-c80 -k'` to lp as one
// argument, which lp splits into tavox-options=-c80 and an option "-k".
// False, with the word said, when a word is refused.
bool readJobOptions(const char* optionText, JobRequest& request) {
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(optionText, 0, &options);
  std::vector<std::string> words;
  if (const char* value = cupsGetOption("tavox-options", count, options))
    words = tavox::cli::splitOptionWords(value);
  for (int i = 0; i < count; ++i)
    if (options[i].name[0] == '-') words.emplace_back(options[i].name);
  const char* media = cupsGetOption("media", count, options);
  if (media == nullptr) media = cupsGetOption("PageSize", count, options);
  request.paper = media != nullptr ? paperName(media) : queueDefaultPaper();
  cupsFreeOptions(count, options);
  for (const std::string& word : words) {
    if (refusedWord(word)) {
      sayError("tavox-options: \"" + word + "\" is not taken by the print filter (formatter options only: "
               "no file names, -b, -o or -paper)");
      return false;
    }
  }
  request.formatterWords = words;
  return true;
}

// ---- The private directory ------------------------------------------------

// The job's text under the job's title, so that the page header names the
// document as the user printed it rather than cupsd's spool file: a link to
// the spool file, or a copy (of standard input, or converted). Removed on
// every way out.
class JobDirectory {
 public:
  ~JobDirectory() { remove(); }
  bool create() {
    std::string pattern = usableDirectory(std::getenv("TMPDIR")).value_or("/tmp") + "/tavox-filter-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    path_ = pattern;
    return true;
  }
  void remove() {
    if (path_.empty()) return;
    std::error_code error;
    fs::remove_all(path_, error);
    path_.clear();
  }
  const std::string& path() const { return path_; }

  static std::optional<std::string> usableDirectory(const char* path) {
    if (path == nullptr || path[0] != '/' || ::access(path, W_OK | X_OK) != 0) return std::nullopt;
    return std::string(path);
  }

 private:
  std::string path_;
};

// A file name for the title: no "/", not empty, not "." or "..", at most
// 200 bytes, cut before a UTF-8 continuation byte.
std::string fileNameForTitle(std::string title) {
  for (char& c : title)
    if (c == '/') c = '_';
  if (title.size() > 200) {
    std::size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
    title.resize(cut);
  }
  if (title.empty() || title == "." || title == "..") return "stdin";
  return title;
}

// Converts to UTF-8 what tavox does not read itself (ISO-8859-1,
// windows-1252, UTF-16 ...); what is not of the charset becomes U+FFFD.
class ToUtf8 {
 public:
  explicit ToUtf8(const std::string& charset) : converter_(::iconv_open("UTF-8", charset.c_str())) {}
  ~ToUtf8() {
    if (valid()) ::iconv_close(converter_);
  }
  ToUtf8(const ToUtf8&) = delete;
  ToUtf8& operator=(const ToUtf8&) = delete;
  bool valid() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `pending` as far as it goes, keeping an incomplete sequence
  // at its end unless `last`.
  std::string convert(std::string& pending, bool last) {
    std::string out;
    char buffer[16384];
    char* in = pending.data();
    std::size_t left = pending.size();
    while (left > 0) {
      char* to = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t done = ::iconv(converter_, &in, &left, &to, &room);
      out.append(buffer, static_cast<std::size_t>(to - buffer));
      if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      if (errno == EINVAL && !last) break;
      out += "\xEF\xBF\xBD";  // an invalid or, at the end, incomplete sequence
      ++in;
      --left;
    }
    pending.erase(0, pending.size() - left);
    return out;
  }

 private:
  iconv_t converter_;
};

// Copies the job's text from `in` to a new file at `path`, converted when
// `converter` is given.
bool copyText(int in, const std::string& path, ToUtf8* converter) {
  int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return false;
  char buffer[65536];
  std::string pending;
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR && !caughtSignal) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (converter == nullptr) {
      ok = writeAll(out, buffer, static_cast<std::size_t>(got));
    } else {
      pending.append(buffer, static_cast<std::size_t>(got));
      const std::string converted = converter->convert(pending, false);
      ok = writeAll(out, converted.data(), converted.size());
    }
    if (!ok) break;
  }
  if (ok && converter != nullptr) {
    const std::string converted = converter->convert(pending, true);
    ok = writeAll(out, converted.data(), converted.size());
  }
  return ::close(out) == 0 && ok;
}

// The job's text at `path`: a link to the spool file when tavox reads it as
// it is, else a copy (of standard input, or converted).
bool placeText(const char* file, const std::string& path, ToUtf8* converter) {
  if (file != nullptr && converter == nullptr) return ::symlink(fs::absolute(file).c_str(), path.c_str()) == 0;
  int in = file != nullptr ? ::open(file, O_RDONLY | O_CLOEXEC) : 0;
  if (in < 0) return false;
  const bool ok = copyText(in, path, converter);
  if (file != nullptr) ::close(in);
  return ok;
}

// ---- tavox-pdf ---------------------------------------------------------------

// tavox-pdf beside this program (the build tree), or in PREFIX/bin when
// this program is PREFIX/lib/cups/filter/tavox-texttopdf.
std::optional<std::string> findTavoxPdf() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  for (const fs::path& candidate :
       {self.parent_path() / "tavox-pdf", self.parent_path().parent_path().parent_path().parent_path() / "bin/tavox-pdf"})
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  return std::nullopt;
}

// The child's environment, built rather than inherited: a search path for
// gs, and a home, temporary directory and locale that exist. cupsd gives
// filters a home in its own temporary directory, writable by lp, where
// fontconfig keeps its cache between jobs; when there is none, the job's
// directory serves.
std::vector<std::string> childEnvironment(const std::string& jobDirectory) {
  std::vector<std::string> environment;
  const char* path = std::getenv("PATH");
  environment.push_back(std::string("PATH=") + (path != nullptr && *path != '\0' ? path : "/usr/bin:/bin"));
  environment.push_back("HOME=" + JobDirectory::usableDirectory(std::getenv("HOME")).value_or(jobDirectory));
  environment.push_back("TMPDIR=" + JobDirectory::usableDirectory(std::getenv("TMPDIR")).value_or("/tmp"));
  for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE", "FONTCONFIG_FILE", "FONTCONFIG_PATH", "SOURCE_DATE_EPOCH"})
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  return environment;
}

// cupsd cancels a job with SIGTERM: the renderer is told the same, and the
// filter ends once it has, its directory removed.
extern "C" void onSignal(int signal) {
  caughtSignal = signal;
  if (childPid > 0) ::kill(childPid, SIGTERM);
}

pid_t startChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int errorFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}

// Passes the child's messages on to the job's log until it closes its
// standard error: the formatter's lines as they are (DEBUG: ), the last one
// (the page count) as the job's state (INFO: ). Returns the first line of
// the programs' own ("tavox: option not understood: -zz"), which says why
// a run failed.
std::string relayMessages(int fd) {
  std::string pending, reason, last;
  char buffer[4096];
  auto take = [&](const std::string& line) {
    if (line.empty()) return;
    for (const char* program : {"tavox: ", "tavox-pdf: "})
      if (reason.empty() && line.rfind(program, 0) == 0) reason = line.substr(std::strlen(program));
    say("DEBUG: ", line);
    last = line;
  };
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      take(pending.substr(0, end));
  }
  take(pending);
  if (reason.empty() && !last.empty()) say("INFO: ", last);
  return reason;
}

int waitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int run(int argc, char** argv) {
  JobRequest request;
  if (!readJobOptions(argv[5], request)) return 1;
  const char* charset = std::getenv("CHARSET");
  bool readByTavox = true;
  std::optional<std::string> code = inputCodeOption(charset != nullptr ? charset : "", readByTavox);
  std::unique_ptr<ToUtf8> converter;
  if (!readByTavox) {
    converter = std::make_unique<ToUtf8>(charset);
    if (!converter->valid()) {
      sayError(std::string("the job's charset ") + charset + " is not one this system knows");
      return 1;
    }
    code = "-utf8";
  }

  const std::optional<std::string> tavoxPdf = findTavoxPdf();
  if (!tavoxPdf) {
    sayError("tavox-pdf is not installed beside the print filter");
    return 1;
  }
  JobDirectory directory;
  if (!directory.create()) {
    sayError(std::string("cannot make a temporary directory: ") + std::strerror(errno));
    return 1;
  }
  const std::string text = directory.path() + "/" + fileNameForTitle(argv[3]);
  if (!placeText(argc == 7 ? argv[6] : nullptr, text, converter.get())) {
    sayError(std::string("cannot take the job's text: ") + std::strerror(errno));
    return 1;
  }

  // -ps: text/plain is text, even when it begins like PostScript.
  std::vector<std::string> childArgv{*tavoxPdf};
  if (code) childArgv.push_back(*code);
  childArgv.push_back("-ps");
  childArgv.insert(childArgv.end(), request.formatterWords.begin(), request.formatterWords.end());
  if (request.paper) childArgv.insert(childArgv.end(), {"-paper", *request.paper});
  childArgv.insert(childArgv.end(), {text, "-o", "-"});

  if (caughtSignal) return 1;  // cancelled before the renderer started
  int messages[2];
  if (::pipe2(messages, O_CLOEXEC) != 0) {
    sayError(std::string("cannot make a pipe: ") + std::strerror(errno));
    return 1;
  }
  const pid_t pid = startChild(childArgv, childEnvironment(directory.path()), messages[1]);
  ::close(messages[1]);
  if (pid < 0) {
    ::close(messages[0]);
    sayError("cannot run " + *tavoxPdf);
    return 1;
  }
  childPid = pid;
  if (caughtSignal) ::kill(pid, SIGTERM);
  const std::string reason = relayMessages(messages[0]);
  ::close(messages[0]);
  const int status = waitForChild(pid);
  childPid = 0;
  if (caughtSignal) return 1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  sayError("tavox could not make the PDF: " +
           (!reason.empty() ? reason
            : WIFSIGNALED(status) ? std::string("tavox-pdf ended by signal ") + std::to_string(WTERMSIG(status))
                                  : "tavox-pdf ended with status " + std::to_string(WEXITSTATUS(status))));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::fputs("Usage: tavox-texttopdf job-id user title copies options [file]\n", stderr);
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  const int status = run(argc, argv);  // the job's directory is gone when it returns
  if (caughtSignal) {
    ::signal(caughtSignal, SIG_DFL);
    ::raise(caughtSignal);
  }
  return status;
}
