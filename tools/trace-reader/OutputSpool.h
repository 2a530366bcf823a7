// Output held back in a temporary file while the logs are read and copied out after: the
// timeline that --timeline writes as it reads, which the verdict known only at the end precedes,
// without holding a long log's steps in memory.
#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace tarn::tracelog {

class OutputSpool {
public:
    OutputSpool() = default;
    ~OutputSpool();
    OutputSpool(const OutputSpool&) = delete;
    OutputSpool& operator=(const OutputSpool&) = delete;

    // Creates the file in the system's temporary folder; false, with the reason, where it cannot.
    bool open(std::string& error);
    std::ostream& stream() { return mFile; }
    // Copies what was written to out; false where the file cannot be read back.
    bool copyTo(std::ostream& out);

private:
    std::filesystem::path mPath;
    std::fstream mFile;
};

} // namespace tarn::tracelog
