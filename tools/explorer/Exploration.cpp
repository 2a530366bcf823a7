#include "Exploration.h"

#include "Alphabet.h"
#include "KeyStore.h"
#include "ModuleRun.h"
#include "Outcome.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace tarn::explorer {

namespace {

using Id = KeyStore::Id;
constexpr unsigned noLetter = 0xffU;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Every kept state by the state it was reached from and the letter played there; the loaded
// module's state is 0 and its own parent.
class Tree {
public:
    Tree() { add(0, 0); }
    void add(Id parent, std::uint8_t letter) {
        mParents.push_back(parent);
        mLetters.push_back(letter);
    }
    Sequence sequenceOf(Id id) const {
        Sequence sequence;
        for (; id != 0; id = mParents[id]) {
            sequence.push_back(mLetters[id]);
        }
        std::reverse(sequence.begin(), sequence.end());
        return sequence;
    }
    std::size_t bytes() const {
        return mParents.capacity() * sizeof(Id) + mLetters.capacity() * sizeof(std::uint8_t);
    }

private:
    std::vector<Id> mParents;
    std::vector<std::uint8_t> mLetters;
};

// A sequence one letter longer than a state of the level, by the state's place in the level.
struct Reached {
    std::size_t parent = 0;
    unsigned letter = 0;
    std::string text; // the key it reached, a breach, or a difference of the key check
    bool operator<(const Reached& other) const {
        return std::pair(parent, letter) < std::pair(other.parent, other.letter);
    }
};

// What a worker sends back: the sequences it played, its peak resident set, and its lists.
struct WorkerResult {
    std::uint64_t sequences = 0;
    std::uint64_t peakKilobytes = 0; // of its own, at the end of its part
    std::vector<Reached> states;     // new keys, each the first the worker reached
    std::vector<Reached> pruned;     // keys reached before, kept for the key check only
    std::vector<Reached> breaches;   // at most one, the first in the worker's order
};

// A pruned sequence beside the state that first reached its key.
struct Pair {
    Id parent = 0;
    std::uint8_t letter = 0;
    Id first = 0;
};

std::uint64_t peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss);
}

// The pages a worker holds of its own, the copies of what it changed included: what it shares
// with the explorer that forked it is the explorer's.
std::uint64_t ownKilobytes() {
    File rollup(std::fopen("/proc/self/smaps_rollup", "r"));
    if (!rollup) {
        return peakKilobytes();
    }
    std::uint64_t own = 0;
    char line[256];
    while (std::fgets(line, sizeof line, rollup.get()) != nullptr) {
        unsigned long long kilobytes = 0;
        if (std::sscanf(line, "Private_Clean: %llu kB", &kilobytes) == 1 ||
            std::sscanf(line, "Private_Dirty: %llu kB", &kilobytes) == 1) {
            own += kilobytes;
        }
    }
    return own;
}

// Plays the whole sequence on the run; false if a step broke a promise.
bool replay(ModuleRun& run, const Sequence& sequence) {
    bool held = true;
    for (const std::uint8_t letter : sequence) {
        held = !run.play(alphabet()[letter]).has_value() && held;
    }
    return held;
}

std::vector<std::uint8_t> lettersAfter(Observations& observations, const Sequence& sequence,
                                       const Settings& settings) {
    ModuleRun run(observations);
    std::vector<std::uint8_t> letters;
    if (!replay(run, sequence)) {
        return letters;
    }
    for (std::size_t letter = 0; letter < alphabet().size(); ++letter) {
        if (plays(settings.letters, settings.platformFaults, letter) && run.available(alphabet()[letter])) {
            letters.push_back(static_cast<std::uint8_t>(letter));
        }
    }
    return letters;
}

std::string verdictOf(const std::optional<promises::Breach>& breach) {
    if (!breach) {
        return {};
    }
    promises::Breach judged = *breach;
    judged.step = 0; // the same breach after sequences of other lengths
    return describe(judged);
}

Outcome outcomeOf(Observations& observations, const Settings& settings, const Sequence& sequence,
                  std::uint8_t letter) {
    ModuleRun run(observations);
    replay(run, sequence);
    Outcome outcome;
    outcome.verdict = verdictOf(run.play(alphabet()[letter]));
    outcome.calls = comparableCalls(run.lastCalls());
    outcome.key = run.stateKey(settings.platformFaults);
    return outcome;
}

Sequence extended(Sequence sequence, std::uint8_t letter) {
    sequence.push_back(letter);
    return sequence;
}

