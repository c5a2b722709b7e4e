// The settings of one compile or run. A script's inline settings block is
// applied to the calling thread's settings for as long as the guard lives;
// the settings as they were before come back when it goes, on every way out
// of the compile or run (a return, an exception, a refused block).
#pragma once

#include <memory>
#include <string>

#include "runtime/LxConfig.h"

namespace Parlune {

class LxTempSettings {
public:
    // Applies the JSON text with LxConfig::setTemp; an empty text changes
    // nothing. When the text is refused, applied() is false, the error state
    // holds the message of fromJSON and whatever it applied before the
    // failure is undone with the rest when the guard goes.
    explicit LxTempSettings(const std::string& json);
    ~LxTempSettings();
    LxTempSettings(const LxTempSettings&) = delete;
    LxTempSettings& operator=(const LxTempSettings&) = delete;

    bool applied() const { return accepted; }

private:
    // The record of the thread that made the guard, and its settings from
    // before (none when nothing was applied).
    LxConfig& target;
    std::unique_ptr<LxConfig> saved;
    bool accepted = true;
};

}  // namespace Parlune
