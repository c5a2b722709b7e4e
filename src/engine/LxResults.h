// The result set of an engine run: what the writers, the re-encoding and the
// library's result accessors read, apart from the engine that filled it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "language/codes.h"
#include "runtime/settingValues.h"
#include "text/encoding.h"

namespace Parlune {

// Three integers and five parallel lists of the same length; result i is
// element i of each list. The lists are public for readers; every writer
// goes through the members below, which keep the five lengths equal.
class LxResults {
public:
    int encoding = ENC_UTF8;            // encoding id of texts and tags (UTF-8 until re-encoded for a caller)
    int kind = MODE_SCRIPT;             // the EngineMode that made the results
    int positionType = POSITIONS_NONE;  // copy of the positionType setting taken at the start of each run
    std::vector<std::string> files;     // "" except in folder search
    std::vector<std::string> texts;     // result texts
    std::vector<std::vector<std::uint64_t>> positions;  // {begin, end}, inclusive byte offsets
    std::vector<double> distances;                      // ratings; 0 for script results
    std::vector<std::string> tags;                      // tag of each result, "" when none

    // Number of results stored.
    std::size_t size() const {
        assert(equalLengths());
        return files.size();
    }

    // Appends one result: an element to each of the five lists.
    void append(std::string file, std::string text, std::vector<std::uint64_t> range, double distance,
                std::string tag) {
        files.push_back(std::move(file));
        texts.push_back(std::move(text));
        positions.push_back(std::move(range));
        distances.push_back(distance);
        tags.push_back(std::move(tag));
        assert(equalLengths());
    }

    // Keeps the first `count` results; a count at or above the size changes nothing.
    void truncate(std::size_t count) {
        assert(equalLengths());
        if (count >= files.size()) return;
        files.resize(count);
        texts.resize(count);
        positions.resize(count);
        distances.resize(count);
        tags.resize(count);
    }

    // Removes the first `count` results, keeping the order of the rest; a
    // count at or above the size removes them all.
    void dropFront(std::size_t count) {
        assert(equalLengths());
        count = count < files.size() ? count : files.size();
        const auto from = static_cast<std::ptrdiff_t>(count);
        files.erase(files.begin(), files.begin() + from);
        texts.erase(texts.begin(), texts.begin() + from);
        positions.erase(positions.begin(), positions.begin() + from);
        distances.erase(distances.begin(), distances.begin() + from);
        tags.erase(tags.begin(), tags.begin() + from);
    }

    // Removes the last result; nothing when there is none.
    void dropLast() {
        if (!files.empty()) truncate(files.size() - 1);
    }

    // Room for `count` results in each list, so that a long run does not
    // copy the lists over and over while they grow.
    void reserve(std::size_t count) {
        files.reserve(count);
        texts.reserve(count);
        positions.reserve(count);
        distances.reserve(count);
        tags.reserve(count);
    }

    // Called before appending a result of a run over a text of `textSize`
    // bytes: when the lists are full, makes room ahead (LxResults.cpp).
    void makeRoom(std::uint64_t textSize) {
        if (files.size() == files.capacity()) grow(textSize);
    }

    // Empties the five lists; encoding, kind and positionType stay (LxResults.cpp).
    void clear();

    // The five lists have one length: what every member above keeps.
    bool equalLengths() const {
        const std::size_t n = files.size();
        return texts.size() == n && positions.size() == n && distances.size() == n && tags.size() == n;
    }

private:
    void grow(std::uint64_t textSize);
};

}  // namespace Parlune
