// The C entry points. One static parameter block and one context; calls are serialised so that a
// host calling from two threads cannot mix their working variables.
#include <cstring>
#include <mutex>

#include "proc_internal.h"

namespace {
PROC_PARAMS g_params;
proc::Context g_ctx;
std::mutex g_lock;
unsigned g_moduleCalls[8];
}  // namespace

extern "C" {

PROC_PARAMS* LoadDataBeginDLL(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    std::memset(static_cast<void*>(&g_params), 0, sizeof g_params);
    return &g_params;
}

void Fproc_Real_Slope(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    proc::runSlope(g_ctx, g_params);
}

void Fproc_Real(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    proc::runDetect(g_ctx, g_params);
}

void Fproc_dll_Initialize(void) {
    ++g_moduleCalls[0];
}
void Fproc_dll_Finalize(void) {
    ++g_moduleCalls[1];
}
void Fprocr_dll_Initialize(void) {
    ++g_moduleCalls[2];
}
void Fprocr_dll_Finalize(void) {
    ++g_moduleCalls[3];
}
void Fprocs_dll_Initialize(void) {
    ++g_moduleCalls[4];
}
void Fprocs_dll_Finalize(void) {
    ++g_moduleCalls[5];
}
void Data_dll_Initialize(void) {
    ++g_moduleCalls[6];
}
void Data_dll_Finalize(void) {
    ++g_moduleCalls[7];
}

}  // extern "C"
