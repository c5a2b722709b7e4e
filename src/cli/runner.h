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
// The example branches of the dispatch: list 1 the user examples (-e, which
// also writes examples.json), 2 the test examples (-m), 3 the single
// example (-n); fills `examples` and runs them.
void runExampleList(int list);
