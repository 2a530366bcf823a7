// A log read as it grows, for --follow: a file that is being appended to, or a pipe. A thread
// of its own reads it, so that the reader can wait for lines and for time alike, on Windows as
// well, where a pipe cannot be waited on with a time limit. At the end of a file it looks again
// every tenth of a second; a pipe ends when its writer closes it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tarn::tracelog {

class GrowingLog {
public:
    struct Taken {
        std::vector<std::string> lines; // without their line ends
        bool lastWithoutEnd = false;    // the input ended inside the last of them
        bool ended = false;             // nothing more comes
        int error = 0;                  // errno of a read that failed; then ended too
    };

    // The log of that name, "-" standard input; empty, with errno set, when it cannot be opened.
    static std::unique_ptr<GrowingLog> open(const std::string& name);
    // Reads the open descriptor fd, and closes it when done where owned.
    GrowingLog(int fd, bool owned);
    // A thread blocked in a read of a pipe still open is left to end with the process.
    ~GrowingLog();
    GrowingLog(const GrowingLog&) = delete;
    GrowingLog& operator=(const GrowingLog&) = delete;

    // The lines read since the last call, waiting up to wait for the first of them.
    Taken take(std::chrono::milliseconds wait);

private:
    struct Shared;
    std::shared_ptr<Shared> mShared;
};

} // namespace tarn::tracelog
