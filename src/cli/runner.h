// One request of the program: match, replace or split a text or a file,
// search a folder or convert a file, as the command-line settings say, and
// print or write the results. Global, like the rest of the program.
#pragma once

#include <string>

#include "engine/LxParlune.h"

// The engine of the request (or of the example being run); kept until the
// process ends.
extern Parlune::LxParlune* obj;

// Runs the request of the command-line settings; sets exitStatus on failure.
void runArguments();
// The formatted results of a folder search, or the empty text; sets
// exitStatus on failure.
std::string runFileSearch();

// The self-test branch of the dispatch: runs the built-in test whose name is
// testType (case-insensitive); an unknown or empty name runs nothing.
void runUnitTests();

// ----- branches defined with the built-in examples -----
// Runs the examples of the list `examples`.
void runExamples();
// The lists of built-in examples the dispatch can run.
enum ExampleList : int {
    EXAMPLES_USER = 1,    // -e: the user examples; also written to examples.json
    EXAMPLES_TEST = 2,    // -m: the test examples
    EXAMPLES_SINGLE = 3,  // -n: the single example
};
// The example branches of the dispatch: fills `examples` with the list (an
// ExampleList) and runs them; another number runs nothing.
void runExampleList(int list);
