#pragma once
// The method packet report (PacketReport): the methods of a packet, run one after another, with
// their repetitions and start times.
#include <QString>

#include "records/print.h"

struct TComStrEncode;
class TDataModule1;
class TChromModule;

namespace tiberlan::reports {

// The texts of one packet entry, in the current report language.
struct PacketEntryTexts {
    QString iMet_Repeat;
    QString szMet_Name;  // the method's file name, without its folder
    QString bMet_TimeOn;  // "x" when the entry starts at a set time
    QString dtMet_Time;
    QString bMet_TimeWeek;
    QString bMet_TimeMonth;
    QString bMet_TimeDay;
};
PacketEntryTexts PacketEntryTextsOf(const PACKET_ENTRY& e, int lang);

// Weekday 1 (Monday) .. 7 and month 1 .. 12 by name; any other value is "none".
QString PacketWeekdayText(int day, int lang);
QString PacketMonthText(int month, int lang);

// Sets the packet's switches, variables and rows on PacketReport; the report is then ready to
// be prepared. The packet's device and detector set replace those of the loaded method, so the
// names printed are the packet's.
void SetupPacketReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job);

// ShowPacketReport: page setup, the report set up as above, then printed or previewed. Any
// failure goes to the print-error box.
void ShowPacketReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job);

}  // namespace tiberlan::reports
