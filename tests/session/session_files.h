// A fresh folder per test for scenario files, pictures and outputs, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kv20::session::test_files {

// Names a directory under the system's temporary one after the running test, and maps plain file
// names to full paths inside it for writing and reading back.
class TempFolder {
  public:
    TempFolder() {
        // Null outside a running test, so construct this only within one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("kv20_session_" + std::string(info->test_suite_name()) + "_" + info->name());
        // Clears leftovers of an interrupted run; a second TempFolder in the same test would empty
        // the first's.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }

    std::string path(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at this statement's end, so the text is written out before
        // the path is returned.
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    std::string read(const std::string& name) const {
        std::ifstream file(path(name), std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
};

}  // namespace kv20::session::test_files
