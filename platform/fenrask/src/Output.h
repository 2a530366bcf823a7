// Where the library's records go: the host's sink if one is installed, else one line each on
// standard error or in the file named by FEN_RASK_FILE.
#pragma once

#include <fen_rask_host.h>

namespace fen::rask::detail {

// Delivers the record on the calling thread.
void write(const Record& record);

} // namespace fen::rask::detail
