// File encoding prefixes and plain-text versions of documents.
#include "text/documents.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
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
#include "text/tempPaths.h"
#include "text/textutil.h"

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

// The lower-cased extension of the last path component, without its dot:
// from the last dot of the name on, as the path library finds it (a name
// that only begins with a dot, such as ".profile", has none, nor has "..").
// Found in place: a folder search asks it of every file.
std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start || path.compare(start, std::string::npos, "..") == 0)
        return std::string();
    std::string extension = path.substr(dot + 1);
    const bool ascii =
        std::all_of(extension.begin(), extension.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return lowerText(extension);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

thread_local std::chrono::milliseconds conversionLimit = CONVERSION_TIME_LIMIT;

// The converted file of this thread's last conversion, held in the registry
// that a signal ending the program clears, until its reader removes it.
thread_local int heldSlot = -1;
thread_local std::string heldPath;

void forgetHeld() {
    releaseTempPath(heldSlot);
    heldSlot = -1;
    heldPath.clear();
}

// The limit as a user reads it: whole seconds, or seconds with decimals.
std::string secondsText(std::chrono::milliseconds limit) {
    const long long ms = limit.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string part = std::to_string(1000 + ms % 1000).substr(1);
        while (part.back() == '0') part.pop_back();
        text += "." + part;
    }
    return text;
}

// Waits until the child ends or the deadline passes; true with its status
// when it ended. A pidfd wakes the wait the moment the child ends; without
// one the child is looked at every few milliseconds.
bool waitUntil(pid_t child, int& status, std::chrono::steady_clock::time_point deadline, bool& failed) {
#ifdef SYS_pidfd_open
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
    const int pidfd = -1;
#endif
    bool ended = false;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            ended = true;
            break;
        }
        if (done < 0 && errno != EINTR) {
            failed = true;
            ended = true;
            break;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (pidfd >= 0) {
            pollfd wake{pidfd, POLLIN, 0};
            poll(&wake, 1, static_cast<int>(std::min<long long>(left.count(), 1000 * 1000)));
        } else {
            usleep(static_cast<useconds_t>(std::min<long long>(left.count(), 5) * 1000));
        }
    }
    if (pidfd >= 0) close(pidfd);
    return ended;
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
    // The file of the conversion before, if any, is its reader's by now.
    forgetHeld();
    const std::string output = makeTempFile();
    if (output.empty()) {
        setError(ERR_FILE + ", cannot create a temporary file");
        return NO_VERSION;
    }
    heldSlot = holdTempPath(output.c_str());
    heldPath = output;
    arguments[outputIndex] = output;
    if (callSystem(program, arguments)) return output;
    forgetHeld();
    std::error_code ec;
    std::filesystem::remove(output, ec);
    return NO_VERSION;
}

// Where a program is looked for: the name itself when it holds a slash,
// else the name in each folder of PATH in turn (an empty entry is the
// current folder; without PATH, /bin and /usr/bin).
std::vector<std::string> programPlaces(const std::string& program) {
    if (program.find('/') != std::string::npos) return {program};
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/bin:/usr/bin";
    std::vector<std::string> places;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = folders.find(':', from);
        const std::string folder = folders.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        places.push_back((folder.empty() ? std::string(".") : folder) + "/" + program);
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return places;
}

}  // namespace

ConversionTimeLimit::ConversionTimeLimit(std::chrono::milliseconds limit) { conversionLimit = limit; }

ConversionTimeLimit::~ConversionTimeLimit() { conversionLimit = CONVERSION_TIME_LIMIT; }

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

bool plainTextPath(const std::string& path) {
    const std::string extension = extensionOf(path);
    return std::find(plainExtensions.begin(), plainExtensions.end(), extension) != plainExtensions.end();
}

bool readablePath(const std::string& path) {
    const std::string extension = extensionOf(path);
    if (extension == "pdf" ||
        std::find(plainExtensions.begin(), plainExtensions.end(), extension) != plainExtensions.end())
        return true;
    return std::any_of(converterFormats.begin(), converterFormats.end(),
                       [&extension](const auto& format) { return format.first == extension; });
}

void removeDecoded(const std::string& decoded) {
    if (!heldPath.empty() && decoded == heldPath) forgetHeld();
    std::error_code ec;
    std::filesystem::remove(decoded, ec);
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
    const std::string failed = ERR_SYSTEM + ", shell not found";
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

    const std::vector<std::string> places = programPlaces(program);

    // The child tells through this pipe why the program could not be
    // started; the pipe closes without a word when it was.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        setError(failed);
        return false;
    }
    // No signal handler of this process may run in the child before the
    // program replaces it (it would remove this process's temporary files).
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // A group of its own, so that the program and everything it starts
        // can be ended together; and ended with this process, should it be
        // killed while the program runs. Only async-signal-safe calls here.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        for (int signal = 1; signal < NSIG; ++signal) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN &&
                current.sa_handler != SIG_DFL)
                ::signal(signal, SIG_DFL);
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        // Each place in turn, as a shell looks; a file that is no program
        // is not handed to a shell either.
        int why = ENOENT;
        bool denied = false;
        for (const std::string& place : places) {
            execv(place.c_str(), argv.data());
            if (errno == EACCES) {
                denied = true;
            } else if (errno != ENOENT && errno != ENOTDIR) {
                why = errno;
                break;
            }
        }
        if (why == ENOENT && denied) why = EACCES;
        [[maybe_unused]] const ssize_t written = write(report[1], &why, sizeof why);
        _exit(127);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        setError(failed);
        return false;
    }
    // Set from this side too: the group must exist before it may be ended.
    setpgid(child, child);
    int why = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &why, sizeof why);
    } while (got < 0 && errno == EINTR);
    close(report[0]);

    int status = 0;
    bool waitFailed = false;
    const auto deadline = std::chrono::steady_clock::now() + conversionLimit;
    if (got == static_cast<ssize_t>(sizeof why)) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        setError(why == ENOENT ? missing : failed);
        return false;
    }
    if (!waitUntil(child, status, deadline, waitFailed)) {
        // Over time: the program and whatever it started end here.
        kill(-child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        setError(ERR_SYSTEM + ", command " + program + " did not end within " + secondsText(conversionLimit) +
                 " seconds");
        return false;
    }
    if (!waitFailed && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    setError(failed);
    return false;
}

}  // namespace Parlune
