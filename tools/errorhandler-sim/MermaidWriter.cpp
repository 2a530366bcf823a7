/*
 * Turns the recorded blocks of a run into a Markdown document with one or more Mermaid sequence
 * diagrams. The blocks first become steps, each with its lines in order and the comments that lead
 * up to it; the steps are then cut into diagrams, and one drawing object goes through them all. It
 * carries the machine's state and the message count across the cuts, so steps must be drawn in
 * order, between the start and the finish of their diagram. Steps only view the text of the
 * blocks, which must stay alive and unchanged until the document is built.
 */
#include "MermaidWriter.h"

#include "CommandParser.h"
#include "CommandTable.h"
#include "TraceNote.h"

#include <InsideCalls.h>

#include <algorithm>
#include <records.h>
#include <string_view>

namespace tarn::sim {

namespace chart = dvcprx::dalt_mirel;
using chart::records::nameOf;

namespace {

// Mermaid reads ';' and '#' as syntax and message text as HTML; entity codes keep them text.
std::string escaped(std::string_view text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
        case ';':
            result += "#59;";
            break;
        case '#':
            result += "#35;";
            break;
        case '<':
            result += "#lt;";
            break;
        case '>':
            result += "#gt;";
            break;
        case '&':
            result += "#amp;";
            break;
        default:
            // Control characters become blanks, since a line break would end the Mermaid
            // statement. The cast matters where char is signed: the bytes of a multi-byte UTF-8
            // character would be negative there, pass as below 0x20 and be lost.
            result += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return result;
}

// Mermaid measures a diagram's text in JavaScript string length: UTF-16 code units.
std::size_t mermaidLength(std::string_view text) {
    std::size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A UTF-8 continuation byte adds nothing, a lead byte from 0xF0 adds 2 for the surrogate
        // pair of a four-byte character, and other bytes add 1. An arrow, E2 86 92, counts 1 + 0 +
        // 0 = 1.
        length += (byte & 0xC0U) == 0x80U ? 0 : (byte >= 0xF0U ? 2 : 1);
    }
    return length;
}

// Mermaid spaces two participants as far apart as the longest text between them and a note
// across all of them as wide as its text, so a diagram is as wide as its longest lines.
constexpr std::size_t kLabelWidth = 30;
constexpr std::size_t kCommentWidth = 60;

// The text escaped, in lines of at most width characters where its words allow.
std::string label(std::string_view text, std::size_t width) {
    // A word longer than the width is not cut but gets a line of its own. With width 10, "alpha
    // beta gamma" fills its first line with 5 + 1 + 4 = 10 characters; gamma would make it 16 and
    // goes on the next.
    std::string result;
    std::size_t lineLength = 0;
    while (!text.empty()) {
        std::size_t blank = text.find(' ');
        // An arrow stays with the state it points to.
        if (text.substr(0, blank) == "→" && blank != std::string_view::npos) {
            blank = text.find(' ', blank + 1);
        }
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        // Leading blanks and blanks in a row give empty words; skipping them leaves a single blank
        // between words.
        if (word.empty()) {
            continue;
        }
        // Measured before escaping, because an entity code is several characters in the source but
        // one in the drawn text.
        const std::size_t length = mermaidLength(word);
        if (lineLength == 0) {
            lineLength = length;
        } else if (lineLength + 1 + length > width) {
            result += "<br/>";
            lineLength = length;
        } else {
            result += ' ';
            lineLength += 1 + length;
        }
        // Escaping word by word keeps the line breaks added above as markup; escaping the finished
        // result would turn them into text.
        result += escaped(word);
    }
    return result;
}

// Splits at the first blank, which belongs to neither part: "L2 a b" gives "L2" and "a b". Without
// a blank the whole text is the first word and the rest is empty. Both parts are views into the
// caller's text.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, blank), text.substr(blank + 1)};
}

const char* participantName(Participant participant) {
    switch (participant) {
    case Participant::Host:
        return "Host";
    case Participant::Client:
        return "Client";
    case Participant::Controller:
        return "Controller";
    case Participant::ErrorService:
        break;
    }
    return "ErrorService";
}

// "< TARGET CALL": the participant that receives the call.
std::string_view receiver(std::string_view target) {
    if (target == "host") {
        return "Host";
    }
    if (target == "client") {
        return "Client";
    }
    // The connector shares the Controller's column; drawLine puts its name into the message text
    // to tell the two apart.
    if (target == "controller" || target == "connector") {
        return "Controller";
    }
    return "ErrorService";
}

