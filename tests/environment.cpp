// Every test process starts the library once with a settings file of its own
// in a scratch folder, so no test reads or writes the settings of the user
// who runs it (the default settings file lives in the real home folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "runtime/startup.h"
#include "support/scratch.h"

namespace {

class ScratchSettings : public ::testing::Environment {
public:
    void SetUp() override {
        // A child started to look at the tables before any start-up stays unstarted.
        if (std::getenv("PARLUNE_FRESH_PROCESS") != nullptr) return;
        folder = std::make_unique<support::ScratchFolder>("parlune-tests-");
        if (folder->path().empty()) return;
        Parlune::initLibrary(folder->file("parlune.cnf"), 2);
    }
    void TearDown() override { folder.reset(); }

private:
    std::unique_ptr<support::ScratchFolder> folder;
};

const ::testing::Environment* const scratchSettings = ::testing::AddGlobalTestEnvironment(new ScratchSettings);

}  // namespace
