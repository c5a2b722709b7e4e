// The results of the program's match, taken from the engine while the run
// goes on instead of all at its end.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/LxResults.h"

// The results the engine hands out during a run, kept in a compact form (a
// few bytes beside each result's text and tag, instead of the five lists'
// fixed share and heap block per result) until the run is known to have
// succeeded. A failed run prints none of them, as when every result was
// printed after the run; a run that succeeded prints its document as the
// writers make it for the whole set.
class HeldResults {
public:
    // The engine's sink: keeps the first `count` results of the set.
    void take(const Parlune::LxResults& results, std::size_t count);
    // Results kept so far.
    std::size_t count() const { return kept; }
    // Writes the document of the writers' form (FORM_TEXT, FORM_CSV,
    // FORM_JSON) in UTF-8 to the stream: the results kept, then those still
    // in the set, whose kind and encoding hold for all of them.
    void write(const Parlune::LxResults& rest, int form, std::ostream& stream) const;

private:
    // The records are kept in pieces of about this many bytes, each holding
    // whole records: a long run's records are never copied to grow.
    static constexpr std::size_t PIECE = std::size_t(4) << 20;
    std::vector<std::string> pieces;  // full pieces, in order
    std::string current;              // the piece being filled
    std::string record;               // where take makes one record
    std::size_t kept = 0;
};
