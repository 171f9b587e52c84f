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
    std::fprintf(out, "usage: tiberlan-host COMMAND [ARGS]\ncommands:\n");
    for (const auto& [name, cmd] : host::commands()) std::fprintf(out, "  %s\n", cmd.usage.c_str());
}

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h") {
        printUsage(stdout);
        return 0;
    }
    auto it = host::commands().find(name);
    if (it == host::commands().end()) {
        std::fprintf(stderr, "tiberlan-host: unknown command '%s'\n", name.c_str());
        printUsage(stderr);
        return 2;
    }
    return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
}
