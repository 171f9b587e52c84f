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
    std::string usage;                // the synopsis, shown by `tiberlan-host --help`
    std::string summary;              // one line of what it does
    std::function<std::string()> help;  // every option in a line or two (`COMMAND --help`)
    CommandFn run;
};

std::map<std::string, Command>& commands();

struct RegisterCommand {
    RegisterCommand(const std::string& name, std::string usage, std::string summary,
                    std::function<std::string()> help, CommandFn run) {
        commands()[name] =
            Command{std::move(usage), std::move(summary), std::move(help), std::move(run)};
    }
};

}  // namespace host
