// The engine's position self-test. Each case sets the open result range
// directly, records one match on an operand without attributes and prints
// the range before and after, so a reader can check the widening rule: a
// given begin lowers an unset or higher range begin, a given end raises an
// unset or lower range end, and an unset side of the match changes nothing.
#include "engine/LxParlune.h"

#include <cstdint>
#include <string>

#include "engine/writers.h"
#include "language/code.h"
#include "runtime/print.h"
#include "text/globals.h"

namespace Parlune {

namespace {

struct PosCase {
    std::uint64_t begin;
    std::uint64_t end;
    std::uint64_t pBegin;
    std::uint64_t pEnd;
};

const PosCase posCases[] = {
    {0, NPOS, NPOS, 10},   {NPOS, 10, 0, 10},     {0, 8, 9, 10},    {0, NPOS, 2, 7},     {7, 10, 4, 11},
    {NPOS, NPOS, NPOS, 7}, {NPOS, NPOS, 1, NPOS}, {2, NPOS, 3, 10}, {2, NPOS, NPOS, 10}, {NPOS, NPOS, 1, 10},
};

std::string range(const LxParlune& engine) {
    return "resultBegin:" + printPosition(static_cast<unsigned long>(engine.resultBegin)) +
           ", resultEnd:" + printPosition(static_cast<unsigned long>(engine.resultEnd));
}

}  // namespace

void LxParlune::unitTestPos() {
    LxParlune& engine = *this;
    LxOperand operand;
    engine.reset();
    for (const PosCase& c : posCases) {
        engine.resultBegin = c.begin;
        engine.resultEnd = c.end;
        output("pre:   " + range(engine) + "\n");
        engine.addPosMatch(c.pBegin, c.pEnd, operand);
        output("after: " + range(engine) + ", pBegin:" + printPosition(static_cast<unsigned long>(c.pBegin)) +
               ", pEnd:" + printPosition(static_cast<unsigned long>(c.pEnd)) + "\n\n");
    }
    // The operand ends with this call; the engine must not keep its address.
    if (engine.lastMatched == &operand) engine.lastMatched = nullptr;
}

}  // namespace Parlune
