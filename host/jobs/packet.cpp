// Packet job: a night's packet of methods run one after another (calibration, samples, a blank),
// some at set times, with the print settings that name the packet file.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

// One row of the packet as written here. It is copied field by field into a PACKET_ENTRY, and hour
// and minute count only when timed is set.
struct Entry {
    const char* method;
    int repeat;
    bool timed;
    int hour, minute;
    int week, month, day;  // 0: none
};

// The packet header comes first, then one PACKET_ENTRY per row, back to back. The seed changes
// only the repeat count of the second method, which is 2 to 4 because integer includes both
// bounds.
Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    TYPE_PACKET p{};
    tiberlan::records::setAnsiText(p.szKey_Packet, "Tiberlan v2.1");
    p.iLong_Packet = sizeof(TYPE_PACKET);
    p.iLong_Packet_One = sizeof(PACKET_ENTRY);
    p.bChrom_Know = 1;
    p.bType_Device = 1;
    p.bType_MultiDet = 0;
    tiberlan::records::setAnsiText(p.szName, "Ночная серия: природный газ");
    tiberlan::records::setAnsiText(
        p.szComment, "Калибровка по ГСО, три пробы с узлов учёта и холостой опыт в конце серии");
    const Entry entries[] = {
        {"C:\\Tiberlan\\Methods\\calibration-gso.met", 3, true, 20, 0, 1, 0, 0},
        {"C:\\Tiberlan\\Methods\\natural-gas.met", 2 + rnd.integer(0, 2), false, 0, 0, 0, 0, 0},
        {"C:\\Tiberlan\\Methods\\natural-gas-c6plus.met", 2, true, 23, 30, 0, 3, 0},
        {"C:\\Tiberlan\\Methods\\sulphur.met", 1, true, 2, 15, 5, 0, 14},
        {"C:\\Tiberlan\\Methods\\blank.met", 1, false, 0, 0, 0, 0, 0},
    };
    // This count must match the rows appended below, since nothing else marks where the rows end.
    p.iMax_Method = static_cast<std::int32_t>(std::size(entries));
    Bytes out = bytesOf(p);
    for (const Entry& en : entries) {
        PACKET_ENTRY e{};
        e.iMet_Repeat = en.repeat;
        tiberlan::records::setAnsiText(e.szMet_Name, en.method);
        e.bMet_TimeOn = en.timed;
        // Rows that are not timed keep a zero date-time; timed rows take their hour and minute on
        // one fixed date.
        e.dtMet_Time = en.timed ? dateTime(2026, 3, 12, en.hour, en.minute) : 0;
        e.bMet_TimeWeek = static_cast<std::uint8_t>(en.week);
        e.bMet_TimeMonth = static_cast<std::uint8_t>(en.month);
        e.bMet_TimeDay = static_cast<std::uint8_t>(en.day);
        append(out, bytesOf(e));
    }
    return out;
}

// The main data is staged as it is, without any check that it holds a packet.
bool stage(const Bytes& main, Job& job, std::string&) {
    job.blocks[mmf_PACKET] = main;
    Bytes settings = defaultPrintSettings();
    INFORM_PRINT pi = recordOf<INFORM_PRINT>(settings);
    tiberlan::records::setAnsiText(pi.szNameFile, "C:\\Tiberlan\\Packets\\night-gas.pkt");
    const Bytes named = bytesOf(pi);
    // defaultPrintSettings returns exactly one INFORM_PRINT, so this copy replaces the whole block
    // with the named record.
    std::copy(named.begin(), named.end(), settings.begin());
    job.blocks[mmf_PRINTINFO] = settings;
    return true;
}

// Bit 7 places this kind after the kinds with lower bits in jobKinds.
const JobKind kind{"packet",       1u << 7, mmf_PACKET, "packet report: the methods of a packet and their repetitions",
                   "the raw bytes of the packet block (header and entries)", synthesize, stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
