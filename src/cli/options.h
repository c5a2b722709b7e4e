// The command line of the program: the option table, the parser that turns
// the argument list into the map of given options, the step that turns that
// map into the command-line settings, and the usage text.
//
// Everything here runs before the thread's start-up, so nothing may rely on
// the settings file, the log channel or an engine. The option types live in
// namespace Parlune; the parser, the settings and the tables are global, like
// the rest of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Parlune {

// Option ids: the meaning of a row of the option table. The short and the
// long form of an option share the id.
enum OptionId : std::int32_t {
    OPT_SOURCE = 0,           // "#": the script (first positional argument)
    OPT_TEXT = 1,             // "#": the text (second positional argument)
    OPT_USAGE = 13,           // -?: print the usage
    OPT_SOURCE_FILE = 14,     // -a: the script from a file
    OPT_TEXT_FILE = 15,       // -b: the text from a file; the target of -k
    OPT_CONFIG = 16,          // -c: the settings file ("reset": rewrite the defaults)
    OPT_OUT_FILE = 17,        // -d: the output file
    OPT_NEAREST = 18,         // -f: nearest search with the given least similarity
    OPT_BLOCK = 19,           // -g: block comparison with the given least similarity
    OPT_EXAMPLE = 20,         // -e: run the built-in examples
    OPT_CSV = 21,             // -u: results as CSV
    OPT_JSON = 22,            // -v: results as JSON
    OPT_VERBOSE = 24,         // -w: results in the verbose form
    OPT_CONVERT = 25,         // -k: convert a file between encodings
    OPT_MAIN = 50,            // -m: run the main example list (for developers)
    OPT_SINGLE = 51,          // -n: run the single example list (for developers)
    OPT_RECURSIVE = 52,       // -o: folder search descends into subfolders
    OPT_PATH = 53,            // -p: folder search in this folder
    OPT_EXTENSION = 54,       // -q: the extensions a folder search reads
    OPT_REPLACE = 55,         // -r: replace every match by the given text
    OPT_SPLIT = 56,           // -s: split the text at the matches
    OPT_TIME = 57,            // -t: report the run time
    OPT_DEBUG_COMPILE = 100,  // -x: log the compiler's steps
    OPT_DEBUG_RUN = 101,      // -y: log the engine's steps
    OPT_SHOW_CODE = 102,      // -z: print the compiled code
    OPT_UNITTEST = 120,       // --unittest: run the named self-test
};

// The three states of a command-line flag that may override a setting.
enum FlagState : unsigned char {
    FLAG_OFF = 0,        // turned off
    FLAG_ON = 1,         // given on the command line
    FLAG_NOT_GIVEN = 2,  // not given: the setting stays as the settings file has it
};

// The operations a command line can ask for (oprType).
enum Operation : int {
    OPR_MATCH = 1,    // match, replace or split a text (the default)
    OPR_CONVERT = 2,  // -k: convert a file between encodings
    OPR_FOLDER = 3,   // -p: search the files of a folder
};

// One row of the option table. The short and the long row of one option
// share the id; "#" names the two positional rows.
struct LxOption {
    std::string name;
    bool hasArg = false;
    std::int32_t id = 0;
};

// The option table: 48 rows in a fixed order. Lookups take the first row
// that matches, and the given options are applied in row order.
class LxOptions {
public:
    LxOptions();
    ~LxOptions();
    LxOptions(const LxOptions&) = delete;
    LxOptions& operator=(const LxOptions&) = delete;

    std::size_t size() const { return rows.size(); }
    const LxOption& operator[](std::size_t row) const { return rows[row]; }

    // The first row with this exact name (bytes compared), or size().
    std::size_t findName(const std::string& name) const;
    // The first row with this id, or size().
    std::size_t findId(std::int32_t id) const;

    std::vector<LxOption> rows;
};

}  // namespace Parlune

// The parsed command line: row index in prgOptions -> the value given (the
// empty text for an option without a value). Ordered by row, one entry per
// row at most.
using LxOptMap = std::map<std::size_t, std::string>;

// The process-wide option table, built before main runs.
extern Parlune::LxOptions prgOptions;
// The options given on this command line.
extern LxOptMap opts;

// ----- the command-line settings, written by setOpt -----
extern std::string source;        // the script (first positional argument, or the content of -a)
extern std::string text;          // the text to work on (second positional argument)
extern std::string sourceFile;    // file holding the script, may carry an encoding prefix
extern std::string textFile;      // file holding the text, may carry an encoding prefix; target of -k
extern std::string configFile;    // settings file for the thread's start-up ("reset": rewrite defaults)
extern std::string outFile;       // output file
extern std::string dirPath;       // folder of a folder search
extern std::string dirExtension;  // extension mask of a folder search ("*")
extern std::string replaceStr;    // replacement text
extern std::string testType;      // name of the self-test to run
extern double patternDist;        // minimum similarity of nearest and block searches
extern int matchType;             // an EngineMode: script, nearest search or block comparison
extern int oprType;               // an Operation
extern int resultFormat;          // a ResultForm
extern bool runArgument;
extern bool runExample;
extern bool runMain;
extern bool runSingle;
extern bool runUnitTest;
extern bool showUsage;
extern bool runReplace;
extern bool runSplit;
extern bool dirRecursive;
// Each a FlagState; main copies a value other than FLAG_NOT_GIVEN into the
// same-named setting of the thread.
extern unsigned char measureTime;
extern unsigned char verboseResult;
extern unsigned char debugCompile;
extern unsigned char debugRun;
extern unsigned char showCode;
// The status the process ends with.
extern unsigned char exitStatus;

// Parses the arguments (program name left out, already UTF-8) into options.
// Returns the empty text, or the message of the first parse error; options
// recorded before the error stay in the map.
std::string getOpt(const std::vector<std::string>& arguments, LxOptMap& options);
// Applies the given options to the command-line settings in row order.
// Always returns the empty text; a value of -f or -g that is no number is
// reported through the error state and exitStatus.
std::string setOpt(const LxOptMap& options);
// The value of the first given option (in row order) with this id; false when
// none was given. Turns runArgument on.
bool findOpt(const LxOptMap& options, std::int32_t id, std::string& value);
// Writes the version and the usage text to standard output.
void printUsage();
// The usage text printUsage writes (UTF-8).
std::string usageText();

// Reads a number the way strtod does under the POSIX locale, whatever the
// process locale: leading white space skipped, the longest leading number
// taken ("." as the decimal point), the rest ignored. False when no number
// can be read or it is outside the range of a double.
bool parseNumber(const std::string& text, double& value);
