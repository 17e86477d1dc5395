// The renderer's own files: a private directory for one render, and the
// temporary name beside a target under which a PDF is written until whole.
#pragma once

#include <optional>
#include <string>

namespace tavox::render {

// The temporary directory: TMPDIR when set, else /tmp.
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

// A new empty file of mode 0600 (mkstemp) in the directory of `target`,
// named after it; removed when the object goes unless it was committed.
class PendingFile {
 public:
  static std::optional<PendingFile> beside(const std::string& target, std::string& error);
  PendingFile(PendingFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile();
  const std::string& path() const { return path_; }
  // Gives the file the mode a new file of the user's would have and renames
  // it to `target`.
  bool commit(const std::string& target, std::string& error);

 private:
  explicit PendingFile(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// Copies the file at `path` to the descriptor `fd`.
bool copyFileTo(const std::string& path, int fd, std::string& error);

}  // namespace tavox::render
