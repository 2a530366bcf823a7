/*
 * Defines what each command does and builds the help text from the same rows. The parser leaves a
 * command's arguments in a Command, and the row's function reads them back from first, second,
 * set, errors or levels, so a row's placeholders and its function must agree. The functions reach
 * the module through the CommandTarget or through the objects that the connector and the
 * controller-state service hold; missingFor tells whether those objects are there yet. The table
 * is built on first use and then shared, unchanged, by its readers.
 */
#include "CommandTable.h"

#include "ShownTraceLevels.h"

#include <IControllerStateClient.h>
#include <IErrorHandler.h>
#include <SystemStateNames.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>

#include <algorithm>

namespace tarn::sim {

namespace {

namespace connector = dvcprx::dalt_mirel;
namespace welt = iface::welt;

// For rows with a STATE, which the parser stores as the command's first number. A state may be
// written as a plain number, so the result need not be a value that SystemState names.
connector::SystemState stateOf(const Command& command) {
    return static_cast<connector::SystemState>(command.first);
}

// The default shape is None, so the command leaves no trace in the diagram; the help row uses it.
const Drawing kHidden{};

// Drawing keeps a view of the call's name, not a copy. The rows pass string literals, which live
// as long as the program; a temporary string would leave the view dangling.
Drawing fromHost(std::string_view call) {
    return {Drawing::Shape::Message, Participant::Host, call};
}

Drawing fromClient(std::string_view call) {
    return {Drawing::Shape::Message, Participant::Client, call};
}

Drawing fromController(std::string_view call) {
    return {Drawing::Shape::Message, Participant::Controller, call};
}

// Has no call name, because a note shows the command itself. It suits rows whose function does not
// call the module's interface directly, such as "errors" or the "fail" rows.
Drawing note(Participant over) {
    return {Drawing::Shape::Note, over, {}};
}

// clang-format off
std::vector<CommandRow> makeTable() {
    using T = const CommandTarget&;
    using C = const Command&;
    using In = calls::Inbound::Kind;
    using Fails = calls::Service;
    // Values follow the order of CommandRow's members, and those left out at the end keep their
    // defaults: inbound is Other, and fails is Welt, which means something only beside
    // PlatformFault. The functions capture nothing, as a plain function pointer requires, so what
    // they work on comes in as target and command. Those that use heldErrorHandler() or
    // heldControllerStateClient() do not test the result; the row's Need must name that object so
    // that it can be checked first. "unload" and "help" have no function, and their Run value
    // tells the caller to handle them itself. The order of the rows is the order of the help.
    return {
        {"init", "the host's initModule", Need::Module, Run::InModule,
            [](T t, C) { t.module->initModule(); }, fromHost("initModule"), In::Init},
        {"register", "the host's registerModule", Need::Module, Run::InModule,
            [](T t, C) { t.module->registerModule(); }, fromHost("registerModule"), In::Register},
        {"connect", "the host's connectModule", Need::Module, Run::InModule,
            [](T t, C) { t.module->connectModule(); }, fromHost("connectModule"), In::Connect},
        {"stop", "the host's stopModule", Need::Module, Run::InModule,
            [](T t, C) { t.module->stopModule(); }, fromHost("stopModule"), In::Stop},
        {"disconnect", "the host's disconnectModule", Need::Module, Run::InModule,
            [](T t, C) { t.module->disconnectModule(); }, fromHost("disconnectModule"), In::Disconnect},
        {"client", "the simulated client registers itself (setClient)", Need::ErrorHandler, Run::InModule,
            [](T t, C) { connector::heldErrorHandler()->setClient(t.client); }, fromClient("setClient"), In::Client},
        {"client none", "setClient with an empty reference", Need::ErrorHandler, Run::InModule,
            [](T, C) { connector::heldErrorHandler()->setClient(nullptr); }, fromClient("setClient(none)"), In::ClientNone},
        {"softswitch", "the client's softswitchPressed", Need::ErrorHandler, Run::InModule,
            [](T, C) { connector::heldErrorHandler()->softswitchPressed(); }, fromClient("softswitchPressed"), In::Softswitch},
        {"prepared", "the client's preparedForOff", Need::ErrorHandler, Run::InModule,
            [](T, C) { connector::heldErrorHandler()->preparedForOff(); }, fromClient("preparedForOff"), In::Prepared},
        {"request STATE", "the client's requestSystemState", Need::ErrorHandler, Run::InModule,
            [](T, C c) { connector::heldErrorHandler()->requestSystemState(stateOf(c)); },
            fromClient("requestSystemState"), In::Request},
        {"raise CODE", "the client's raiseControllerError", Need::ErrorHandler, Run::InModule,
            [](T, C c) { connector::heldErrorHandler()->raiseControllerError(c.first); },
            fromClient("raiseControllerError"), In::Raise},
        {"clear CODE", "the client's clearControllerError", Need::ErrorHandler, Run::InModule,
            [](T, C c) { connector::heldErrorHandler()->clearControllerError(c.first); },
            fromClient("clearControllerError"), In::Clear},
        {"controller raise CODE", "raiseControllerError on IControllerStateClient", Need::ControllerClient,
            Run::InModule, [](T, C c) { connector::heldControllerStateClient()->raiseControllerError(c.first); },
            fromController("raiseControllerError"), In::ControllerRaise},
        {"controller device A B", "notifyDeviceState(A, B) on IControllerStateClient", Need::ControllerClient,
            Run::InModule,
            [](T, C c) { connector::heldControllerStateClient()->notifyDeviceState(c.first, c.second); },
            fromController("notifyDeviceState"), In::ControllerDevice},
        {"controller state STATE", "notifySystemState on IControllerStateClient", Need::ControllerClient,
            Run::InModule, [](T, C c) { connector::heldControllerStateClient()->notifySystemState(stateOf(c)); },
            fromController("notifySystemState"), In::ControllerState},
        {"errors SET [ERROR ...]", "the set now holds exactly these errors and reports them", Need::Module,
            Run::InModule, [](T, C c) { welt::setErrors(c.set, c.errors); }, note(Participant::ErrorService)},
        {"report SET", "the set reports its list again", Need::Module, Run::InModule,
            [](T, C c) { welt::report(c.set); }, note(Participant::ErrorService)},
        {"service SET VALUE", "serviceNotification(VALUE) to the set's subscribers", Need::Module, Run::InModule,
            [](T, C c) { welt::serviceNotification(c.set, c.first); },
            {Drawing::Shape::Message, Participant::ErrorService, "serviceNotification"}},
        {"fail welt", "the next IWelt::Connect answers with nothing", Need::Nothing, Run::AtOnce,
            [](T, C) { welt::failNext(welt::Opening::Connect); }, note(Participant::ErrorService), In::PlatformFault,
            Fails::Welt},
        {"fail primary", "the next openErrorSet answers with nothing", Need::Nothing, Run::AtOnce,
            [](T, C) { welt::failNext(welt::Opening::OpenErrorSet); }, note(Participant::ErrorService),
            In::PlatformFault, Fails::PrimarySet},
        {"fail secondary", "the next openSecondaryErrorSet answers with nothing", Need::Nothing,
            Run::AtOnce, [](T, C) { welt::failNext(welt::Opening::OpenSecondaryErrorSet); },
            note(Participant::ErrorService), In::PlatformFault, Fails::SecondarySet},
        {"fail connector", "the next IConnector::getConnector answers with nothing", Need::Nothing,
            Run::AtOnce, [](T, C) { connector::failNext(connector::Lookup::GetConnector); },
            note(Participant::Controller), In::PlatformFault, Fails::Connector},
        {"fail controller", "the next getControllerState answers with nothing", Need::Nothing,
            Run::AtOnce, [](T, C) { connector::failNext(connector::Lookup::GetControllerState); },
            note(Participant::Controller), In::PlatformFault, Fails::ControllerState},
        {"client answers at once", "the client's next prepareForOff calls preparedForOff before it returns",
            Need::Nothing, Run::AtOnce, [](T t, C) { t.client->answerNextPrepareForOff(); }, note(Participant::Client)},
        {"controller echoes state", "the next requestSystemState notifies its state from inside the call",
            Need::Nothing, Run::AtOnce,
            [](T, C) { connector::answerNextRequest({connector::RequestAnswer::Kind::Echo}); },
            note(Participant::Controller)},
        {"controller answers STATE", "the next requestSystemState notifies STATE from inside the call",
            Need::Nothing, Run::AtOnce,
            [](T, C c) { connector::answerNextRequest({connector::RequestAnswer::Kind::Given, stateOf(c)}); },
            note(Participant::Controller)},
        {"trace LEVELS", "enable exactly these trace levels (1,2,3 in any selection, or none)", Need::Nothing,
            Run::AtOnce, [](T, C c) { showTraceLevels(c.levels); }, note(Participant::Host)},
        {"unload", "release the module and unload its library (the last command)", Need::Module, Run::Unload,
            nullptr, fromHost("unload")},
        {"help", "this list", Need::Nothing, Run::ByInterpreter, nullptr, kHidden},
    };
}
// clang-format on

} // namespace

const std::vector<CommandRow>& commandTable() {
    // Built at the first call and kept until the program ends. The vector is const and does not
    // reallocate, so the row pointers that parsed commands carry stay valid.
    static const std::vector<CommandRow> table = makeTable();
    return table;
}

// Looks at what is held at the moment of the call, so the answer can change from one command to
// the next; ask right before carrying the command out. Need::Module gets an empty answer here
// whether or not a module is loaded, so the caller has to check that itself.
std::string missingFor(Need need) {
    if (need == Need::ErrorHandler && !connector::heldErrorHandler()) {
        return "the connector holds no error handler yet";
    }
    if (need == Need::ControllerClient && !connector::heldControllerStateClient()) {
        return "the controller-state service holds no client yet";
    }
    return {};
}

std::string commandSummary() {
    // The width of the syntax column, its indent of two included.
    constexpr std::size_t kColumn = 26;
    // Limits the lines of state names below; the command rows are not wrapped.
    constexpr std::size_t kWidth = 100;
    std::string text = "Commands, one a line ('#' starts a comment):\n";
    for (const CommandRow& row : commandTable()) {
        std::string line = "  " + std::string(row.syntax);
        // Pads to the column but leaves at least one blank. "  init" grows from 6 to 26
        // characters; "  controller answers STATE" already has 26, so it becomes 27 and its help
        // starts one place further right.
        line.resize(std::max(line.size() + 1, kColumn), ' ');
        text += line + std::string(row.help) + '\n';
    }
    text += "ERROR is TYPE, TYPE:CODE or TYPE:CODE:MRI. TYPE, CODE, A, B and VALUE are decimal numbers from\n"
            "-2147483648 to 2147483647; a STATE is such a number or one of the names\n";
    // One blank here and one before each name make the same indent of two as the command rows
    // have.
    std::string line = " ";
    // The full stop is added before wrapping, so it counts in the width of the last name and
    // cannot end up on a line of its own.
    const std::string names = calls::systemStateNameList() + '.';
    for (std::size_t start = 0; start < names.size();) {
        // After the last name find returns npos, which min turns into the end of the text; start
        // then moves past the end and the loop stops.
        const std::size_t end = std::min(names.find(' ', start), names.size());
        const std::string name = names.substr(start, end - start);
        // The 1 is the blank before the name. With 90 characters in the line, a name of 9 makes
        // exactly 100 and still fits, while one of 10 starts a new line.
        if (line.size() + 1 + name.size() > kWidth) {
            text += line + '\n';
            line = " ";
        }
        line += ' ' + name;
        start = end + 1;
    }
    // The loop writes a line out when the next name does not fit, so the last one is still waiting
    // in line and is added here.
    return text + line + "\nEnd the input (Ctrl-D) to stop.\n";
}

} // namespace tarn::sim
