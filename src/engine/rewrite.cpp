#include "engine/rewrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "runtime/error.h"
#include "text/fileread.h"
#include "text/globals.h"

namespace Parlune {

namespace {

// Input bytes read at a time, and output bytes gathered before they are
// handed to the writer (more than the writer gathers, so that it writes them
// through).
constexpr std::size_t READ_SIZE = std::size_t(1) << 20;
constexpr std::size_t OUT_SIZE = std::size_t(1) << 20;

}  // namespace

FileRewrite::FileRewrite(std::string inPath, std::string outPath, std::string insert, bool splitting)
    : inPath_(std::move(inPath)), outPath_(std::move(outPath)), insert_(std::move(insert)), splitting_(splitting) {}

FileRewrite::~FileRewrite() {
    if (input_ >= 0) close(input_);
}

bool FileRewrite::open() {
    if (opened_) return working();
    opened_ = true;
    // Through the shared reader: only a regular file is opened (the run read
    // this one already; a path replaced by a FIFO since must not block).
    std::uint64_t size = 0;
    OpenFailure why = OpenFailure::none;
    input_ = openRegularFile(inPath_, size, why);
    if (input_ < 0) {
        failure_ = Failure::InputOpen;
        return false;
    }
    // A new output gets the rights of the input, never more: the replaced
    // text of a private file stays private.
    struct stat info {};
    const int newMode = fstat(input_, &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    if (!output_.open(outPath_, newMode)) {
        failure_ = Failure::Output;
        return false;
    }
    buffer_.resize(READ_SIZE);
    out_.resize(OUT_SIZE);
    return true;
}

void FileRewrite::put(const char* data, std::size_t size) {
    if (outUsed_ + size > out_.size()) {
        flushOut();
        if (size >= out_.size()) {
            if (working() && !output_.append(std::string_view(data, size))) failure_ = Failure::Output;
            return;
        }
    }
    std::memcpy(out_.data() + outUsed_, data, size);
    outUsed_ += size;
}

void FileRewrite::flushOut() {
    if (outUsed_ > 0 && working() && !output_.append(std::string_view(out_.data(), outUsed_)))
        failure_ = Failure::Output;
    outUsed_ = 0;
}

bool FileRewrite::fill() {
    bufferAt_ = 0;
    bufferEnd_ = 0;
    for (;;) {
        const ssize_t n = read(input_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) continue;
        // A read error counts as an input that ended too soon, even at the
        // end of the copy: the output would lack the rest of the input.
        if (n < 0) failure_ = Failure::InputShort;
        if (n <= 0) return false;
        bufferEnd_ = static_cast<std::size_t>(n);
        return true;
    }
}

void FileRewrite::copy(std::uint64_t count, bool toEnd) {
    while (count > 0 && working()) {
        if (bufferAt_ == bufferEnd_ && !fill()) {
            if (!toEnd) failure_ = Failure::InputShort;
            return;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, bufferEnd_ - bufferAt_));
        put(buffer_.data() + bufferAt_, n);
        bufferAt_ += n;
        at_ += n;
        count -= n;
    }
}

void FileRewrite::skip(std::uint64_t count) {
    while (count > 0 && working()) {
        if (bufferAt_ == bufferEnd_ && !fill()) {
            failure_ = Failure::InputShort;
            return;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, bufferEnd_ - bufferAt_));
        bufferAt_ += n;
        at_ += n;
        count -= n;
    }
}

void FileRewrite::apply(const Span& span) {
    if (!filter_.keep(span)) return;
    const std::uint64_t gap = span.begin - at_;
    const std::size_t insert = splitting_ && span.begin == 0 ? 0 : insert_.size();
    const std::size_t ahead = bufferEnd_ - bufferAt_;
    if (gap + span.length <= ahead && outUsed_ + gap + insert <= out_.size()) {
        // The usual case, a result in the bytes read ahead: two copies.
        std::memcpy(out_.data() + outUsed_, buffer_.data() + bufferAt_, gap);
        std::memcpy(out_.data() + outUsed_ + gap, insert_.data(), insert);
        outUsed_ += gap + insert;
        bufferAt_ += gap + span.length;
        at_ += gap + span.length;
        return;
    }
    copy(gap, false);
    if (!working()) return;
    put(insert_.data(), insert);
    skip(span.length);
}

bool FileRewrite::add(const std::vector<Span>& sorted) {
    if (sorted.empty()) return true;
    if (sorted.front().begin < lastBegin_) return false;
    lastBegin_ = sorted.back().begin;
    if (!open()) return true;
    for (const Span& span : sorted) {
        if (!working()) break;
        apply(span);
    }
    return true;
}

bool FileRewrite::finish() {
    if (open()) {
        copy(NPOS, true);
        flushOut();
    }
    switch (failure_) {
    case Failure::None:
        break;
    case Failure::InputOpen:
        setError(ERR_FILE + ", cannot open '" + inPath_ + "'");
        return false;
    case Failure::InputShort:
        output_.abort();
        setError(ERR_FILE + ", cannot access position (" + std::to_string(at_) + ") in file");
        return false;
    case Failure::Output:
        setWriteError(output_.status(), outPath_);
        return false;
    }
    if (aborted_) return false;
    if (!output_.commit()) {
        setWriteError(output_.status(), outPath_);
        return false;
    }
    return true;
}

void FileRewrite::abort() {
    aborted_ = true;
    output_.abort();
}

}  // namespace Parlune
