// The examples file: the user examples as one JSON document, so that they
// can be read outside the program. Nothing reads the file back.
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <sstream>

#include "cli/examples.h"
#include "text/encoding.h"
#include "text/textutil.h"

namespace Parlune {

namespace {

// Texts above this size (the 100 MB speed check) stay out of the file.
constexpr std::uint64_t MAX_TEXT_SIZE = 10000;

// The task part of a title: before the first "how:", behind the first
// "task:". One built-in title writes "task" without its colon; there the
// first four bytes are dropped all the same.
std::string taskPart(const std::string& title) {
    std::string part = title.substr(0, title.find("how:"));
    const std::size_t task = part.find("task:");
    if (task != std::string::npos)
        part.erase(0, task + 5);
    else
        part.erase(0, part.size() < 4 ? part.size() : 4);
    return trimText(part);
}

// The how part of a title: behind the first "how:"; empty without one.
std::string howPart(const std::string& title) {
    const std::size_t how = title.find("how:");
    return how == std::string::npos ? std::string() : trimText(title.substr(how + 4));
}

}  // namespace

std::string examplesToJSON(std::vector<LxExmpl> list, int encoding) {
    Poco::JSON::Object document(Poco::JSON_PRESERVE_KEY_ORDER);
    Poco::JSON::Array::Ptr items = new Poco::JSON::Array();
    std::uint64_t counter = 0;
    for (const LxExmpl& example : list) {
        if (example.textSize() > MAX_TEXT_SIZE) continue;
        Poco::JSON::Object::Ptr item = new Poco::JSON::Object(Poco::JSON_PRESERVE_KEY_ORDER);
        item->set("counter", static_cast<Poco::UInt64>(counter));
        item->set("name", taskPart(example.title));
        item->set("description", howPart(example.title));
        item->set("source", example.source);
        item->set("text", example.fullText());
        items->add(item);
        ++counter;
    }
    document.set("examples", items);
    std::ostringstream out;
    document.stringify(out, 2, 5);
    return utf8ToEnc(out.str(), encoding);
}

}  // namespace Parlune
