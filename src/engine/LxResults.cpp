// The one member of the result set that is part of the library's interface;
// the others are defined with the class.
#include "engine/LxResults.h"

namespace Parlune {

void LxResults::clear() {
    files.clear();
    texts.clear();
    positions.clear();
    distances.clear();
    tags.clear();
}

}  // namespace Parlune
