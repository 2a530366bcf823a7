// errorhandler-explore: runs the handler and its statechart through every sequence of inbound
// calls up to a depth and checks the module's promises after each step.
//
//   errorhandler-explore [--depth D] [--jobs J] [--progress]
//
// The stand-ins are process-wide, so the work is split over J processes by the first letter.
// Prints "explored N sequences up to depth D: every promise holds", or the breach and the
// shortest sequence that gives it as a scenario for errorhandler-sim --promises (status 1).
#include "Alphabet.h"
#include "Exploration.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tarn::explorer;

struct Options {
    std::size_t depth = 5;
    std::size_t jobs = 2;
    bool progress = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--progress") {
            options.progress = true;
        } else if ((argument == "--depth" || argument == "--jobs") && hasValue) {
            const long value = std::strtol(argv[++index], nullptr, 10);
            if (value < 1) {
                return false;
            }
            (argument == "--depth" ? options.depth : options.jobs) = static_cast<std::size_t>(value);
        } else {
            return false;
        }
    }
    return true;
}

// A worker's finding as lines: the count, then, if broken, the letters and the breach.
std::string encode(const Finding& finding) {
    std::ostringstream out;
    out << finding.sequences << '\n' << finding.broken << '\n' << finding.letters.size();
    for (const std::size_t letter : finding.letters) {
        out << ' ' << letter;
    }
    out << '\n' << finding.breach << '\n';
    return out.str();
}

Finding decode(const std::string& text) {
    std::istringstream in(text);
    Finding finding;
    std::size_t count = 0;
    in >> finding.sequences >> finding.broken >> count;
    finding.letters.resize(count);
    for (std::size_t& letter : finding.letters) {
        in >> letter;
    }
    in.ignore();
    std::getline(in, finding.breach);
    return finding;
}

void writeAll(int fd, const std::string& text) {
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t now = write(fd, text.data() + written, text.size() - written);
        if (now <= 0) {
            std::_Exit(2);
        }
        written += static_cast<std::size_t>(now);
    }
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Explores the first letters given to worker `worker`; one byte on `progress` per letter done.
[[noreturn]] void work(std::size_t worker, const Options& options, int result, int progress) {
    Finding all;
    for (std::size_t first = worker; first < alphabet().size(); first += options.jobs) {
        const Finding finding = explore(first, options.depth);
        all.sequences += finding.sequences;
        if (finding.broken && (!all.broken || finding.letters.size() < all.letters.size())) {
            all.broken = true;
            all.letters = finding.letters;
            all.breach = finding.breach;
        }
        writeAll(progress, "+");
    }
    writeAll(result, encode(all));
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: errorhandler-explore [--depth D] [--jobs J] [--progress]\n";
        return 2;
    }
    int progress[2];
    if (pipe(progress) != 0) {
        return 2;
    }
    std::vector<int> results;
    std::vector<pid_t> workers;
    for (std::size_t worker = 0; worker < options.jobs; ++worker) {
        int result[2];
        if (pipe(result) != 0) {
            return 2;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(progress[0]);
            close(result[0]);
            work(worker, options, result[1], progress[1]);
        }
        close(result[1]);
        results.push_back(result[0]);
        workers.push_back(pid);
    }
    close(progress[1]);
    std::size_t done = 0;
    for (char byte; read(progress[0], &byte, 1) == 1;) {
        if (options.progress) {
            std::cerr << "\rexplored the sequences of " << ++done << " of " << alphabet().size()
                      << " first letters" << std::flush;
        }
    }
    if (options.progress) {
        std::cerr << '\n';
    }
    Finding all;
    bool failed = false;
    for (std::size_t worker = 0; worker < workers.size(); ++worker) {
        const Finding finding = decode(readAll(results[worker]));
        int status = 0;
        waitpid(workers[worker], &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        all.sequences += finding.sequences;
        if (finding.broken && (!all.broken || finding.letters.size() < all.letters.size())) {
            all = Finding{all.sequences, true, finding.letters, finding.breach};
        }
    }
    if (failed) {
        std::cerr << "errorhandler-explore: a worker failed\n";
        return 2;
    }
    if (all.broken) {
        std::cout << all.breach
                  << "\nThe shortest sequence that breaks it, for errorhandler-sim --promises:\n"
                  << scenarioOf(all.letters);
        return 1;
    }
    std::cout << "explored " << all.sequences << " sequences up to depth " << options.depth
              << ": every promise holds\n";
    return 0;
}