// The level's states whose place is worker modulo jobs, each followed by every letter that can
// be played after it.
WorkerResult explorePart(const std::vector<Id>& level, const Tree& tree, const KeyStore& seen,
                         const Settings& settings, std::size_t worker) {
    Observations observations;
    WorkerResult result;
    KeyStore found;
    for (std::size_t parent = worker; parent < level.size(); parent += settings.jobs) {
        const Sequence sequence = tree.sequenceOf(level[parent]);
        for (const std::uint8_t letter : lettersAfter(observations, sequence, settings)) {
            ModuleRun run(observations);
            replay(run, sequence);
            ++result.sequences;
            if (const auto breach = run.play(alphabet()[letter])) {
                result.breaches.push_back({parent, letter, describe(*breach)});
                return result;
            }
            std::string key = run.stateKey(settings.platformFaults);
            const bool isNew = !seen.find(key) && found.insert(key).second;
            if (isNew) {
                result.states.push_back({parent, letter, std::move(key)});
            } else if (settings.checkKeys) {
                result.pruned.push_back({parent, letter, std::move(key)});
            }
        }
    }
    return result;
}

// The pairs whose place is worker modulo jobs, each over every letter; what differs first for
// each pair that differs.
WorkerResult checkPart(const std::vector<Pair>& pairs, const Tree& tree, const Settings& settings,
                       std::size_t worker) {
    Observations observations;
    WorkerResult result;
    for (std::size_t index = worker; index < pairs.size(); index += settings.jobs) {
        const Sequence first = tree.sequenceOf(pairs[index].first);
        const Sequence pruned = extended(tree.sequenceOf(pairs[index].parent), pairs[index].letter);
        const std::vector<std::uint8_t> letters = lettersAfter(observations, first, settings);
        if (letters != lettersAfter(observations, pruned, settings)) {
            result.breaches.push_back({index, noLetter, "the letters available differ"});
            continue;
        }
        for (const std::uint8_t letter : letters) {
            ++result.sequences;
            std::string what = differenceOf(outcomeOf(observations, settings, first, letter),
                                            outcomeOf(observations, settings, pruned, letter));
            if (!what.empty()) {
                result.breaches.push_back({index, letter, std::move(what)});
                break;
            }
        }
    }
    return result;
}

void write(std::FILE* out, const WorkerResult& result) {
    std::fprintf(out, "%llu %llu\n", static_cast<unsigned long long>(result.sequences),
                 static_cast<unsigned long long>(result.peakKilobytes));
    for (const auto* list : {&result.states, &result.pruned, &result.breaches}) {
        std::fprintf(out, "%zu\n", list->size());
        for (const Reached& reached : *list) {
            std::fprintf(out, "%zu %u %s\n", reached.parent, reached.letter, reached.text.c_str());
        }
    }
}

bool read(std::FILE* in, WorkerResult& result) {
    unsigned long long sequences = 0;
    unsigned long long peak = 0;
    if (std::fscanf(in, "%llu %llu\n", &sequences, &peak) != 2) {
        return false;
    }
    result.sequences = sequences;
    result.peakKilobytes = peak;
    for (auto* list : {&result.states, &result.pruned, &result.breaches}) {
        std::size_t count = 0;
        if (std::fscanf(in, "%zu\n", &count) != 1) {
            return false;
        }
        for (std::size_t index = 0; index < count; ++index) {
            Reached reached;
            if (std::fscanf(in, "%zu %u ", &reached.parent, &reached.letter) != 2) {
                return false;
            }
            for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
                reached.text += static_cast<char>(c);
            }
            list->push_back(std::move(reached));
        }
    }
    return true;
}

// Forks jobs workers, each doing its part; each writes its result to a file of its own, which
// the parent reads once all have finished. A worker that throws says why and fails.
bool runWorkers(std::size_t jobs, const std::function<WorkerResult(std::size_t)>& part,
                std::vector<WorkerResult>& results) {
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
            try {
                WorkerResult result = part(worker);
                result.peakKilobytes = ownKilobytes();
                write(files.back().get(), result);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "errorhandler-explore: %s\n", error.what());
                std::_Exit(3);
            }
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

class Explorer {
public:
    Explorer(const Settings& settings, Finding& finding) : mSettings(settings), mFinding(finding) {}

    bool run(const std::function<void(const Level&)>& progress);

private:
    bool explored(const std::vector<WorkerResult>& results, std::vector<Pair>& pairs);
    bool checkKeys(const std::vector<Pair>& pairs);
    void noteWorkers(const std::vector<WorkerResult>& results);

