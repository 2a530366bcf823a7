/*
 * Keeps output in a uniquely named temporary file that lives as long as the object. open must
 * succeed before stream is written to; copyTo then rewinds the file and copies it out, and the
 * destructor deletes it.
 */
#include "OutputSpool.h"

#include <chrono>
#include <random>

namespace tarn::tracelog {

OutputSpool::~OutputSpool() {
    if (mPath.empty()) {
        return;
    }
    // Closed before removal, since Windows does not delete a file that is still open.
    mFile.close();
    std::error_code ignored;
    std::filesystem::remove(mPath, ignored);
}

bool OutputSpool::open(std::string& error) {
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(failed);
    if (failed) {
        error = "no temporary folder: " + failed.message();
        return false;
    }
    // A name no other run picks: several readers may run at once.
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::filesystem::path path =
            folder / ("errorhandler-trace-" + std::to_string(random()) + ".tmp");
        // An existing file is passed over, because opening with trunc would empty it.
        if (std::filesystem::exists(path, failed)) {
            continue;
        }
        mFile.open(path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
        if (mFile) {
            // Set only after a successful open, so the destructor removes nothing this object did
            // not open.
            mPath = path;
            return true;
        }
    }
    error = "cannot write a temporary file in " + folder.string();
    return false;
}

bool OutputSpool::copyTo(std::ostream& out) {
    mFile.flush();
    mFile.seekg(0);
    if (!mFile) {
        return false;
    }
    // Inserting an empty buffer would set failbit on out, so an empty file is skipped.
    if (mFile.peek() != std::char_traits<char>::eof()) {
        out << mFile.rdbuf();
    }
    mFile.clear();
    return !mFile.bad();
}

} // namespace tarn::tracelog
