// The simulator's commands, one row each: how a command is written, its help, what must exist
// before it can run, how it is carried out, how the sequence diagram draws it and which inbound
// call it is to the promise checker. The parser, help, the dispatcher, the Mermaid writer, the
// checker's reading of a run and the explorer's letters all read this table; a new command is a
// new row (the simulator manual's list of commands is help's, written by ./dev goldens; the
// explorer tries a command only once it is one of its letters).
#pragma once

#include "Command.h"

#include <Inbound.h>

#include <AnsweringClient.h>
#include <tarn/iface/vusk/IModule.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::sim {

// What must exist before the command can be carried out.
enum class Need {
    Nothing,
    Module,           // the module library is loaded
    ErrorHandler,     // and the connector holds the module's IErrorHandler
    ControllerClient, // and the controller-state service holds the module's client
};

// How the command is carried out.
enum class Run {
    ByInterpreter, // the interpreter answers it itself (help); it is not echoed
    AtOnce,        // perform changes the simulator only
    InModule,      // perform calls into the module; then the simulator waits until it is idle
    Unload,        // the module is let go of and its library unloaded; nothing may follow
};

enum class Participant { Host, Client, Controller, ErrorService };

struct Drawing {
    enum class Shape {
        None,    // not drawn
        Message, // "FROM->>Module: CALL ARGUMENTS"
        Note,    // "Note over FROM: COMMAND": the change reaches the module as other lines
    };
    Shape shape = Shape::None;
    Participant from = Participant::Host;
    std::string_view call;
};

// What perform works on: the module (null once unloaded) and the simulated client.
struct CommandTarget {
    iface::vusk::IModule* module = nullptr;
    std::shared_ptr<calls::AnsweringClient> client;
};

struct CommandRow {
    // The command's words, then its arguments in capitals: STATE (a system state's name or
    // number), CODE, A, B and VALUE (32-bit numbers), SET (primary or secondary), LEVELS (trace
    // levels) and, last only, [ERROR ...] (any number of errors).
    std::string_view syntax;
    std::string_view help;
    Need need = Need::Nothing;
    Run run = Run::AtOnce;
    void (*perform)(const CommandTarget& target, const Command& command) = nullptr;
    Drawing drawing;
    // The call into the module as the checker names it; Other for what changes the error sets
    // or the simulator only.
    calls::Inbound::Kind inbound = calls::Inbound::Kind::Other;
    // For a platform fault: the service whose next call answers with nothing.
    calls::Service fails = calls::Service::Welt;
};

const std::vector<CommandRow>& commandTable();

// Why the stand-ins do not hold yet what a command of this need calls (the connector's error
// handler, the controller-state service's client); empty when they do and for the other needs.
std::string missingFor(Need need);

// The commands and their arguments, for 'help'.
std::string commandSummary();

} // namespace tarn::sim
