#include "runtime/state.h"

#include "runtime/error.h"

namespace Parlune {

LxThreadState& threadState() {
    // Built on the thread's first use of any per-thread name, with defaults.
    static thread_local LxThreadState state;
    return state;
}

thread_local LxConfig& config = threadState().config;
thread_local int& encoding = threadState().encoding;
thread_local int& logEncoding = threadState().logEncoding;
thread_local unsigned long& templateLevel = threadState().templateLevel;
thread_local bool& relocateBuffer = threadState().relocateBuffer;
thread_local std::string& errorMsg = threadState().errorMsg;
thread_local std::string& errorExp = threadState().errorExp;
thread_local unsigned long& errorPos = threadState().errorPos;

}  // namespace Parlune
