// The copy of a file in which stretches of bytes are replaced by one text:
// what a file replace and a file split write. The stretches may come in
// batches while a run goes on; the copy is written as they come, into a
// temporary file that takes the output's place only once it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/filewriter.h"

namespace Parlune {

// A stretch of text that a result covers: its first byte and byte count. An
// empty stretch marks a place between two bytes.
struct Span {
    std::uint64_t begin;
    std::uint64_t length;
};

// Keeps, of stretches given in order of their begins, those that neither
// start inside a stretch kept before nor repeat the empty place kept last,
// so that every byte is replaced or cut at most once.
class SpanFilter {
public:
    bool keep(const Span& span) {
        if (any_ && (span.begin < last_.begin + last_.length ||
                     (span.length == 0 && last_.length == 0 && span.begin == last_.begin)))
            return false;
        any_ = true;
        last_ = span;
        return true;
    }

private:
    Span last_{0, 0};
    bool any_ = false;
};

// The rewrite of one input file into one output. The input and the output
// are opened with the first stretches (or at finish); nothing is reported
// until finish, so the copy can go on beside a run whose error state is its
// own.
class FileRewrite {
public:
    // `insert` goes in place of every stretch; when splitting, not in place
    // of a stretch at the first byte.
    FileRewrite(std::string inPath, std::string outPath, std::string insert, bool splitting);
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // Copies the input up to and over the stretches, which are sorted by
    // their begins. False, with nothing copied, when the first of them
    // begins before a stretch given earlier: the copy cannot take it back,
    // and the caller has to start over with all stretches sorted. Once the
    // copy has failed, stretches are taken and ignored.
    bool add(const std::vector<Span>& sorted);
    // Copies the rest of the input and puts the output in place. False with
    // the error set when anything failed: the input could not be opened or
    // ended before a stretch, or the output could not be opened or written;
    // the output then keeps its content.
    bool finish();
    // Gives up: the output keeps its content; nothing is reported.
    void abort();

private:
    enum class Failure { None, InputOpen, InputShort, Output };

    bool open();
    bool fill();
    void copy(std::uint64_t count, bool toEnd);
    void skip(std::uint64_t count);
    void apply(const Span& span);
    void put(const char* data, std::size_t size);
    void flushOut();
    bool working() const { return failure_ == Failure::None && !aborted_; }

    std::string inPath_;
    std::string outPath_;
    std::string insert_;
    bool splitting_;
    bool opened_ = false;
    bool aborted_ = false;
    Failure failure_ = Failure::None;
    int input_ = -1;
    FileWriter output_;
    std::vector<char> buffer_;  // input read ahead
    std::size_t bufferAt_ = 0;  // first byte of buffer_ not yet passed
    std::size_t bufferEnd_ = 0;
    std::uint64_t at_ = 0;  // input bytes passed (copied or skipped)
    // Output gathered and handed to the writer in large pieces: a result
    // adds two short pieces, each far cheaper to copy here.
    std::vector<char> out_;
    std::size_t outUsed_ = 0;
    std::uint64_t lastBegin_ = 0;
    SpanFilter filter_;
};

}  // namespace Parlune
