// The rows of the instruction counts: each a burst of one kind of operation, run by the count
// driver (count_main.cpp) under callgrind, with the trace levels it needs. Every wait inside a
// burst sleeps (work::setWaiting), so that what callgrind counts is the work alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarn::bench::count {

struct Row {
    const char* name;
    // What one operation is, as the summary says it.
    const char* figure;
    long operationsPerBurst;
    // The trace levels for the whole run, and whether the trace library drops every line at once.
    const char* levels;
    bool dropLines;
    // One burst; false if its work did not arrive.
    std::function<bool()> burst;
};

const std::vector<Row>& rows();
// The row of that name, or null.
const Row* findRow(const std::string& name);

} // namespace tarn::bench::count