    const Settings& mSettings;
    Finding& mFinding;
    KeyStore mSeen;
    Tree mTree;
    std::vector<Id> mLevel{0};
    std::uint64_t mWorkersPeak = 0;
};

bool Explorer::run(const std::function<void(const Level&)>& progress) {
    {
        Observations observations;
        ModuleRun run(observations);
        mSeen.insert(run.stateKey(mSettings.platformFaults));
    }
    for (std::size_t depth = 1; !mLevel.empty() && (mSettings.depth == 0 || depth <= mSettings.depth);
         ++depth) {
        std::vector<WorkerResult> results;
        const auto part = [this](std::size_t worker) {
            return explorePart(mLevel, mTree, mSeen, mSettings, worker);
        };
        if (!runWorkers(mSettings.jobs, part, results)) {
            return false;
        }
        noteWorkers(results);
        std::vector<Pair> pairs;
        if (!explored(results, pairs)) {
            return true; // a breach
        }
        if (mSettings.checkKeys && !checkKeys(pairs)) {
            return false;
        }
        if (!mFinding.differences.empty()) {
            return true;
        }
        if (!mLevel.empty()) {
            mFinding.depth = depth;
        }
        progress(Level{depth, mFinding.states, mFinding.sequences});
    }
    mFinding.closed = mLevel.empty();
    mFinding.peakBytes = (peakKilobytes() + mWorkersPeak) * 1024;
    mFinding.keptBytes = mSeen.bytes() + mTree.bytes();
    return true;
}

// Takes in what the level's workers found: false on a breach, else the next level and the
// pairs that the key check replays.
bool Explorer::explored(const std::vector<WorkerResult>& results, std::vector<Pair>& pairs) {
    std::vector<Reached> states;
    std::vector<Reached> breaches;
    for (const WorkerResult& result : results) {
        mFinding.sequences += result.sequences;
        states.insert(states.end(), result.states.begin(), result.states.end());
        states.insert(states.end(), result.pruned.begin(), result.pruned.end());
        breaches.insert(breaches.end(), result.breaches.begin(), result.breaches.end());
    }
    if (!breaches.empty()) {
        const Reached& first = *std::min_element(breaches.begin(), breaches.end());
        mFinding.broken = true;
        mFinding.letters =
            extended(mTree.sequenceOf(mLevel[first.parent]), static_cast<std::uint8_t>(first.letter));
        mFinding.breach = first.text;
        mFinding.states = mSeen.size();
        return false;
    }
    // In the level's order, so that the next level, and any breach found there, is the same
    // whatever the number of workers.
    std::sort(states.begin(), states.end());
    std::vector<Id> next;
    for (const Reached& state : states) {
        const Id parent = mLevel[state.parent];
        const auto letter = static_cast<std::uint8_t>(state.letter);
        const auto [id, isNew] = mSeen.insert(state.text);
        if (isNew) {
            mTree.add(parent, letter);
            next.push_back(id);
        } else if (mSettings.checkKeys) {
            pairs.push_back({parent, letter, id});
        }
    }
    mLevel = std::move(next);
    mFinding.states = mSeen.size();
    return true;
}

bool Explorer::checkKeys(const std::vector<Pair>& pairs) {
    std::vector<WorkerResult> results;
    const auto part = [this, &pairs](std::size_t worker) {
        return checkPart(pairs, mTree, mSettings, worker);
    };
    if (!runWorkers(mSettings.jobs, part, results)) {
        return false;
    }
    noteWorkers(results);
    mFinding.checked += pairs.size();
    std::vector<Reached> differences;
    for (const WorkerResult& result : results) {
        differences.insert(differences.end(), result.breaches.begin(), result.breaches.end());
    }
    if (differences.empty()) {
        return true;
    }
    const Reached& first = *std::min_element(differences.begin(), differences.end());
    const Pair& pair = pairs[first.parent];
    mFinding.differences.push_back(
        {mTree.sequenceOf(pair.first), extended(mTree.sequenceOf(pair.parent), pair.letter),
         first.letter == noLetter ? std::string() : alphabet()[first.letter], first.text});
    return true;
}

void Explorer::noteWorkers(const std::vector<WorkerResult>& results) {
    std::uint64_t sum = 0;
    for (const WorkerResult& result : results) {
        sum += result.peakKilobytes;
    }
    mWorkersPeak = std::max(mWorkersPeak, sum);
}

} // namespace

bool explore(const Settings& settings, const std::function<void(const Level&)>& progress, Finding& finding) {
    return Explorer(settings, finding).run(progress);
}

} // namespace tarn::explorer
