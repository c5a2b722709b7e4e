// What the interface tests share: the library's functions as a client of
// libparlune.so sees them, a private settings folder, fresh threads, and
// reading handed-out texts.
#pragma once

#define PARLUNE_C_LINKAGE 1
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "interface/interface.h"
#include "support/scratch.h"
#include "text/encoding.h"

namespace client {

// Windows-1252, a code page whose characters all take one byte (one of the
// ids 51 to 59 of Windows 1250 to 1258).
inline constexpr int WIN1252 = Parlune::ENC_WIN1250 + 2;

// A temporary folder removed with the object.
using TempDir = support::ScratchFolder;

// Runs the body on a new thread, so that its engine ids, caller encoding,
// error state and reuse mode start fresh and leave the test thread alone.
inline void onFreshThread(const std::function<void()>& body) {
    std::thread worker(body);
    worker.join();
}

// Starts the calling thread with a settings file of its own.
inline void start(const TempDir& dir, int encoding = Parlune::ENC_UTF8, bool reuse = false) {
    const std::string settings = dir.file("settings.json");
    if (reuse)
        libInitC(settings.data(), static_cast<int>(settings.size()), encoding);
    else
        libInit(settings.data(), static_cast<int>(settings.size()), encoding);
}

// The text of a handed-out block, which is released.
inline std::string take(const char* out, int length) {
    if (out == nullptr) return "<null>";
    std::string text(out, static_cast<std::size_t>(length));
    deletePtr(out);
    return text;
}

inline std::string errMsg() {
    const char* out = nullptr;
    int length = 0;
    getErrMsg(&out, &length);
    return take(out, length);
}

inline int len(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace client
