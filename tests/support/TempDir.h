#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz::testing {

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir final {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    // `relative` joined to the folder, as a UTF-8 string.
    std::string at(std::string_view relative) const;

    // Writes a file (creating its folders) and returns its full path.
    std::string write(std::string_view relative, std::string_view bytes) const;
    // Creates a folder (and its parents) and returns its full path.
    std::string mkdir(std::string_view relative) const;
    // Reads a whole file back.
    static std::string read(const std::string& path);
    // The names in a folder, sorted, hidden ones too: a test sees what a copy left behind.
    static std::vector<std::string> Names(const std::string& folder);

  private:
    std::filesystem::path path_;
};

}  // namespace trekvoz::testing
