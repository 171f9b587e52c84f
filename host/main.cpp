// tiberlan-host: plays the workstation's part in a print job and in processing.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"

namespace host {
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> table;
    return table;
}
}  // namespace host

static void printUsage(FILE* out) {
    std::fprintf(out,
                 "usage: tiberlan-host COMMAND [ARGS]\n"
                 "The workstation stand-in: stages print jobs for TiberlanPrint, makes and\n"
                 "processes chromatograms. `tiberlan-host COMMAND --help` explains a command.\n\n"
                 "commands:\n");
    for (const auto& [name, cmd] : host::commands())
        std::fprintf(out, "  %-9s %s\n", name.c_str(), cmd.summary.c_str());
}

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    auto it = host::commands().find(name);
    if (it == host::commands().end()) {
        std::fprintf(stderr, "tiberlan-host: unknown command '%s'\n", name.c_str());
        printUsage(stderr);
        return 2;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("usage: tiberlan-host %s\n\n%s", it->second.usage.c_str(),
                    it->second.help ? it->second.help().c_str() : "");
        return 0;
    }
    return it->second.run(args);
}
