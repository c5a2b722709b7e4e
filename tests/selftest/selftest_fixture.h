// Shared by the tests of the built-in self-tests: every test runs in a
// scratch folder (which is also the current folder while it runs), with the
// thread's settings, encoding, log channel and template store saved before
// and put back after, and captures what the self-test prints.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/LxConfig.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "support/scratch.h"

namespace selftest {

using support::readFile;

// Writes the file, making the folders on its way first.
inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    support::writeFile(path, content);
}

// Names of the entries directly in a folder, sorted.
inline std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Counts how often part occurs in text.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class SelfTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // With the process tables built, an engine does not start the
        // library itself, which would load the user's own settings file.
        Parlune::initBase();
        savedConfig = Parlune::config;
        savedEncoding = Parlune::encoding;
        savedLogChannel = Parlune::logChannel.load();
        {
            std::lock_guard<std::recursive_mutex> guard(Parlune::templates.lock);
            savedTemplates = Parlune::templates.bodies;
        }
        savedFolder = std::filesystem::current_path();

        ASSERT_FALSE(scratchFolder.path().empty());
        scratch = scratchFolder.path();
        work = scratch / "cwd";
        app = scratch / "app";
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(app);
        std::filesystem::current_path(work);

        // Known state: UTF-8 output, no log unless a test asks for one, the
        // application folder in the scratch folder (blanks around it are
        // taken away by the tests).
        Parlune::encoding = 2;
        Parlune::logChannel = Parlune::LOG_NONE;
        Parlune::config.appPath = "  " + app.string() + " ";
        Parlune::clearError();
    }

    void TearDown() override {
        std::filesystem::current_path(savedFolder);
        Parlune::config = savedConfig;
        Parlune::encoding = savedEncoding;
        Parlune::logChannel = savedLogChannel;
        {
            std::lock_guard<std::recursive_mutex> guard(Parlune::templates.lock);
            Parlune::templates.bodies = savedTemplates;
        }
        Parlune::clearError();
    }

    // What the function writes to standard output.
    static std::string capture(const std::function<void()>& run) { return support::captureStdout(run); }

    // Log lines go to the thread's log buffer, emptied first.
    static void logToBuffer() {
        Parlune::initLog("buffer");
        Parlune::getLogBuffer().clear();
    }

    std::filesystem::path scratch;  // removed after the test
    std::filesystem::path work;     // the current folder during the test
    std::filesystem::path app;      // the application folder setting

private:
    support::ScratchFolder scratchFolder{"parlune-selftest-test-"};  // removed with the fixture
    Parlune::LxConfig savedConfig;
    int savedEncoding = 1;
    int savedLogChannel = 0;
    std::map<std::string, std::string> savedTemplates;
    std::filesystem::path savedFolder;
};

}  // namespace selftest
