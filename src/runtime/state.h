// All per-thread runtime state in one record, built with its defaults on the
// thread's first use of any of it. The settings come first so that they are
// destroyed last at thread exit.
#pragma once

#include <string>

#include "runtime/LxConfig.h"
#include "text/encoding.h"

namespace Parlune {

struct LxThreadState {
    LxConfig config;                // the thread's settings
    int encoding = ENC_DEFAULT;     // caller encoding (settled by initLibrary)
    int logEncoding = ENC_DEFAULT;  // encoding of the thread's log lines
    std::string errorMsg;           // last error message, empty: no error
    std::string errorExp;           // the message with an excerpt
    unsigned long errorPos = static_cast<unsigned long>(-1);
    // Lines logged while the channel is the buffer. The first logBufferHead
    // bytes are already trimmed away; getLogBuffer drops them before handing
    // the buffer out, so trimming a full buffer does not move it per line.
    std::string logBuffer;
    std::string::size_type logBufferHead = 0;
    bool logBufferStrip = false;      // the trim marker was put in front
    unsigned long templateLevel = 0;  // nesting depth of template expansion
    // Library interface, per thread: buffer reuse mode. The interface keeps
    // the thread's engines itself.
    bool relocateBuffer = false;
};

// The calling thread's record.
LxThreadState& threadState();

// The per-thread names, bound to the fields of the calling thread's record.
extern thread_local LxConfig& config;
extern thread_local int& encoding;
extern thread_local int& logEncoding;
extern thread_local unsigned long& templateLevel;
extern thread_local bool& relocateBuffer;

}  // namespace Parlune
