// The holder of one engine in a thread's table of engines.
#pragma once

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

}  // namespace Parlune
