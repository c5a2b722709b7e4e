// The holder of one engine, and the table of a thread's engines by id.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace Parlune {

class LxParlune;

class LxManagedObj {
public:
    // Owned: destroying the holder destroys the engine.
    std::unique_ptr<LxParlune> engine;

    // Compiles a script given in the encoding id.
    LxManagedObj(const std::string& script, int encoding);
    // A nearest (mode 2) or block (mode 3) engine over a UTF-8 pattern.
    LxManagedObj(const std::string& pattern, double threshold, int mode);
    LxManagedObj(const LxManagedObj&) = delete;
    LxManagedObj& operator=(const LxManagedObj&) = delete;
    // Out of line, so that users of the table need not see the engine's class.
    ~LxManagedObj();
};

// The library's engines of one thread and the id its next engine gets.
struct LxEngineTable {
    std::map<int, std::unique_ptr<LxManagedObj>> objects;
    int curId = 1;
};

// The calling thread's table, built empty on its first use. It is destroyed
// at thread exit before the thread's runtime state, which the engines may
// still use while they are destroyed (settings, error state, log).
LxEngineTable& engineTable();

}  // namespace Parlune
