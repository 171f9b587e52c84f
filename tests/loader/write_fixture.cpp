// Writes the every-section test chromatogram to the file named by the argument.
#include <cstdio>

#include "fixture.h"
#include "stream.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: loader_write_fixture FILE\n");
        return 2;
    }
    const auto bytes = loadertest::fullStream();
    std::string error;
    if (bytes.empty() || tiberlan::loader::writeFileAtomic(argv[1], bytes, error) !=
                             tiberlan::loader::FileWriteStatus::Ok) {
        std::fprintf(stderr, "loader_write_fixture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
