// The option table, the parser of the argument list, the step that applies
// the parsed options, and the usage text.
#include "cli/options.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "engine/writers.h"
#include "language/codes.h"
#include "runtime/error.h"
#include "text/globals.h"
#include "text/textutil.h"

namespace Parlune {

// Turns the argument list into the globals that steer the run, in two steps. getOpt looks each
// option up in the table built here and stores its value in a map keyed by row number; setOpt then
// walks that map and assigns the globals. Since the keys are row numbers, the table must not
// change between the two steps. A new option needs a row here, a case in setOpt and, to be shown
// to users, a line in usageText. Bad syntax comes back as getOpt's message, while a bad number is
// reported through setError and exitStatus.
LxOptions::LxOptions() {
    // The order is part of the behaviour: lookups take the first row that
    // matches, and setOpt applies the options in this order, so a long form
    // overrides its short form and -g overrides -f.
    rows = {
        {"?", false, OPT_USAGE},
        {"#", false, OPT_SOURCE},
        {"#", false, OPT_TEXT},
        {"a", true, OPT_SOURCE_FILE},
        {"sourcefile", true, OPT_SOURCE_FILE},
        {"b", true, OPT_TEXT_FILE},
        {"textfile", true, OPT_TEXT_FILE},
        {"c", true, OPT_CONFIG},
        {"config", true, OPT_CONFIG},
        {"d", true, OPT_OUT_FILE},
        {"outfile", true, OPT_OUT_FILE},
        {"e", false, OPT_EXAMPLE},
        {"example", false, OPT_EXAMPLE},
        {"f", true, OPT_NEAREST},
        {"nearest", true, OPT_NEAREST},
        {"g", true, OPT_BLOCK},
        {"block", true, OPT_BLOCK},
        {"k", false, OPT_CONVERT},
        {"convert", false, OPT_CONVERT},
        {"m", false, OPT_MAIN},
        {"main", false, OPT_MAIN},
        {"n", false, OPT_SINGLE},
        {"single", false, OPT_SINGLE},
        {"o", false, OPT_RECURSIVE},
        {"recursive", false, OPT_RECURSIVE},
        {"p", true, OPT_PATH},
        {"path", true, OPT_PATH},
        {"q", true, OPT_EXTENSION},
        {"extension", true, OPT_EXTENSION},
        {"r", true, OPT_REPLACE},
        {"replace", true, OPT_REPLACE},
        {"s", false, OPT_SPLIT},
        {"split", false, OPT_SPLIT},
        {"t", false, OPT_TIME},
        {"time", false, OPT_TIME},
        {"u", false, OPT_CSV},
        {"csv", false, OPT_CSV},
        {"v", false, OPT_JSON},
        {"json", false, OPT_JSON},
        {"w", false, OPT_VERBOSE},
        {"verbose", false, OPT_VERBOSE},
        {"x", false, OPT_DEBUG_COMPILE},
        {"debugcomp", false, OPT_DEBUG_COMPILE},
        {"y", false, OPT_DEBUG_RUN},
        {"debugrun", false, OPT_DEBUG_RUN},
        {"z", false, OPT_SHOW_CODE},
        {"showcode", false, OPT_SHOW_CODE},
        {"unittest", true, OPT_UNITTEST},
    };
}

LxOptions::~LxOptions() { rows.clear(); }

// An exact, case-sensitive search. The row count stands for "not found", so a caller must compare
// the result with size() before using it as an index. The two "#" rows share a name, so this can
// reach only the first of them; the text's row is found through findId.
std::size_t LxOptions::findName(const std::string& name) const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name == name) return i;
    }
    return rows.size();
}

// Gives the short form's row where an option has two, because that row comes first. getOpt uses it
// for the positional arguments, which have no name to look up.
std::size_t LxOptions::findId(std::int32_t id) const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id) return i;
    }
    return rows.size();
}

}  // namespace Parlune

using namespace Parlune;

Parlune::LxOptions prgOptions;
// Filled by getOpt in main. If it stays empty, as with no arguments or a lone "-", main shows the
// usage instead of calling setOpt.
LxOptMap opts;

