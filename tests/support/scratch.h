// What many tests share: a scratch folder removed with everything in it,
// whole files read and written byte for byte, texts split into lines, an
// environment variable set for a while, and what a piece of code prints to
// standard output.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace support {

// A fresh folder under the temporary folder, named prefix plus six random
// characters, removed with everything in it when the object goes. The path
// is empty when no folder could be made.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "parlune-test-")
        : ScratchFolder(prefix, std::filesystem::temp_directory_path()) {}
    // The same under another folder.
    ScratchFolder(const std::string& prefix, const std::filesystem::path& base) {
        std::string pattern = (base / (prefix + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of an entry of the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// An environment variable changed for the life of the object; its earlier
// value, or its absence, comes back afterwards.
class ScopedEnv {
public:
    explicit ScopedEnv(std::string name) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            had_ = true;
            previous_ = old;
        }
    }
    ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name)) { set(value); }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), previous_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& value) const { setenv(name_.c_str(), value.c_str(), 1); }
    // The value before the change; empty when the variable was not set.
    const std::string& previous() const { return previous_; }

private:
    std::string name_;
    bool had_ = false;
    std::string previous_;
};

// The whole content of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the content of a file with the bytes.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// A sparse file of the given size, zero bytes but for the marks, each a
// text written at its offset.
inline void writeSparseFile(const std::filesystem::path& path, std::uint64_t size,
                            const std::vector<std::pair<std::uint64_t, std::string>>& marks) {
    writeFile(path, "");
    std::filesystem::resize_file(path, size);
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    for (const auto& mark : marks) {
        out.seekp(static_cast<std::streamoff>(mark.first));
        out << mark.second;
    }
}

// What the function writes to standard output, through the streams and
// through the C library alike.
inline std::string captureStdout(const std::function<void()>& run) {
    std::cout.flush();
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    run();
    std::cout.flush();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace support
