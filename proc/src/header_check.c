/* Compiled as C so that the public header stays usable by C hosts. */
#include "TiberlanProc.h"

int tiberlan_proc_header_is_c(void) {
    return (int)sizeof(PROC_PARAMS);
}
