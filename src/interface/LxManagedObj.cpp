#include "interface/LxManagedObj.h"

#include "engine/LxParlune.h"
#include "runtime/state.h"
#include "text/encoding.h"

namespace Parlune {

LxManagedObj::LxManagedObj(const std::string& script, int encoding)
    : engine(std::make_unique<LxParlune>(script, encoding)) {}

// The pattern arrives in UTF-8 already, so the engine is told so.
LxManagedObj::LxManagedObj(const std::string& pattern, double threshold, int mode)
    : engine(std::make_unique<LxParlune>(pattern, threshold, mode, ENC_UTF8)) {}

LxManagedObj::~LxManagedObj() = default;

LxEngineTable& engineTable() {
    // Thread-local objects are destroyed in the reverse order of their
    // construction: building the thread state first makes it outlive the table.
    threadState();
    static thread_local LxEngineTable table;
    return table;
}

}  // namespace Parlune
