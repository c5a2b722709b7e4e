// Every test process starts the library once with a settings file of its own
// in a scratch folder, so no test reads or writes the settings of the user
// who runs it (the default settings file lives in the real home folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "runtime/startup.h"

namespace {

class ScratchSettings : public ::testing::Environment {
public:
    void SetUp() override {
        // A child started to look at the tables before any start-up stays unstarted.
        if (std::getenv("PARLUNE_FRESH_PROCESS") != nullptr)
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "parlune-tests-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        folder = pattern;
        Parlune::initLibrary(folder + "/parlune.cnf", 2);
    }
    void TearDown() override {
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }

private:
    std::string folder;
};

const ::testing::Environment* const scratchSettings =
    ::testing::AddGlobalTestEnvironment(new ScratchSettings);

}  // namespace
