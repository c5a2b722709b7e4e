// The built-in developer tests that the hidden command-line option
// "unittest" starts by name. Each drives one part of the system end to end
// on fixed scripts and texts and prints what it gets, mostly after a line
// saying what should come; a person reads and compares. They assert nothing
// and never change the program's exit status.
#pragma once

#include <string>

namespace Parlune {

// Settings, templates, digits and text conversions (unitTestBasics.cpp).
void unitTestConfig();
void unitTestTemplate();
void unitTestDigits();
void unitTestLib();

// The library interface walked through in one go (unitTestInterface.cpp).
void unitTestInterface();

// Texts, files, folders and documents (unitTestFiles.cpp).
void unitTestSplit();
void unitTestReplace();
void unitTestFileReplace();
void unitTestFileSearch();
void unitTestDecodeFile();

// Similarity measures, nearest and block search (unitTestSimilarity.cpp).
void unitTestNearestAlgo();
void unitTestNearest();
void unitTestBlock();

// The folder the file tests work in: the thread's appPath setting, blanks
// around it removed, a leading "~/" taken as the home folder.
std::string selfTestAppFolder();
// The test folder below it: selfTestAppFolder() + "/test".
std::string selfTestFolder();

}  // namespace Parlune