// main may assign source, text and replaceStr a second time, after the settings are read, when the
// settled encoding differs from the locale's.
std::string source;
std::string text;
std::string sourceFile;
std::string textFile;
std::string configFile;
std::string outFile;
std::string dirPath;
std::string dirExtension = "*";
std::string replaceStr;
std::string testType;
// Shared by -f and -g: with both given, -g is applied last, so its number is the one that stays.
double patternDist = 0.0;
int matchType = Parlune::MODE_SCRIPT;
int oprType = Parlune::OPR_MATCH;
int resultFormat = Parlune::FORM_TEXT;
// setOpt turns this on first, and the example and self-test options turn it off again. main tests
// showUsage before it, and the example and self-test flags after it.
bool runArgument = false;
bool runExample = false;
bool runMain = false;
bool runSingle = false;
bool runUnitTest = false;
bool showUsage = false;
bool runReplace = false;
bool runSplit = false;
bool dirRecursive = false;
// These five have a third state so that main can tell "not given" from "off": a flag not given
// leaves the value from the settings in place.
unsigned char measureTime = Parlune::FLAG_NOT_GIVEN;
unsigned char verboseResult = Parlune::FLAG_NOT_GIVEN;
unsigned char debugCompile = Parlune::FLAG_NOT_GIVEN;
unsigned char debugRun = Parlune::FLAG_NOT_GIVEN;
unsigned char showCode = Parlune::FLAG_NOT_GIVEN;
// Becomes the process status. main checks it straight after setOpt, since that is how a bad
// distance is noticed there.
unsigned char exitStatus = 0;

