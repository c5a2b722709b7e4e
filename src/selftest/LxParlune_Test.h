// The engine's position self-test: how the open result range widens when a
// match is recorded, shown by printout for ten chosen cases.
#pragma once

#include "engine/LxParlune.h"

namespace Parlune {

// Resets the engine, then for each case sets its open result range, records
// one match with addPosMatch and prints the range before and after. Leaves
// the range of the last case and an empty result set.
void unitTestPos(LxParlune& engine);

}  // namespace Parlune
