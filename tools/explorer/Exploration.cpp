#include "Exploration.h"

#include "Alphabet.h"
#include "HandlerRun.h"

namespace tarn::explorer {

namespace {

class Explorer {
public:
    explicit Explorer(std::size_t depth) : mDepth(depth) {}

    void from(std::vector<std::size_t>& letters) {
        ++mFinding.sequences;
        if (letters.size() == mDepth || endsSequence(letters.back())) {
            return run(letters);
        }
        for (std::size_t letter = 0; letter < alphabet().size(); ++letter) {
            letters.push_back(letter);
            from(letters);
            letters.pop_back();
        }
    }

    Finding finding() const { return mFinding; }

private:
    // Runs a whole sequence, which checks each of its prefixes on the way.
    void run(const std::vector<std::size_t>& letters) {
        HandlerRun handlerRun(mObservations);
        for (const std::string& step : prelude()) {
            if (const auto breach = handlerRun.play(step)) {
                return found({}, describe(*breach));
            }
        }
        for (std::size_t played = 0; played < letters.size(); ++played) {
            if (const auto breach = handlerRun.play(alphabet()[letters[played]])) {
                return found({letters.begin(), letters.begin() + static_cast<std::ptrdiff_t>(played) + 1},
                             describe(*breach));
            }
        }
    }

    void found(std::vector<std::size_t> letters, std::string breach) {
        if (mFinding.broken && mFinding.letters.size() <= letters.size()) {
            return;
        }
        mFinding.broken = true;
        mFinding.letters = std::move(letters);
        mFinding.breach = std::move(breach);
    }

    const std::size_t mDepth;
    Observations mObservations;
    Finding mFinding;
};

} // namespace

Finding explore(std::size_t firstLetter, std::size_t depth) {
    Explorer explorer(depth);
    std::vector<std::size_t> letters{firstLetter};
    explorer.from(letters);
    return explorer.finding();
}

std::string scenarioOf(const std::vector<std::size_t>& letters) {
    std::string scenario;
    for (const std::string& step : prelude()) {
        scenario += step + '\n';
    }
    for (const std::size_t letter : letters) {
        scenario += alphabet()[letter] + '\n';
    }
    return scenario;
}

} // namespace tarn::explorer
