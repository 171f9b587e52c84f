#include "reports/packet/packet_report.h"

#include <exception>

#include "engine/Model.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "reports/data_module1.h"
#include "reports/export.h"
#include "reports/packet/aux_report.h"

namespace tiberlan::reports {

namespace {

constexpr const char* kPacketDataSet = "Пакет методик_PacketDataSet";
constexpr const char* kNone = "Нет\r\nNo";

// "Cреда" begins with a Latin C, as the workstation writes it.
constexpr const char* kWeekdays[7] = {
    "Понедельник\r\nMonday", "Вторник\r\nTuesday", "Cреда\r\nWednesday", "Четверг\r\nThursday",
    "Пятница\r\nFriday",     "Суббота\r\nSaturday", "Воскресенье\r\nSunday"};
constexpr const char* kMonths[12] = {
    "Январь\r\nJanuary", "Февраль\r\nFebruary", "Март\r\nMarch",         "Апрель\r\nApril",
    "Май\r\nMay",        "Июнь\r\nJune",        "Июль\r\nJuly",          "Август\r\nAugust",
    "Сентябрь\r\nSeptember", "Октябрь\r\nOctober", "Ноябрь\r\nNovember", "Декабрь\r\nDecember"};

}  // namespace

QString PacketWeekdayText(int day, int lang) {
    return LangLine(day >= 1 && day <= 7 ? kWeekdays[day - 1] : kNone, lang);
}

QString PacketMonthText(int month, int lang) {
    return LangLine(month >= 1 && month <= 12 ? kMonths[month - 1] : kNone, lang);
}

PacketEntryTexts PacketEntryTextsOf(const PACKET_ENTRY& e, int lang) {
    const FormatSettings fmt = AuxReportFormat();
    PacketEntryTexts t;
    t.iMet_Repeat = QString::number(e.iMet_Repeat);
    t.szMet_Name = FileNamePart(FieldText(e.szMet_Name));
    t.bMet_TimeOn = e.bMet_TimeOn ? QStringLiteral("x") : QString();
    // Only the time of day counts; a value without a usable time prints nothing.
    const double when = e.dtMet_Time;
    t.dtMet_Time = TimeText(when, fmt);
    t.bMet_TimeWeek = PacketWeekdayText(e.bMet_TimeWeek, lang);
    t.bMet_TimeMonth = PacketMonthText(e.bMet_TimeMonth, lang);
    t.bMet_TimeDay = e.bMet_TimeDay ? QString::number(e.bMet_TimeDay) : LangLine(kNone, lang);
    return t;
}

void SetupPacketReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job) {
    engine::Report& report = *dm.PacketReport;
    const TYPE_PACKET& p = dm.Packet;
    const int lang = LangIndex;
    dm.SetAlbumOrientation(job);
    dm.MatrixMode = !dm.DesignMode && dm.PrintInfo.bPrintSimple != 0;
    // 1. The packet's device and detector set are the ones named below.
    chrom.method.bType_Device = p.bType_Device;
    chrom.method.bType_MultiDet = p.bType_MultiDet;
    // 2. Rows: never more than the entries actually read.
    const int announced = p.iMax_Method;  // a copy: the record is packed
    const int rows = std::clamp(announced, 0, std::min(dm.PacketCount, TDataModule1::kMaxPackets));
    BindRows(report, kPacketDataSet, rows, &dm.Counter.Packet, [&dm, &report, lang](int r) {
        if (r < 0 || r >= dm.PacketCount) return;
        const PacketEntryTexts t = PacketEntryTextsOf((*dm.PACKETS)[static_cast<std::size_t>(r)], lang);
        report.setText(QStringLiteral("iMet_Repeat"), t.iMet_Repeat);
        report.setText(QStringLiteral("szMet_Name"), t.szMet_Name);
        report.setText(QStringLiteral("bMet_TimeOn"), t.bMet_TimeOn);
        report.setText(QStringLiteral("dtMet_Time"), t.dtMet_Time);
        report.setText(QStringLiteral("bMet_TimeWeek"), t.bMet_TimeWeek);
        report.setText(QStringLiteral("bMet_TimeMonth"), t.bMet_TimeMonth);
        report.setText(QStringLiteral("bMet_TimeDay"), t.bMet_TimeDay);
    });
    // 3. Switches.
    const QString comment = FieldText(p.szComment);
    ReportSwitches sw = dm.Switches();
    sw.set("PacketUnlimRepeat", false);
    sw.set("PacketDetector", p.bChrom_Know != 0);
    sw.set("PacketComment", !comment.trimmed().isEmpty());
    sw.apply(report);
    if (engine::Object* o = report.findObject(QStringLiteral("PacketCommentMemo"))) {
        if (engine::Memo* m = o->asMemo()) {
            m->text = comment;
            m->expressionsEnabled = false;  // the user's text, "[" and all
        }
    }
    // 4. Variables; the device name is the method's, which now is the packet's.
    report.setText(QStringLiteral("szName"), FieldText(p.szName));
    report.setText(QStringLiteral("bType_Device"), QString::fromStdString(chrom.GetDeviceType(true)));
    report.setText(QStringLiteral("bType_MultiDet"), QString::fromStdString(chrom.GetMyltiDetType()));
    report.setText(QStringLiteral("szNameFile"), FileNamePart(FieldText(dm.PrintInfo.szNameFile)));
    const bool matrix = dm.MatrixMode;
    // Simple (dot-matrix) printing: every memo black on white with a full frame.
    report.onBeforePrint = [matrix](engine::Object& o) {
        if (matrix) SimplePrintObject(o);
    };
    report.onAfterPrint = nullptr;
}

void ShowPacketReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job) {
    try {
        if (dm.ExportMode) {
            // To the export file of the print settings; an export request never ends on paper.
            ExportAuxReport(dm, *dm.PacketReport, "PacketReport", "отчета пакета\r\na packet report",
                            [&] { SetupPacketReport(dm, chrom, job); });
        } else {
            SetupPacketReport(dm, chrom, job);
            PrintOrPreview(dm, *dm.PacketReport, job, "PacketReport");
        }
    } catch (const std::exception&) {
        HandlePrintException();
    }
    dm.PacketReport->onBeforePrint = nullptr;
}

}  // namespace tiberlan::reports
