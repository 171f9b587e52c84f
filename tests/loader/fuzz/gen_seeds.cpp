// Writes the seed corpus of the fuzz target: streams produced by the writers.
#include <cstdio>
#include <string>

#include "fixture.h"
#include "stream.h"

namespace {
// Writes the bytes through writeFileAtomic and reports only whether the status was Ok; the error
// text is dropped, and main prints a single line for any failure.
bool save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    return tiberlan::loader::writeFileAtomic(path, bytes, error) ==
           tiberlan::loader::FileWriteStatus::Ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Every seed below comes from one writer over this same module, so the corpus starts from each
    // stream form the writers produce.
    auto m = loadertest::fullChrom();
    // The bitwise &= keeps going after a failure, so the other seeds are still written; the &&
    // skips saving a file whose writer failed.
    bool ok = true;
    tiberlan::loader::MemoryStream all, noGraphs, full, shortForm, method;
    ok &= m->SaveChromToStreamAll(all, true) && save(dir + "/all-graphs", all.bytes());
    ok &= m->SaveChromToStreamAll(noGraphs, false) && save(dir + "/all", noGraphs.bytes());
    ok &= m->SaveChromToStreamFull(full) && save(dir + "/full", full.bytes());
    ok &= m->SaveChromToStream(shortForm) && save(dir + "/short", shortForm.bytes());
    ok &= m->SaveMethodToStream(method) && save(dir + "/method", method.bytes());
    // A small one: no method components, one point, no results.
    m->method.iMax_Comp = 0;
    m->method.iMax_Group = 0;
    m->Chrom.lChrom_Long = 1;
    tiberlan::loader::MemoryStream small;
    ok &= m->SaveChromToStreamFull(small) && save(dir + "/small", small.bytes());
    if (!ok) std::fprintf(stderr, "gen_seeds: could not write the seeds\n");
    return ok ? 0 : 1;
}
