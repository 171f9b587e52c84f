// tiberlan-host: plays the workstation's part in a print job and in processing.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"

namespace host {
// The table is a function-local static, so commands that register themselves from static objects
// in other files can reach it before main runs.
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> table;
    return table;
}
}  // namespace host

static void printUsage(FILE* out) {
    std::fprintf(out,
                 "usage: tiberlan-host COMMAND [ARGS]\n"
                 "       tiberlan-host --help | --version\n"
                 "The workstation stand-in: stages print jobs for TiberlanPrint, makes and\n"
                 "processes chromatograms. `tiberlan-host COMMAND --help` (or `tiberlan-host help\n"
                 "COMMAND`) explains a command.\n\n"
                 "commands:\n");
    // Commands come out in the std::map's key order, which is alphabetical by name.
    for (const auto& [name, cmd] : host::commands())
        std::fprintf(out, "  %-10s %s\n", name.c_str(), cmd.summary.c_str());
}

static bool isHelp(const std::string& a) {
    return a == "--help" || a == "-h";
}

static int commandHelp(const host::Command& cmd) {
    std::printf("usage: tiberlan-host %s\n\n%s", cmd.usage.c_str(),
                cmd.help ? cmd.help().c_str() : "");
    return 0;
}

// Returns 0 for version and help, 2 for a missing or unknown command, and otherwise whatever the
// command's run returns.
int main(int argc, char** argv) {
    const std::vector<std::string> all(argv + 1, argv + argc);
    // --version anywhere answers alone; --help anywhere explains the command it follows.
    for (const std::string& a : all)
        if (a == "--version") {
            std::printf("tiberlan-host %s\n", TIBERLAN_VERSION);
            return 0;
        }
    if (all.empty()) {
        printUsage(stderr);
        return 2;
    }
    std::string name = all[0];
    std::vector<std::string> args(all.begin() + 1, all.end());
    const bool helpWord = name == "help";
    // "help" and "--help" as the first word both either explain the program or become a request
    // for the named command's help.
    if (helpWord || isHelp(name)) {
        // `help COMMAND` and `--help COMMAND` explain that command; alone, the program.
        if (args.empty() || isHelp(args[0])) {
            printUsage(stdout);
            return 0;
        }
        name = args[0];
        // The arguments are replaced by a lone "--help", which the scan below turns into that
        // command's help.
        args.assign({"--help"});
    }
    auto it = host::commands().find(name);
    if (it == host::commands().end()) {
        std::fprintf(stderr, "tiberlan-host: unknown command '%s'\n", name.c_str());
        printUsage(stderr);
        return 2;
    }
    // A help flag anywhere among the arguments shows the command's help instead of running it.
    for (const std::string& a : args)
        if (isHelp(a)) return commandHelp(it->second);
    return it->second.run(args);
}
