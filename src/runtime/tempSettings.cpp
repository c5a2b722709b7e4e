#include "runtime/tempSettings.h"

#include <utility>

#include "runtime/state.h"

namespace Parlune {

LxTempSettings::LxTempSettings(const std::string& json) : target(config) {
    if (json.empty()) return;
    // A copy of the whole record rather than its JSON text: every value comes
    // back exactly, also one that the JSON form does not carry unchanged.
    saved = std::make_unique<LxConfig>(target);
    accepted = target.setTemp(json);
}

LxTempSettings::~LxTempSettings() {
    if (!saved) return;
    // Moves only, so that putting the settings back cannot fail. The backup
    // stays as setTemp made it.
    std::string backup = std::move(target.backup);
    target = std::move(*saved);
    target.backup = std::move(backup);
}

}  // namespace Parlune
