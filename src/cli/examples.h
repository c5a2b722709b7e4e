// The built-in examples of the program: the example type, the three lists
// (user examples, test examples, the single example), their runner and the
// writer of the examples file.
//
// The lists are built before main runs and never change afterwards. The one
// very long text (user example 47, a speed check over 100 MB) is not held in
// the list: the example carries a fill count and character, and its full
// text is made only when that example runs (fullText).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Parlune {

// One built-in example: a script, the text it runs over and the result texts
// the run must store, in order (empty: the run must store no result).
class LxExmpl {
public:
    LxExmpl(const std::string& title, const std::string& source, const std::string& text,
            const std::vector<std::string>& expected);
    // An example whose text starts with fillCount copies of fillChar; only
    // the tail is kept here.
    LxExmpl(const std::string& title, const std::string& source, const std::string& text,
            const std::vector<std::string>& expected, std::uint64_t fillCount, char fillChar);

    // The whole text the script runs over (fill, then text).
    std::string fullText() const;
    // Its length in bytes, without building it.
    std::uint64_t textSize() const { return fillCount + text.size(); }

    std::string title;                  // "task: ..." and, for user examples, "how: ..."
    std::string source;                 // the script
    std::string text;                   // the text (behind the fill)
    std::vector<std::string> expected;  // result texts the run must store
    std::uint64_t fillCount = 0;        // leading copies of fillChar
    char fillChar = 0;
};

// The three lists, in their fixed order (examples are numbered from 1).
extern std::vector<LxExmpl> userExamples;   // 51, run by -e
extern std::vector<LxExmpl> testExamples;   // 102, run by -m
extern std::vector<LxExmpl> singleExample;  // 1, run by -n

// The examples as one JSON document ("examples": counter, name, description,
// source, text), converted into the given encoding. Examples whose text is
// longer than 10000 bytes are left out.
std::string examplesToJSON(std::vector<LxExmpl> list, int encoding);

}  // namespace Parlune

// ----- the runner (global, like the rest of the program) -----
extern std::vector<Parlune::LxExmpl> examples;  // the list to run
extern std::uint64_t startIndex;                // first example to run
extern std::int64_t noItems;                    // at most this many
extern bool showSource;                         // print each script
extern bool showText;                           // print each text (under 1000 bytes)
extern bool parluneRun;                         // run the scripts, not only compile them

// Runs the examples of `examples`; returns true when every one stored
// exactly its expected results (false also when one failed to compile or
// run). Never reads from the terminal.
bool runExampleChecks();
