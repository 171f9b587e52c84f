// Packet job: the packet header with its method entries, and print settings.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t) {
    TYPE_PACKET p{};
    tiberlan::records::setAnsiText(p.szKey_Packet, "Tiberlan v2.1");
    p.iLong_Packet = sizeof(TYPE_PACKET);
    p.iLong_Packet_One = sizeof(PACKET_ENTRY);
    tiberlan::records::setAnsiText(p.szName, "Ночная серия");
    tiberlan::records::setAnsiText(p.szComment, "Контроль природного газа");
    p.iMax_Method = 2;
    Bytes out = bytesOf(p);
    const char* methods[] = {"C:\\Tiberlan\\Methods\\gas.met", "C:\\Tiberlan\\Methods\\blank.met"};
    for (int i = 0; i < 2; ++i) {
        PACKET_ENTRY e{};
        e.iMet_Repeat = 3 - i;
        tiberlan::records::setAnsiText(e.szMet_Name, methods[i]);
        append(out, bytesOf(e));
    }
    return out;
}

bool stage(const Bytes& main, Job& job, std::string&) {
    job.blocks[mmf_PACKET] = main;
    job.blocks[mmf_PRINTINFO] = defaultPrintSettings();
    return true;
}

const JobKind kind{"packet",       1u << 7, mmf_PACKET, "packet report: the methods of a packet and their repetitions",
                   "the raw bytes of the packet block (header and entries)", synthesize, stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
