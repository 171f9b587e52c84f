#pragma once
// Commands of tiberlan-host register themselves here, one per source file.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host {

// Exit status conventions: 0 success, 1 failure of the work, 2 bad arguments.
using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    std::string usage;  // one line, shown by `tiberlan-host --help`
    CommandFn run;
};

std::map<std::string, Command>& commands();

struct RegisterCommand {
    RegisterCommand(const std::string& name, std::string usage, CommandFn run) {
        commands()[name] = Command{std::move(usage), std::move(run)};
    }
};

}  // namespace host
