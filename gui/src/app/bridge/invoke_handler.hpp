#pragma once
// What the shell asks of the desktop command layer: the handler of the page's `core.invoke`.

#include <nlohmann/json.hpp>
#include <string>

#include "app/bridge/responder.hpp"

namespace zavlin::gui {

class InvokeHandler {
public:
    virtual ~InvokeHandler() = default;

    // Called on the main thread for every `core.invoke(name, args)` that carries the invoke key;
    // `args` is the page's argument object ({} when it passed none). Returns false when the name
    // is not a command (the shell then rejects with "Command {name} not found" and drops the
    // responder's later answers); otherwise answers through `responder` once, from any thread,
    // now or later.
    virtual bool dispatch(std::string name, nlohmann::json args, Responder responder) = 0;
};

// The handler of a shell without commands: it knows no name.
class NoCommands final : public InvokeHandler {
public:
    bool dispatch(std::string, nlohmann::json, Responder) override { return false; }
};

}  // namespace zavlin::gui
