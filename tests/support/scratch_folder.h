#pragma once
// A folder of the test's own under the temporary folder, removed with all it
// holds when the test is done. `Enter` also makes it the current folder
// while it lives, as the program keeps its data in the current folder.

#include <stdlib.h>

#include <filesystem>
#include <optional>  // fixtures make theirs in SetUp
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

class ScratchFolder {
 public:
  enum Mode { Stay, Enter };

  explicit ScratchFolder(std::string_view prefix, Mode mode = Stay) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder " + pattern);
    path_ = pattern;
    if (mode == Enter) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder that was current before.
  const std::filesystem::path& previous() const { return previous_; }

 private:
  std::filesystem::path path_, previous_;
};