namespace {

// Byte length of the UTF-8 sequence a lead byte announces (1 for any other
// byte), so that an unknown option letter is named whole in the message.
std::size_t leadLength(unsigned char byte) {
    // For example 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4. Continuation bytes, 0xC0, 0xC1 and
    // anything from 0xF8 up give 1, so the parser always moves forward.
    if (byte >= 0xF0 && byte <= 0xF7) return 4;
    if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
    if (byte >= 0xC2) return 2;
    return 1;
}

// Records a value for a row; the first value given for a row wins.
void record(LxOptMap& options, std::size_t row, const std::string& value) { options.emplace(row, value); }

std::string invalidOption(const std::string& what) { return "invalid option '" + what + "'"; }

std::string missingArgument(const std::string& what) { return "missing argument for option '" + what + "'"; }

// The C locale, made once: number parsing must not depend on the locale
// the user runs the program in.
locale_t cLocale() {
    // newlocale returns a null handle on failure, and the static keeps whatever the first call
    // got, so after a failure parseNumber refuses every input. The handle is not freed because it
    // serves until the program ends.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// On failure patternDist keeps its earlier value and the caller carries on with the remaining
// options; the error text and exitStatus are what stop the run in main.
void readDistance(const std::string& value) {
    double number = 0.0;
    if (parseNumber(value, number)) {
        patternDist = number;
        return;
    }
    Parlune::setError(Parlune::ERR_PARAMETER + ", '" + value + "'");
    exitStatus = 1;
}

}  // namespace

// Reads the number at the start of the value and ignores what follows it, so "0.8x" gives 0.8,
// while "x" fails because nothing was read. "1e999" overflows and fails. On false, number is left
// untouched.
bool parseNumber(const std::string& value, double& number) {
    locale_t locale = cLocale();
    if (locale == static_cast<locale_t>(nullptr)) return false;
    const char* begin = value.c_str();
    char* end = nullptr;
    // strtod_l sets errno on a range error but does not clear it on success, so a stale ERANGE has
    // to be removed first.
    errno = 0;
    const double parsed = strtod_l(begin, &end, locale);
    if (end == begin) return false;
    // Overflow is out of range; an underflow still read a number near zero.
    if (errno == ERANGE && std::isinf(parsed)) return false;
    number = parsed;
    return true;
}

// Returns an empty string on success, otherwise the message for the first bad argument; options
// then still holds what was recorded before it, so a caller must check the message before using
// the map.
std::string getOpt(const std::vector<std::string>& arguments, LxOptMap& options) {
    options.clear();
    const std::size_t none = prgOptions.size();
    std::size_t positional = 0;
    for (std::size_t a = 0; a < arguments.size(); ++a) {
        // Positional arguments and --name=value forms are taken from this trimmed copy, while the
        // value after a short option is taken raw from the list.
        const std::string argument = Parlune::trimText(arguments[a]);
        if (argument.empty() || argument[0] != '-') {
            // The first positional argument is the script and the second the text. Later ones also
            // map to the text's row, where the value already recorded stays.
            const std::size_t row = prgOptions.findId(positional == 0 ? OPT_SOURCE : OPT_TEXT);
            if (row != none) record(options, row, argument);
            ++positional;
            continue;
        }
        std::size_t lastRow = none;
        if (argument.compare(0, 2, "--") == 0) {
            const std::string rest = argument.substr(2);
            std::size_t row = prgOptions.findName(rest);
            if (row != none) {
                // The long form takes its value only after "=", so "--outfile" followed by a
                // separate path is refused.
                if (prgOptions[row].hasArg) return missingArgument(rest);
                record(options, row, "");
            } else {
                const std::size_t equals = argument.find('=');
                if (equals == std::string::npos) return invalidOption(argument);
                // Splits at the first "=", so a value may contain more of them: "--outfile=a=b"
                // has equals at 9, giving the name "outfile" and the value "a=b".
                row = prgOptions.findName(argument.substr(2, equals - 2));
                if (row == none) return invalidOption(argument);
                // A value given to an option that takes none is dropped: "--csv=1" acts like
                // "--csv".
                record(options, row, prgOptions[row].hasArg ? argument.substr(equals + 1) : "");
            }
            lastRow = row;
        } else {
            std::size_t c = 1;
            while (c < argument.size()) {
                // Dashes inside a cluster are skipped, so "-t-u" means the same as "-tu".
                if (argument[c] == '-') {
                    ++c;
                    continue;
                }
                // The length is capped at the bytes left, because a damaged argument may end in
                // the middle of a sequence and c must not pass its end.
                const std::size_t length =
                    std::min(leadLength(static_cast<unsigned char>(argument[c])), argument.size() - c);
                const std::string letter = argument.substr(c, length);
                c += length;
                const std::size_t row = prgOptions.findName(letter);
                if (row == none) return invalidOption(letter);
                lastRow = row;
                if (!prgOptions[row].hasArg) {
                    record(options, row, "");
                    continue;
                }
                // Only the first letter that takes a value gets one: "-ta s.txt" records t, then
                // gives "s.txt" to a, and letters after the a are not looked at.
                if (a + 1 >= arguments.size()) return missingArgument(letter);
                // The value is the next argument as it was given, even when
                // it begins with a dash; the rest of the cluster is dropped.
                record(options, row, arguments[++a]);
                break;
            }
        }
        // A positional argument after the script file is the text.
        if (lastRow != none && prgOptions[lastRow].id == OPT_SOURCE_FILE) ++positional;
    }
    return "";
}

// Options are applied in table order, not in the order typed, so where several write one global
// the later row wins: -v beats -u, and for oprType -p beats -k, which beats -f and -g. Globals of
// options not given keep their values. The returned message is always empty; a bad distance shows
// in exitStatus.
std::string setOpt(const LxOptMap& options) {
    runArgument = true;
    for (const auto& [row, value] : options) {
        if (row >= prgOptions.size()) continue;
        switch (prgOptions[row].id) {
        case OPT_SOURCE:
            // Cannot undo -e, -m, -n or --unittest, whose rows come later and are applied after
            // this one.
            runArgument = true;
            source = value;
            break;
        case OPT_TEXT:
            text = value;
            break;
        case OPT_USAGE:
            showUsage = true;
            break;
        case OPT_SOURCE_FILE:
            sourceFile = value;
            break;
        case OPT_TEXT_FILE:
            textFile = value;
            break;
        case OPT_CONFIG:
            configFile = value;
            break;
        case OPT_OUT_FILE:
            outFile = value;
            break;
        case OPT_NEAREST:
            // Only oprType can be replaced by a later -k or -p. With "-g 0.8 -p dir" the operation
            // is OPR_FOLDER, while matchType stays MODE_BLOCK and patternDist 0.8.
            oprType = OPR_MATCH;
            matchType = MODE_NEAREST;
            readDistance(value);
            break;
        case OPT_BLOCK:
            oprType = OPR_MATCH;
            matchType = MODE_BLOCK;
            readDistance(value);
            break;
        case OPT_EXAMPLE:
            runExample = true;
            runArgument = false;
            break;
        case OPT_CSV:
            resultFormat = FORM_CSV;
            break;
        case OPT_JSON:
            resultFormat = FORM_JSON;
            break;
        case OPT_VERBOSE:
            verboseResult = FLAG_ON;
            break;
        case OPT_CONVERT:
            oprType = OPR_CONVERT;
            break;
        case OPT_MAIN:
            runMain = true;
            runArgument = false;
            break;
        case OPT_SINGLE:
            runSingle = true;
            runArgument = false;
            break;
        case OPT_RECURSIVE:
            dirRecursive = true;
            break;
        case OPT_PATH:
            oprType = OPR_FOLDER;
            dirPath = value;
            break;
        case OPT_EXTENSION:
            dirExtension = value;
            break;
        case OPT_REPLACE:
            runReplace = true;
            replaceStr = value;
            break;
        case OPT_SPLIT:
            runSplit = true;
            break;
        case OPT_TIME:
            measureTime = FLAG_ON;
            break;
        case OPT_DEBUG_COMPILE:
            debugCompile = FLAG_ON;
            break;
        case OPT_DEBUG_RUN:
            debugRun = FLAG_ON;
            break;
        case OPT_SHOW_CODE:
            showCode = FLAG_ON;
            break;
        case OPT_UNITTEST:
            runUnitTest = true;
            testType = value;
            runArgument = false;
            break;
        default:
            break;
        }
    }
    return "";
}

// Looks in a parsed map for an option by id and stops at the first row in map order, so the short
// form's value is returned when both forms were given. On false, value is unchanged. The call also
// switches runArgument on, whether or not the id is found.
bool findOpt(const LxOptMap& options, std::int32_t id, std::string& value) {
    runArgument = true;
    for (const auto& [row, given] : options) {
        if (row < prgOptions.size() && prgOptions[row].id == id) {
            value = given;
            return true;
        }
    }
    return false;
}

// The lines are written by hand and not derived from the table, so a change to an option's name or
// argument must be made in both places. --unittest has a row but no line here.
std::string usageText() {
    static const char* const lines[] = {
        "-?                           : show version, usage and end",
        "-a path (--sourcefile=path)  : path to file holding source, may hold encoding e.g. utf8//path ",
        "-b path (--textfile=path)    : path to file holding text, may hold encoding e.g. utf8//path",
        "-c path (--config=path)      : use alternative config file, create if missing",
        "                               'reset' to create/reset default config file",
        "-d path (--outfile=path)     : path to output file",
        "-e (--example)               : run built-in examples",
        "-f dist (--nearest=dist)     : no source-> use nearest algorithm to find text",
        "                               store results with distance >= dist, dist = 0..1, 1 = equal",
        "-g dist (--block=dist)       : no source-> block comparison",
        "                               match if distance >= dist, 0 means not at all, 1 fully equal",
        "-k (--convert)               : convert file -a (specify encoding in path enc//..) to",
        "                               file -b enc//..",
        "-m (--main)                  : run main test (for developers)",
        "-n (--single)                : run single test (for developers)",
        "-o (--recursive)             : scan all files in subdirectories, use with -p",
        "-p path (--path=path)        : scan all files in path",
        "-q ext (--extension=ext)     : scan all files with given extension, use with -p",
        "-r string (--replace=string) : replace occurrences with given string",
        "                               if in file, '_' is appended to output filename, filename_",
        "-s (--split)                 : split file",
        "-t (--time)                  : show execution time",
        "-u (--csv)                   : results as CSV, else human readable format",
        "-v (--json)                  : result as JSON, else human readable format",
        "-w (--verbose)               : results in verbose readable format",
        "                               ([file], result, tag, pos start, pos end)",
        "-x (--debugcomp)             : debug compilation",
        "-y (--debugrun)              : debug run",
        "-z (--showcode)              : show compiled code",
    };
    std::string usage = "parlune (VERSION " + Parlune::VERSION + "): [options] [source] [text]\n\n";
    for (const char* line : lines) {
        usage += '\t';
        usage += line;
        usage += '\n';
    }
    usage += '\n';
    return usage;
}

// main gets here only after the settings are read and the log is set up, so an error in either
// ends the run before the usage is shown.
void printUsage() { Parlune::output(usageText()); }
