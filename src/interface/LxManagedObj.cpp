#include "interface/LxManagedObj.h"

#include "engine/LxParlune.h"

namespace Parlune {

LxManagedObj::LxManagedObj(const std::string& script, int encoding)
    : engine(std::make_unique<LxParlune>(script, encoding)) {}

// The pattern arrives in UTF-8 already, so the engine is told so (id 2).
LxManagedObj::LxManagedObj(const std::string& pattern, double threshold, int mode)
    : engine(std::make_unique<LxParlune>(pattern, threshold, mode, 2)) {}

LxManagedObj::~LxManagedObj() = default;

}  // namespace Parlune
