// The process-wide store of named script templates and their expansion.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Parlune {

class LxTemplate {
public:
    // Held by every operation that reads or changes the store, for as long as
    // it touches it; recursive because operations call one another. An
    // expansion and a definition scan hold it only to copy a body out or to
    // store what they found, so other threads compile meanwhile.
    std::recursive_mutex lock;
    // Key (trimmed, lower-case name) to body.
    std::map<std::string, std::string> bodies;

    // Body under the name's key, or the empty text.
    std::string get(const std::string& name);
    // Defines a template; false for numeric names and for a different body
    // under a stored name.
    bool set(const std::string& name, const std::string& body);
    // Removes the template under the name's key; true when one was removed.
    bool clear(const std::string& name);
    void reset();
    // Takes every definition "<name = {body}>" out of the script and stores it.
    void read(std::string& script);
    // Expands every use "<name {arg}...>" and argument reference "<n>" in text.
    // True when something was replaced; failures go to the error state and
    // leave the text unchanged. An expansion that would handle more than a
    // fixed amount of text (16 MiB) fails with "too many nested templates".
    bool apply(std::string& text, const std::vector<std::string>& arguments);
    // First byte of the next block marked by begin/end and the last byte of its
    // end marker, or (-1, -1). Touches no template and takes no lock.
    std::pair<std::uint64_t, std::uint64_t> getBlock(const std::string& text, std::uint64_t start, char32_t begin,
                                                     char32_t end, const std::vector<char32_t>& stops);
    // Templates as a JSON object; "all" in names lists every template.
    std::string toJSON(const std::vector<std::string>& names);
    bool store(const std::string& path);
    bool fromJSON(const std::string& json);
    bool restore(const std::string& path);
};

// The one template store of the process.
extern LxTemplate templates;
LxTemplate* getTemplates();

}  // namespace Parlune