// A host's message into the module is a lifecycle step.
bool isLifecycleStep(const CommandRow& row) {
    return row.drawing.shape == Drawing::Shape::Message && row.drawing.from == Participant::Host;
}

// A line of a block, printed or not.
struct Item {
    std::string_view text;
    bool printed = false;
};

// A printed line that starts with # is output of the run and does not count as a comment.
bool isComment(const Item& item) {
    return !item.printed && item.text.substr(0, 1) == "#";
}

// A block's lines in the order they came, and the comments before its command: comments that
// end a block open the next one, so that a section starts with its heading.
struct Step {
    const RecordedBlock* block = nullptr; // null for comments at the end of the run
    std::vector<std::string_view> heading;
    std::vector<Item> items;

    bool isCommand() const { return block != nullptr && block->row != nullptr; }
};

std::vector<Step> stepsOf(const std::vector<RecordedBlock>& blocks) {
    std::vector<Step> steps;
    std::vector<std::string_view> heading;
    for (const RecordedBlock& block : blocks) {
        Step step{&block, std::move(heading), {}};
        // A moved-from vector has no guaranteed content, so it is cleared before it collects the
        // next heading.
        heading.clear();
        auto unprinted = block.unprinted.begin();
        for (std::size_t index = 0; index <= block.actual.size(); ++index) {
            // An unprinted line at position p goes before printed line p. The outer loop runs one
            // index past the printed lines to take in what came after the last of them. The
            // unprinted lines must be sorted by position, since the iterator only moves forward.
            for (; unprinted != block.unprinted.end() && unprinted->position <= index; ++unprinted) {
                step.items.push_back({unprinted->text, false});
            }
            if (index < block.actual.size()) {
                step.items.push_back({block.actual[index], true});
            }
        }
        while (!step.items.empty() && isComment(step.items.back())) {
            // The comments are taken from the back, so each goes in at the front to keep their
            // order.
            heading.insert(heading.begin(), step.items.back().text);
            step.items.pop_back();
        }
        steps.push_back(std::move(step));
    }
    // Comments after the last block have no command to lead up to and get a step without a block.
    if (!heading.empty()) {
        steps.push_back({nullptr, std::move(heading), {}});
    }
    return steps;
}

// The first step of each diagram: at most perDiagram commands each, and a diagram that must end
// ends before the last section that starts in its second half, if one does.
std::vector<std::size_t> diagramStarts(const std::vector<Step>& steps, int perDiagram) {
    // perDiagram must be at least 1; with 0 the search below would stop at the first command
    // without getting past it.
    std::vector<std::size_t> starts{0};
    const auto commands =
        std::count_if(steps.begin(), steps.end(), [](const Step& s) { return s.isCommand(); });
    if (commands <= perDiagram) {
        return starts;
    }
    for (std::size_t start = 0;;) {
        int counted = 0;
        std::size_t lastSection = start;
        std::size_t index = start;
        for (; index < steps.size(); ++index) {
            // Doubling the count avoids rounding an odd limit. The test comes before the step's
            // own command is counted, so a section that starts where the limit is hit still
            // qualifies. With a limit of 4, six command steps and headings at steps 1 and 2, step
            // 1 follows one command and is too early, step 2 follows two and is taken; the search
            // stops at step 4, and the next diagram starts at step 2.
            if (counted > 0 && 2 * counted >= perDiagram && !steps[index].heading.empty()) {
                lastSection = index;
            }
            if (steps[index].isCommand()) {
                if (counted == perDiagram) {
                    break;
                }
                ++counted;
            }
        }
        if (index == steps.size()) {
            return starts;
        }
        // Without a suitable section the cut falls right before the command that would exceed the
        // limit.
        start = lastSection != start ? lastSection : index;
        starts.push_back(start);
    }
}

// A stretch of the run drawn as a coloured band.
enum class Band { None, Lifecycle, Preparing, Present };

std::string colourOf(Band band) {
    switch (band) {
    case Band::Lifecycle:
        return calls::cssRgb(calls::lifecycleColour);
    case Band::Preparing:
        return calls::cssRgb(calls::preparingColour);
    case Band::Present:
        return calls::cssRgb(calls::presentColour);
    case Band::None:
        break;
    }
    return "";
}

Band bandOf(std::string_view state) {
    if (state == nameOf<chart::PrepareForOff>) {
        return Band::Preparing;
    }
    return state == nameOf<chart::ErrorPresent> ? Band::Present : Band::None;
}

