// File encoding prefixes and plain-text versions of documents.
#include "text/documents.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "runtime/error.h"
#include "runtime/state.h"
#include "text/LxAccess.h"
#include "text/encoding.h"
#include "text/fileread.h"
#include "text/finders.h"
#include "text/textutil.h"

extern char** environ;

namespace Parlune {

namespace {

const std::string NO_VERSION = "NULL";

// Extensions of files that are searched as they are.
const std::vector<std::string> plainExtensions{
    "txt", "rtf", "ini", "cfg",   "c",  "h",  "cpp", "hpp", "cs", "java", "js",     "class", "php", "sh", "cgi",
    "pl",  "py",  "vb",  "swift", "rs", "go", "kt",  "r",   "rb", "ts",   "matlab", "json",  "css", "xml"};

// Extensions the document converter reads, with the input format it is told.
const std::vector<std::pair<std::string, std::string>> converterFormats{
    {"bib", "bibtex"},  {"bst", "biblatex"}, {"jats", "bits"},   {"csv", "csv"},
    {"dbk", "docbook"}, {"docx", "docx"},    {"md", "markdown"}, {"odt", "odt"}};

// The lower-cased extension of the last path component, without its dot.
std::string extensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).filename().extension().string();
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    return lowerText(extension);
}

// A document name starting with "-" would be read as an option.
std::string asArgument(const std::string& path) {
    if (!path.empty() && path[0] == '-') return "./" + path;
    return path;
}

// A fresh, private (0600) file in the temporary folder, so that nobody else
// can plant a link at the name a converter is about to write. Empty when
// none could be made.
std::string makeTempFile() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec || folder.empty()) folder = "/tmp";
    std::string name = (folder / "parlune-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) return std::string();
    close(fd);
    return name;
}

// Runs one converter into a fresh temporary file; its path on success,
// "NULL" otherwise (the temporary file is then gone again).
std::string convert(const std::string& program, std::vector<std::string> arguments, std::size_t outputIndex) {
    const std::string output = makeTempFile();
    if (output.empty()) {
        setError(ERR_FILE + ", cannot create a temporary file");
        return NO_VERSION;
    }
    arguments[outputIndex] = output;
    if (callSystem(program, arguments)) return output;
    std::error_code ec;
    std::filesystem::remove(output, ec);
    return NO_VERSION;
}

}  // namespace

int getFileEncoding(std::string& fileSpec) {
    fileSpec = trimText(fileSpec);
    const std::string::size_type separator = fileSpec.find("//");
    if (separator != std::string::npos && separator >= 1 && separator <= 9) {
        // Only a name the code-page layer knows is a prefix: "/data//in.txt"
        // is a path and stays one.
        const auto known = encNames.find(lowerText(fileSpec.substr(0, separator)));
        if (known != encNames.end()) {
            fileSpec.erase(0, separator + 2);
            return known->second;
        }
    }
    // A FIFO, device or socket is not opened here: reading its first bytes
    // would take them from whoever reads it next, or wait for a writer. It
    // has no mark to go by, so the thread's encoding holds; whether it may
    // be read or written at all is decided where that happens.
    if (pathKind(fileSpec) == PathKind::other) return encoding;
    // Only the first bytes matter: a mark is at most three bytes long.
    std::uint64_t size = 0;
    OpenFailure why = OpenFailure::none;
    const int fd = openRegularFile(fileSpec, size, why);
    if (fd < 0) {
        LxAccess access;
        access.assignFile(fileSpec);  // records the accessor's own message
        return 1;
    }
    char buffer[4] = {};
    const std::uint64_t got = readAt(fd, buffer, std::min<std::uint64_t>(size, sizeof buffer), 0);
    close(fd);
    std::string head(buffer, static_cast<std::size_t>(got));
    LxAccess text;
    text.assignString(&head);
    const int id = getBOMEncoding(text, 0);
    return id == 1 ? encoding : id;
}

int getEncID(std::string& name) {
    const auto known = encNames.find(lowerText(name));
    return known == encNames.end() ? -1 : known->second;
}

std::string decodeFile(const std::string& path) {
    if (pathKind(path) != PathKind::regular) return NO_VERSION;
    return decodeRegularFile(path);
}

std::string decodeRegularFile(const std::string& path) {
    const std::string extension = extensionOf(path);
    for (const std::string& plain : plainExtensions)
        if (extension == plain) return path;
    if (extension == "pdf") return convert(config.pdfReader, {asArgument(path), std::string()}, 1);
    for (const auto& format : converterFormats)
        if (extension == format.first)
            return convert(config.frmReader,
                           {asArgument(path), "-f", format.second, "-t", "plain", "-s", "-o", std::string()}, 7);
    return NO_VERSION;
}

bool callSystem(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string missing = ERR_SYSTEM + ", command " + program + " is missing, please install";
    if (program.empty()) {
        setError(missing);
        return false;
    }
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (std::string& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int started = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (started == ENOENT) {
        setError(missing);
        return false;
    }
    if (started != 0) {
        setError(ERR_SYSTEM + ", shell not found");
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            setError(ERR_SYSTEM + ", shell not found");
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    setError(ERR_SYSTEM + ", shell not found");
    return false;
}

}  // namespace Parlune
