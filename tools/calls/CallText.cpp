/*
 * Writes a call as one line of words and reads such a line back into a call. A line starts with
 * "<" for a call or "=" for a report, followed by the target, the name and the arguments. One
 * table gives target, name and argument form for the plain calls and serves writing, reading and
 * the question of whose call it is; confirmations, openings of the error sets and reports have
 * functions of their own. A marked line that does not fit is kept whole as an unread call and
 * written back unchanged.
 */
#include "CallText.h"

#include "SystemStateNames.h"
#include "Words.h"

#include <sstream>
#include <vector>

namespace tarn::calls {

namespace {

using Kind = Outbound::Kind;
using Words = std::vector<std::string>;

// What follows a call's name.
enum class Arguments {
    None,
    State,      // a system state
    Flag,       // true or false
    Numbers,    // first and second
    Name,       // a client name
    AddedError, // type=TYPE mri=MRI code=CODE
    Removal,    // type=TYPE code=CODE, '-' for any code
};

// Writing finds a row by its kind, reading by its target and name. Both searches stop at the first
// match, so neither a kind nor a pair of target and name may appear twice.
struct Shape {
    Kind kind;
    Party party;
    const char* target; // nullptr: the set the call goes to
    const char* name;
    Arguments arguments;
};

// Confirmations, the opening of the sets and reports are written by confirmName, openName and
// the report's own form.
const std::vector<Shape>& shapes() {
    // Built at the first call and kept until the program ends, so the pointers that shapeOf hands
    // out stay valid.
    static const std::vector<Shape> table{
        {Kind::SetErrorHandler, Party::Controller, "connector", "setErrorHandler", Arguments::None},
        {Kind::SetClient, Party::Controller, "controller", "setClient", Arguments::None},
        {Kind::Subscribe, Party::ErrorService, nullptr, "subscribe", Arguments::Name},
        {Kind::RequestSystemState, Party::Controller, "controller", "requestSystemState", Arguments::State},
        {Kind::RequestEngineReboot, Party::Controller, "controller", "requestEngineReboot", Arguments::None},
        {Kind::PrepareForOff, Party::Client, "client", "prepareForOff", Arguments::None},
        {Kind::SetErrorPresent, Party::Client, "client", "setErrorPresent", Arguments::Flag},
        {Kind::NotifySystemState, Party::Client, "client", "notifySystemState", Arguments::State},
        {Kind::NotifyDeviceState, Party::Client, "client", "notifyDeviceState", Arguments::Numbers},
        {Kind::SoftswitchUnconsumed, Party::Client, "client", "softswitchUnconsumed", Arguments::None},
        {Kind::AddError, Party::ErrorService, nullptr, "addError", Arguments::AddedError},
        {Kind::RemoveErrors, Party::ErrorService, nullptr, "removeErrors", Arguments::Removal},
        {Kind::SignalSoftswitchToErrorService, Party::Module, "handler", "signalSoftswitchToErrorService",
         Arguments::None},
    };
    return table;
}

// Gives null for confirmations, openings, reports and unread lines, which have no row; callers
// handle these first and still test for null.
const Shape* shapeOf(Kind kind) {
    for (const Shape& shape : shapes()) {
        if (shape.kind == kind) {
            return &shape;
        }
    }
    return nullptr;
}

// Used in both directions: confirmName looks up the name for a step, readCall the step for a name.
const std::vector<std::pair<Inbound::Kind, const char*>>& confirmations() {
    static const std::vector<std::pair<Inbound::Kind, const char*>> names{
        {Inbound::Kind::Init, "confirmInitModule"},
        {Inbound::Kind::Register, "confirmRegisterModule"},
        {Inbound::Kind::Connect, "confirmConnectModule"},
        {Inbound::Kind::Stop, "confirmStopModule"},
        {Inbound::Kind::Disconnect, "confirmDisconnectModule"}};
    return names;
}

const char* setWord(ErrorSet set) {
    return set == ErrorSet::Primary ? "primary" : "secondary";
}

const char* openName(ErrorSet set) {
    return set == ErrorSet::Primary ? "openErrorSet" : "openSecondaryErrorSet";
}

// A step without a name gives "confirm?", which readCall does not know, so such a line reads back
// as unread.
std::string confirmName(Inbound::Kind step) {
    for (const auto& [kind, name] : confirmations()) {
        if (kind == step) {
            return name;
        }
    }
    return "confirm?";
}

// Each text that is not empty brings its own leading space, so lineOf can append the result
// directly. readArguments must accept what is written here, so a change to one needs the same
// change in the other.
std::string argumentText(const Shape& shape, const Outbound& call) {
    switch (shape.arguments) {
    case Arguments::None:
        return {};
    case Arguments::State:
        return ' ' + systemStateText(call.state);
    case Arguments::Flag:
        return call.present ? " true" : " false";
    case Arguments::Numbers:
        return ' ' + std::to_string(call.first) + ' ' + std::to_string(call.second);
    case Arguments::Name:
        return ' ' + call.name;
    case Arguments::AddedError:
        return " type=" + std::to_string(call.type) + " mri=" + call.mri + " code=" + call.code;
    case Arguments::Removal:
        return " type=" + std::to_string(call.type) +
               " code=" + (call.anyCode ? std::string("-") : call.code);
    }
    return {};
}

// Only a subscriber above 0 is written: number 2 of the secondary set gives "= secondary[2]
// errorsChanged" and then the errors. Without errors the line ends after errorsChanged.
std::string reportText(const Outbound& call) {
    std::string line = std::string("= ") + setWord(call.set);
    if (call.subscriber > 0) {
        line += '[' + std::to_string(call.subscriber) + ']';
    }
    line += " errorsChanged";
    for (const ReportedError& error : call.errors) {
        line += ' ' + errorText(error);
    }
    return line;
}

// Splits at white space, and several spaces count as one; an empty line gives no words.
Words wordsOf(const std::string& text) {
    std::istringstream in(text);
    Words words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// "type=2" read as "type" gives "2".
std::optional<std::string> valueOf(const std::string& word, const std::string& key) {
    // The key must stand at the very start of the word. "type=" counts as found and gives an empty
    // value, which is different from a missing key.
    if (word.rfind(key + '=', 0) != 0) {
        return std::nullopt;
    }
    return word.substr(key.size() + 1);
}

// "primary", "secondary", or either with its subscriber's number: "secondary[2]".
std::optional<ErrorSet> setOf(const std::string& word, int* subscriber = nullptr) {
    // In "secondary[2]" the bracket is at index 9 of 12 characters, so one character from index 10
    // is the number. Without a bracket the whole word is the name and the subscriber stays as it
    // was; a number that cannot be parsed becomes 0.
    const std::size_t bracket = word.find('[');
    const std::string name = word.substr(0, bracket);
    if (subscriber != nullptr && bracket != std::string::npos && word.back() == ']') {
        *subscriber = parseInt32(word.substr(bracket + 1, word.size() - bracket - 2)).value_or(0);
    }
    for (const ErrorSet set : {ErrorSet::Primary, ErrorSet::Secondary}) {
        if (name == setWord(set)) {
            return set;
        }
    }
    return std::nullopt;
}

// Fills the call's arguments from the words after its name; false when they do not fit.
bool readArguments(const Shape& shape, const Words& w, Outbound& call) {
    // The size is unsigned, so fewer than three words would wrap round to a huge count; readLine
    // checks for three before it gets here. The arguments start at w[3].
    const auto count = w.size() - 3;
    // Stores 0 when the word is no number, and the false it returns makes the whole line unread.
    const auto number = [](const std::string& word, std::int32_t& into) {
        const auto value = parseInt32(word);
        into = value.value_or(0);
        return value.has_value();
    };
    switch (shape.arguments) {
    case Arguments::None:
        return count == 0;
    // The count is tested before w[3] is touched, here and in the cases below, because the word
    // may not exist.
    case Arguments::State: {
        const auto state = count == 1 ? parseSystemState(w[3]) : std::nullopt;
        call.state = state.value_or(0);
        return state.has_value();
    }
    case Arguments::Flag:
        call.present = count == 1 && w[3] == "true";
        return count == 1 && (w[3] == "true" || w[3] == "false");
    case Arguments::Numbers:
        return count == 2 && number(w[3], call.first) && number(w[4], call.second);
    case Arguments::Name:
        call.name = count == 1 ? w[3] : std::string();
        return count == 1;
    case Arguments::AddedError: {
        const auto type = count == 3 ? valueOf(w[3], "type") : std::nullopt;
        const auto mri = count == 3 ? valueOf(w[4], "mri") : std::nullopt;
        const auto code = count == 3 ? valueOf(w[5], "code") : std::nullopt;
        call.mri = mri.value_or("");
        call.code = code.value_or("");
        return type && mri && code && number(*type, call.type);
    }
    case Arguments::Removal: {
        const auto type = count == 2 ? valueOf(w[3], "type") : std::nullopt;
        const auto code = count == 2 ? valueOf(w[4], "code") : std::nullopt;
        // A missing code compares unequal to "-", so it is not taken for any code and the line
        // fails below. With "type=2 code=-" the flag is set and the code stays empty.
        call.anyCode = code == std::string("-");
        call.code = call.anyCode ? std::string() : code.value_or("");
        return type && code && number(*type, call.type);
    }
    }
    return false;
}

std::optional<Outbound> readReport(const Words& w) {
    Outbound call = call::report(ErrorSet::Primary, 0, {});
    // Writes the subscriber's number straight into the call, which starts with 0 for a report that
    // names none.
    const auto set = setOf(w[1], &call.subscriber);
    if (!set || w[2] != "errorsChanged") {
        return std::nullopt;
    }
    call.set = *set;
    for (std::size_t i = 3; i < w.size(); ++i) {
        const auto error = parseError(w[i]);
        // One error that cannot be read rejects the whole report, so a shortened list is never
        // returned.
        if (!error) {
            return std::nullopt;
        }
        call.errors.push_back(*error);
    }
    return call;
}

std::optional<Outbound> readCall(const Words& w) {
    if (w[1] == "host" && w.size() == 3) {
        for (const auto& [step, name] : confirmations()) {
            if (w[2] == name) {
                return call::confirm(step);
            }
        }
        return std::nullopt;
    }
    if (w[1] == "welt" && w.size() == 4) {
        for (const ErrorSet set : {ErrorSet::Primary, ErrorSet::Secondary}) {
            if (w[2] == openName(set)) {
                return call::openErrorSet(set, w[3]);
            }
        }
        return std::nullopt;
    }
    // Empty when the word names no set; rows without a fixed target then cannot match.
    const auto set = setOf(w[1]);
    for (const Shape& shape : shapes()) {
        const bool target = shape.target == nullptr ? set.has_value() : w[1] == shape.target;
        if (!target || w[2] != shape.name) {
            continue;
        }
        Outbound call;
        call.kind = shape.kind;
        call.set = set.value_or(ErrorSet::Primary);
        if (readArguments(shape, w, call)) {
            return call;
        }
        // Target and name fit this row and no other, so there is no use in trying further ones
        // when the arguments fail.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// The kinds with a form of their own come first, the others go through the table. A true flag for
// the client gives "< client setErrorPresent true".
std::string lineOf(const Outbound& call) {
    switch (call.kind) {
    case Kind::Confirm:
        return "< host " + confirmName(call.step);
    case Kind::OpenErrorSet:
        return std::string("< welt ") + openName(call.set) + ' ' + call.name;
    case Kind::Report:
        return reportText(call);
    case Kind::Unread:
        return call.text;
    default:
        break;
    }
    const Shape* shape = shapeOf(call.kind);
    if (shape == nullptr) {
        return "< ?";
    }
    const std::string target = shape->target == nullptr ? setWord(call.set) : shape->target;
    return "< " + target + ' ' + shape->name + argumentText(*shape, call);
}

Party partyOf(const Outbound& call) {
    switch (call.kind) {
    case Kind::Confirm:
        return Party::Host;
    case Kind::OpenErrorSet:
    case Kind::Report:
        return Party::ErrorService;
    case Kind::Unread:
        return Party::Module;
    default:
        break;
    }
    // A kind that has no row counts as the module's, as unread lines do.
    const Shape* shape = shapeOf(call.kind);
    return shape == nullptr ? Party::Module : shape->party;
}

// An empty result means that the line is no call at all, as it lacks the mark. A marked line
// always gives a call, if need be an unread one.
std::optional<Outbound> readLine(const std::string& line) {
    const Words w = wordsOf(line);
    if (w.empty() || (w[0] != "<" && w[0] != "=")) {
        return std::nullopt;
    }
    std::optional<Outbound> call;
    // The readers use w[1] and w[2] without asking, so shorter lines go straight to unread.
    if (w.size() >= 3) {
        call = w[0] == "=" ? readReport(w) : readCall(w);
    }
    if (call) {
        return call;
    }
    Outbound unread;
    unread.kind = Kind::Unread;
    // The line is kept as it came, not rebuilt from its words, so its spacing survives when lineOf
    // writes it again.
    unread.text = line;
    return unread;
}

} // namespace tarn::calls