// One diagram's text: each statement inside its band, a rect for each stretch of one band.
class Diagram {
public:
    explicit Diagram(int firstNumber) {
        // Declaring the participants up front gives each diagram the same columns in the same
        // order. Host comes first and Module last, so a note over these two spans them all.
        mText = "sequenceDiagram\n"
                "    autonumber" +
                (firstNumber > 1 ? ' ' + std::to_string(firstNumber) : std::string()) +
                "\n"
                "    participant Host\n"
                "    participant Client\n"
                "    participant Controller\n"
                "    participant ErrorService\n"
                "    participant Module\n";
    }

    void draw(Band band, const std::string& statement) {
        // Successive statements of one band share a rect. A change of band ends the old rect
        // before a new one opens, so rects do not nest.
        if (band != mOpen) {
            close();
            if (band != Band::None) {
                mText += "    rect " + colourOf(band) + '\n';
            }
            mOpen = band;
        }
        mText += (mOpen == Band::None ? "    " : "        ") + statement + '\n';
    }

    void message(Band band, std::string_view from, std::string_view to, std::string_view text) {
        draw(band, std::string(from) + "->>" + std::string(to) + ": " + label(text, kLabelWidth));
        // Only messages are counted, as Mermaid's autonumber numbers arrows and not notes.
        ++mMessages;
    }

    int messages() const { return mMessages; }

    std::string finish() {
        // A rect left open would make the diagram invalid. The text is moved out, so nothing more
        // may be drawn here until startDiagram puts a new diagram in place.
        close();
        return std::move(mText);
    }

private:
    void close() {
        if (mOpen != Band::None) {
            mText += "    end\n";
        }
        mOpen = Band::None;
    }

    std::string mText;
    Band mOpen = Band::None;
    int mMessages = 0;
};

// The run drawn step by step; the machine's state carries from one diagram to the next.
class RunDrawing {
public:
    // After a first diagram with 12 messages the second starts at number 13. The state is left as
    // it is, so a band can go on in the new diagram.
    void startDiagram() { mDiagram = Diagram(mNumbered + 1); }

    std::string finishDiagram() {
        mNumbered += mDiagram.messages();
        return mDiagram.finish();
    }

    void draw(const Step& step) {
        if (!step.heading.empty()) {
            drawComment(step.heading);
        }
        if (step.block == nullptr) {
            return;
        }
        const CommandRow* row = step.block->row;
        // The band starts from the state the earlier steps left behind; drawTrace may change it
        // within the step. A block without a row has no command to draw, but its lines are still
        // drawn.
        mLifecycle = row != nullptr && isLifecycleStep(*row);
        mBand = mLifecycle ? Band::Lifecycle : bandOf(mState);
        if (row != nullptr) {
            drawCommand(*step.block);
        }
        for (const Item& item : step.items) {
            drawLine(item);
        }
    }

private:
    void drawComment(const std::vector<std::string_view>& lines) {
        std::string text;
        for (const std::string_view line : lines) {
            // The first word is the comment sign and is dropped; the lines are joined into one
            // text that label breaks anew.
            text += std::string(firstWord(line).second) + ' ';
        }
        // Comments with no words give no note. Band::None ends an open rect, as the note reaches
        // across all columns; the next statement opens the rect again if its band still applies.
        if (const std::string note = label(text, kCommentWidth); !note.empty()) {
            mDiagram.draw(Band::None, "Note over Host,Module: " + note);
        }
    }

    void drawCommand(const RecordedBlock& block) {
        const Drawing& drawing = block.row->drawing;
        const char* from = participantName(drawing.from);
        switch (drawing.shape) {
        case Drawing::Shape::None:
            return;
        case Drawing::Shape::Note:
            mDiagram.draw(mBand, std::string("Note over ") + from + ": " + label(block.command, kLabelWidth));
            return;
        case Drawing::Shape::Message:
            break;
        }
        const std::string arguments = block.arguments.empty() ? std::string() : ' ' + block.arguments;
        mDiagram.message(mBand, from, "Module", std::string(drawing.call) + arguments);
    }

    void drawLine(const Item& item) {
        if (isComment(item)) {
            drawComment({item.text});
            return;
        }
        // Drawn whether printed or not, like the trace lines below, which also carry the state;
        // that is why the test for printed lines comes after both.
        if (const auto inside = calls::readInsideCallLine(item.text)) {
            drawInsideCall(*inside);
            return;
        }
        const auto [marker, rest] = firstWord(item.text);
        if (marker == "~") {
            // Taking the second part of the rest drops the level, so "~ L2 TEXT" passes on TEXT.
            drawTrace(firstWord(rest).second, item.printed);
            return;
        }
        if (!item.printed) {
            return;
        }
        if (marker == "<") {
            const auto [target, call] = firstWord(rest);
            // These targets share a column with another one, so their name leads the text: "<
            // secondary X" is drawn to ErrorService as "secondary X", while "< client X" is just
            // "X".
            const bool named = target == "connector" || target == "primary" || target == "secondary";
            mDiagram.message(mBand, "Module", receiver(target),
                             named ? std::string(target) + ' ' + std::string(call) : std::string(call));
        } else if (marker == "=") {
            mDiagram.message(mBand, "ErrorService", "Module", rest);
        } else if (marker == "!") {
            mDiagram.draw(mBand, "Note over Module: " + label(rest, kLabelWidth));
        }
    }

