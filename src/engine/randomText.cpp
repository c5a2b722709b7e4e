// Random texts: the seeded generator and the text of random characters.
#include "engine/randomText.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "runtime/error.h"

namespace Parlune {

template <class Engine>
Engine randomGenerator() {
    // For std::mt19937, whose state_size is 624, this makes 1248 values. A device that throws
    // partway does no harm, since the fallback overwrites the whole vector.
    std::vector<std::uint32_t> seeds(2 * Engine::state_size);
    try {
        std::random_device device("default");
        for (std::uint32_t& value : seeds) value = device();
    } catch (const std::exception&) {
        // No random device: fall back to the clock and the thread, so the
        // generator is still seeded differently per thread and per run.
        std::seed_seq fallback{static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
                               static_cast<std::uint64_t>(std::hash<std::thread::id>()(std::this_thread::get_id()))};
        fallback.generate(seeds.begin(), seeds.end());
    }
    std::seed_seq sequence(seeds.begin(), seeds.end());
    return Engine(sequence);
}

// The template body lives in this source file, so another engine type needs its own instantiation
// here to link.
template std::mt19937 randomGenerator<std::mt19937>();

namespace {

const std::string DEFAULT_CHARACTERS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct ThreadGenerator {
    // Until this is true, engine holds the fixed default seed and would give every thread the same
    // sequence.
    bool seeded = false;
    std::mt19937 engine;
};

thread_local ThreadGenerator threadGenerator;

}  // namespace

std::string generateString(unsigned long length, const std::string& characters) {
    const std::string& set = characters.empty() ? DEFAULT_CHARACTERS : characters;
    ThreadGenerator& generator = threadGenerator;
    if (!generator.seeded) {
        generator.engine = randomGenerator<std::mt19937>();
        // Set only after seeding succeeds, so an exception above leaves the next call to try
        // again.
        generator.seeded = true;
    }
    std::string out;
    try {
        out.resize(length);
    } catch (const std::exception&) {
        setError(ERR_PARAMETER + ", string length " + std::to_string(length) + " too large");
        return std::string();
    }
    // Both bounds are inclusive: the 62 default characters give indexes 0 to 61. The set is never
    // empty here, so the subtraction cannot wrap. A byte listed twice is drawn twice as often.
    std::uniform_int_distribution<std::size_t> pick(0, set.size() - 1);
    for (char& c : out) c = set[pick(generator.engine)];
    return out;
}

}  // namespace Parlune
