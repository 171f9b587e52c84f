// TiberlanPrint: started by the workstation once per print job with the job's flag word and the
// workstation's window handle.
#include "exchange/program.h"

int main(int argc, char** argv) {
    return tiberlan::exchange::runPrintProgram(argc, argv);
}