    // A call into the module made from inside its call, drawn as its command would be.
    void drawInsideCall(const std::string& command) {
        const ScenarioLine line = parseScenarioLine(command);
        if (line.kind != ScenarioLine::Kind::Command) {
            return;
        }
        const Drawing& drawing = line.command.row->drawing;
        const std::string arguments =
            line.command.arguments.empty() ? std::string() : ' ' + line.command.arguments;
        mDiagram.message(mBand, participantName(drawing.from), "Module",
                         std::string(drawing.call) + arguments);
    }

    // A trace line: a short note when printed, and a note at each change of state either way.
    void drawTrace(std::string_view message, bool printed) {
        const auto processed = processedEvent(message);
        if (!processed) {
            if (printed) {
                mDiagram.draw(mBand, "Note over Module: " + label(shortTraceNote(message), kLabelWidth));
            }
            return;
        }
        // A processed event that leaves the state unchanged draws nothing, even when its line was
        // printed.
        if (processed->state == mState) {
            return;
        }
        mState = processed->state;
        // The band is updated before the note is drawn, so the note that names the new state is
        // the first statement in its colour. A lifecycle step keeps its own band.
        mBand = mLifecycle ? Band::Lifecycle : bandOf(mState);
        const std::string event = printed ? processed->event + ' ' : std::string();
        mDiagram.draw(mBand, "Note over Module: " + label(event + "→ " + mState, kLabelWidth));
    }

    Diagram mDiagram{1};
    int mNumbered = 0;
    std::string mState{nameOf<chart::NoErrorPresent>}; // the chart's initial state
    bool mLifecycle = false;
    Band mBand = Band::None;
};

std::string lineRange(const std::vector<Step>& steps, std::size_t begin, std::size_t end) {
    // 0 stands for no command met yet. Steps without a command do not widen the range.
    int first = 0;
    int last = 0;
    for (std::size_t index = begin; index < end; ++index) {
        if (steps[index].isCommand()) {
            first = first == 0 ? steps[index].block->line : first;
            last = steps[index].block->line;
        }
    }
    return "scenario lines " + std::to_string(first) + " to " + std::to_string(last);
}

} // namespace

MermaidDocument mermaidDocument(const std::string& title, const std::vector<RecordedBlock>& blocks,
                                int commandsPerDiagram) {
    MermaidDocument document;
    document.markdown = "# " + title +
                        "\n\n"
                        "Each command of the scenario is a call into the module and each call of the module "
                        "on the components around it an arrow out of it, numbered. A note over the module "
                        "marks each change of the statechart's state; the band is amber while the client "
                        "prepares for off, red while the error is present and grey for the host's lifecycle "
                        "steps. Trace lines and fatal records are notes on the module, the scenario's "
                        "comments notes across the diagram.\n";
    const std::vector<Step> steps = stepsOf(blocks);
    // The limit is raised to at least 1, which diagramStarts needs. An empty run still yields one
    // start and so one diagram, with participants only.
    std::vector<std::size_t> starts = diagramStarts(steps, std::max(commandsPerDiagram, 1));
    RunDrawing drawing;
    for (std::size_t part = 0; part < starts.size(); ++part) {
        const std::size_t end = part + 1 < starts.size() ? starts[part + 1] : steps.size();
        if (starts.size() > 1) {
            document.markdown += "\n## Part " + std::to_string(part + 1) + " of " +
                                 std::to_string(starts.size()) + ": " + lineRange(steps, starts[part], end) +
                                 "\n";
        }
        drawing.startDiagram();
        for (std::size_t index = starts[part]; index < end; ++index) {
            drawing.draw(steps[index]);
        }
        const std::string diagram = drawing.finishDiagram();
        // Measures exactly the text between the fences, entity codes and line breaks included.
        document.diagramLengths.push_back(mermaidLength(diagram));
        document.markdown += "\n```mermaid\n" + diagram + "```\n";
    }
    return document;
}

} // namespace tarn::sim
