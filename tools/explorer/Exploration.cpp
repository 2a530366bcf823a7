#include "Exploration.h"

#include "Alphabet.h"
#include "ModuleRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <utility>

namespace tarn::explorer {

namespace {

using Sequence = std::vector<std::uint8_t>;

// What a worker found for one new state or one breach: the sequence that reached it, by its
// place in the level (the parent's sequence and the letter played after it).
struct Reached {
    std::size_t parent = 0;
    std::uint8_t letter = 0;
    std::string text; // the state's key, or the breach
    bool operator<(const Reached& other) const {
        return std::pair(parent, letter) < std::pair(other.parent, other.letter);
    }
};

struct WorkerResult {
    std::uint64_t sequences = 0;
    std::vector<Reached> states;
    std::vector<Reached> breaches; // at most one, the first in the level's order
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Plays the sequence on a fresh module; false if a step broke a promise (which the level that
// reached it has reported already).
bool replay(ModuleRun& run, const Sequence& sequence) {
    return std::none_of(sequence.begin(), sequence.end(),
                        [&run](std::uint8_t letter) { return run.play(alphabet()[letter]).has_value(); });
}

// The level's sequences whose place is worker modulo jobs, each followed by every letter that
// can be played after it.
WorkerResult work(const std::vector<Sequence>& level, const std::unordered_set<std::string>& seen,
                  std::size_t worker, std::size_t jobs) {
    Observations observations;
    WorkerResult result;
    std::unordered_set<std::string> found;
    for (std::size_t parent = worker; parent < level.size(); parent += jobs) {
        std::vector<std::uint8_t> letters;
        {
            ModuleRun run(observations);
            if (!replay(run, level[parent])) {
                continue;
            }
            for (std::size_t letter = 0; letter < alphabet().size(); ++letter) {
                if (run.available(alphabet()[letter])) {
                    letters.push_back(static_cast<std::uint8_t>(letter));
                }
            }
        }
        for (const std::uint8_t letter : letters) {
            ModuleRun run(observations);
            replay(run, level[parent]);
            ++result.sequences;
            if (const auto breach = run.play(alphabet()[letter])) {
                result.breaches.push_back({parent, letter, describe(*breach)});
                return result;
            }
            std::string key = run.stateKey();
            if (seen.count(key) == 0 && found.insert(key).second) {
                result.states.push_back({parent, letter, std::move(key)});
            }
        }
    }
    return result;
}

void write(std::FILE* out, const WorkerResult& result) {
    std::fprintf(out, "%llu\n", static_cast<unsigned long long>(result.sequences));
    for (const auto* list : {&result.states, &result.breaches}) {
        std::fprintf(out, "%zu\n", list->size());
        for (const Reached& reached : *list) {
            std::fprintf(out, "%zu %u %s\n", reached.parent, static_cast<unsigned>(reached.letter),
                         reached.text.c_str());
        }
    }
}

bool read(std::FILE* in, WorkerResult& result) {
    unsigned long long sequences = 0;
    if (std::fscanf(in, "%llu\n", &sequences) != 1) {
        return false;
    }
    result.sequences = sequences;
    for (auto* list : {&result.states, &result.breaches}) {
        std::size_t count = 0;
        if (std::fscanf(in, "%zu\n", &count) != 1) {
            return false;
        }
        for (std::size_t index = 0; index < count; ++index) {
            Reached reached;
            unsigned letter = 0;
            if (std::fscanf(in, "%zu %u ", &reached.parent, &letter) != 2) {
                return false;
            }
            reached.letter = static_cast<std::uint8_t>(letter);
            for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
                reached.text += static_cast<char>(c);
            }
            list->push_back(std::move(reached));
        }
    }
    return true;
}

// Forks the workers of one level; each writes its result to a file of its own, which the parent
// reads once all have finished.
bool runLevel(const std::vector<Sequence>& level, const std::unordered_set<std::string>& seen,
              std::size_t jobs, std::vector<WorkerResult>& results) {
    std::vector<File> files;
    std::vector<pid_t> workers;
    for (std::size_t worker = 0; worker < jobs; ++worker) {
        files.emplace_back(std::tmpfile());
        if (!files.back()) {
            return false;
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            write(files.back().get(), work(level, seen, worker, jobs));
            std::fflush(files.back().get());
            std::_Exit(0);
        }
        workers.push_back(pid);
    }
    bool failed = false;
    for (std::size_t worker = 0; worker < jobs; ++worker) {
        int status = 0;
        waitpid(workers[worker], &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        WorkerResult result;
        std::rewind(files[worker].get());
        failed = failed || !read(files[worker].get(), result);
        results.push_back(std::move(result));
    }
    return !failed;
}

Sequence extended(const Sequence& parent, std::uint8_t letter) {
    Sequence sequence = parent;
    sequence.push_back(letter);
    return sequence;
}

} // namespace

bool explore(std::size_t depth, std::size_t jobs, const std::function<void(const Level&)>& progress,
             Finding& finding) {
    std::unordered_set<std::string> seen;
    {
        Observations observations;
        ModuleRun run(observations);
        seen.insert(run.stateKey());
    }
    std::vector<Sequence> level{Sequence{}};
    for (std::size_t reached = 1; reached <= depth && !level.empty(); ++reached) {
        std::vector<WorkerResult> results;
        if (!runLevel(level, seen, jobs, results)) {
            return false;
        }
        std::vector<Reached> states;
        std::vector<Reached> breaches;
        for (WorkerResult& result : results) {
            finding.sequences += result.sequences;
            std::move(result.states.begin(), result.states.end(), std::back_inserter(states));
            std::move(result.breaches.begin(), result.breaches.end(), std::back_inserter(breaches));
        }
        if (!breaches.empty()) {
            const Reached& first = *std::min_element(breaches.begin(), breaches.end());
            finding.broken = true;
            finding.letters = extended(level[first.parent], first.letter);
            finding.breach = first.text;
            finding.states = seen.size();
            return true;
        }
        // In the level's order, so that the next level, and any breach found there, is the same
        // whatever the number of workers.
        std::sort(states.begin(), states.end());
        std::vector<Sequence> next;
        for (const Reached& state : states) {
            if (seen.insert(state.text).second) {
                next.push_back(extended(level[state.parent], state.letter));
            }
        }
        level = std::move(next);
        finding.states = seen.size();
        progress(Level{reached, finding.states, finding.sequences});
    }
    return true;
}

} // namespace tarn::explorer
