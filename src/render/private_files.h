// The renderer's own files: a private directory for one render, and the
// temporary name beside a target under which a PDF is written until whole.
#pragma once

#include <optional>
#include <string>

namespace tavox::render {

// The temporary directory: TMPDIR when set, else /tmp; made absolute
// (a TMPDIR of "-x" or "@y" is no option or argument file to a program).
std::string temporaryDirectory();

// A directory of mode 0700 under the temporary directory; it and all it
// holds go when the object does.
class PrivateDirectory {
 public:
  static std::optional<PrivateDirectory> create(std::string& error);
  PrivateDirectory(PrivateDirectory&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PrivateDirectory& operator=(PrivateDirectory&&) = delete;
  ~PrivateDirectory();
  const std::string& path() const { return path_; }
  // Writes `text` to the file `name` in the directory, mode 0600.
  bool writeFile(const std::string& name, const std::string& text, std::string& error) const;

 private:
  explicit PrivateDirectory(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// Where a PDF named `path` goes: the file to replace whole (the one a
// symbolic link leads to), or something that is no regular file (a device,
// a FIFO), written through.
struct OutputTarget {
  std::string path;
  bool writeThrough = false;
};
// Nothing, with `error` set, for a directory or a place where no file can be
// made.
std::optional<OutputTarget> resolveOutputTarget(const std::string& path, std::string& error);

// A new empty file of mode 0600 (mkstemp) in the directory of `target`,
// under a short name of its own (so that a target name of any legal length
// leaves room for it); removed when the object goes unless it was committed.
class PendingFile {
 public:
  static std::optional<PendingFile> beside(const std::string& target, std::string& error);
  PendingFile(PendingFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
    other.path_.clear();
    other.fd_ = -1;
  }
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile();
  const std::string& path() const { return path_; }
  int descriptor() const { return fd_; }
  // Gives the file the mode a new file of the user's would have and renames
  // it to `target`.
  bool commit(const std::string& target, std::string& error);

 private:
  PendingFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
};

// Copies the file open at `from` (from its start) to the descriptor `to`,
// which `toName` names in an error.
bool copyFileTo(int from, int to, const std::string& toName, std::string& error);

}  // namespace tavox::render
