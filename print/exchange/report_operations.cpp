/*
 * Binds every report operation of this build to a message. Each Show call builds a bilingual text
 * naming its report kind and shows it in an error box in the current language. It then returns
 * normally, so the driver goes on as it would after a printed report. Template loading returns at
 * once without touching the job or any module.
 */
#include "exchange/report_operations.h"

#include "lang/lang_text.h"

namespace tiberlan::exchange {

// Both kind names go into one arg call, so %1 takes the Russian name and %2 the English one;
// LangText splits the two lines at the CR LF between them.
QString UnavailableReportOperations::unavailableText(const char* kindRu, const char* kindEn) {
    return QString::fromUtf8(
               "Отчёт «%1» в этой версии программы печати недоступен\r\n"
               "The %2 report is not available in this build of the print program")
        .arg(QString::fromUtf8(kindRu), QString::fromUtf8(kindEn));
}

static void unavailable(const char* ru, const char* en) {
    lang::showError(UnavailableReportOperations::unavailableText(ru, en));
}

void UnavailableReportOperations::LoadCustomReportTemplate(const TComStrEncode&) {}

void UnavailableReportOperations::ShowChromReport(const TComStrEncode&) {
    unavailable("хроматограмма", "chromatogram");
}
void UnavailableReportOperations::ShowMethodReport(const TComStrEncode&) {
    unavailable("метод", "method");
}
void UnavailableReportOperations::ShowNoiseReport(const TComStrEncode&) {
    unavailable("шум и дрейф", "noise and metrology");
}
void UnavailableReportOperations::ShowStatistReport(const TComStrEncode&) {
    unavailable("статистика", "statistics");
}
void UnavailableReportOperations::ShowRTLReport(const TComStrEncode&) {
    unavailable("калибровка времён удерживания", "retention time lock");
}
void UnavailableReportOperations::ShowGradReport(const TComStrEncode&) {
    unavailable("градуировка", "calibration");
}
void UnavailableReportOperations::ShowPacketReport(const TComStrEncode&) {
    unavailable("пакет", "packet");
}
void UnavailableReportOperations::ShowShodReport(const TComStrEncode&) {
    unavailable("сходимость", "convergence");
}
void UnavailableReportOperations::ShowPeakReport(const TComStrEncode&) {
    unavailable("свойства пика", "peak property");
}
void UnavailableReportOperations::ShowPasportProbeReport(const TComStrEncode&) {
    unavailable("паспорт пробы", "sample passport");
}
void UnavailableReportOperations::ShowBenzinProtolReport(const TComStrEncode&) {
    unavailable("протокол анализа бензина", "gasoline analysis protocol");
}

}  // namespace tiberlan::exchange
