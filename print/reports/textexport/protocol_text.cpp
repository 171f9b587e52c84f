// Export type 12: the analysis protocol as plain text in the OEM code page, the form the
// laboratory's protocol peers read (fixed "." decimals, "dd/mm/yyyy hh:nn:ss" dates).
#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>

#include "chrom_module.h"
#include "records/numfmt.h"
#include "reports/content/content_internal.h"
#include "text_common.h"
#include "text_exports.h"

namespace tiberlan::reports {

using namespace textexport;

namespace {

// The protocol's own separators; the program's settings stay as they are.
FormatSettings protocolFormat() {
    FormatSettings f;
    f.decimalSep = '.';
    f.shortDate = QStringLiteral("dd/MM/yyyy");
    f.longTime = QStringLiteral("HH:mm:ss");
    return f;
}

QString dateTimeText(double dayCount, const FormatSettings& fmt) {
    if (!DateTimeValue(dayCount).isValid()) return {};
    return DateText(dayCount, fmt) + u' ' + TimeText(dayCount, fmt);
}

QString fixed(double x, int decimals) {
    return QString::fromStdString(records::formatFixed(x, decimals, decimals, '.'));
}

// Heights: 3 decimals up to 99999.999, 2 up to 999999.99, 1 above.
QString heightText(double h) {
    return fixed(h, h <= 99999.999 ? 3 : h <= 999999.99 ? 2 : 1);
}

// Exponent form with 4 significant digits and at least 2 exponent digits, lower case.
QString coefText(double x) {
    if (std::isnan(x)) return QStringLiteral("nan");
    if (std::isinf(x)) return x > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 3);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

// An 8.3-style name: the file name without folder and extension, cut to 8 characters, the
// extension given, filled with blanks to 12.
QString shortFileName(const QString& path, const char* ext) {
    QString name = path;
    const qsizetype slash =
        std::max({name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'), name.lastIndexOf(u':')});
    if (slash >= 0) name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    return (name.left(8) + QLatin1String(ext)).leftJustified(12, u' ');
}

// The reference channel: the 1-based number of the first of detectors 1 to 9 that is present.
// The workstation reads it as entries 1 to 9 of an array starting at bNumDetModule, which are
// the presence flags that follow it.
static_assert(offsetof(TYPE_METHOD, bWork_Dets) == offsetof(TYPE_METHOD, bNumDetModule) + 1);
int referenceChannel(const TYPE_METHOD& m) {
    for (int i = 1; i <= 9; ++i)
        if (m.bWork_Dets[i - 1] != 0) return i;
    return 1;
}

// Decimals of the concentration column: those of the report's concentration column (format
// index below 6 means index + 1 decimals), else 2; at most 4.
int concentrationDecimals(const INFORM_PRINT& pi) {
    const int index = pi.bNum_TabComp[5];
    return std::min(index < 6 ? index + 1 : 2, 4);
}

std::optional<double> coefficient(const TChromModule& ch, std::int32_t comp) {
    if (!detail::validComp(ch, comp)) return std::nullopt;
    const TYPE_COMP_GRAD& g = ch.methCOMPS[std::size_t(comp)].GradInfo;
    switch (ch.method.bType_Calcul) {
        case 1:
            return double(g.dComp_CoefRelNor);
        case 2:
            return double(g.dComp_CoefAdd);
        case 3:
            return double(g.dComp_CoefRelInt);
        default:
            return std::nullopt;
    }
}

// The identification table: columns of entries (title, an empty entry, one entry per record,
// the totals), right-aligned to their widths and joined; the name column last, as it stands.
void identificationTable(const DataExportInput& in, QStringList& out) {
    const TChromModule& ch = in.chrom;
    const INFORM_CHROM& c = ch.Chrom;
    const TYPE_METHOD& m = ch.method;
    const bool withCoef = m.bType_Calcul != 0;
    const int concDecimals = concentrationDecimals(in.pi);
    const int peaks = LoadedPeaks(ch);
    const int records = detail::identRows(ch);

    struct Row {
        QString n, time, height, area, coef, conc, name;
    };
    std::vector<Row> rows;
    rows.push_back({QStringLiteral("N"), QStringLiteral("Время"), QStringLiteral("Высота"),
                    QStringLiteral("Площадь"), QStringLiteral("Коэф."), QStringLiteral("Конц.%"),
                    QStringLiteral("    Название")});
    rows.push_back({});
    for (int i = 0; i < records; ++i) {
        const INFORM_IDENT& id = ch.ChromIdent[std::size_t(i)];
        const std::int32_t mainPeak = id.iMainPeak, comp = id.iNumIdent;
        const double conc = id.dConcen;
        Row r;
        // The main peak counts among its detector's peaks: their offset in the whole list comes
        // first, as in the identification table. An index outside the list leaves the entries
        // empty.
        const long long peak = (long long)detail::detectorPeakOffset(ch, id.bCanMain) + mainPeak;
        if (mainPeak >= 0 && peak < peaks) {
            const INFORM_PEAK& p = ch.ChromPeak[std::size_t(peak)];
            r.n = QString::number(mainPeak + 1);
            r.time = fixed(p.dRetime, 2);
            r.height = heightText(p.dHeight);
            r.area = fixed(p.dArea, 3);
        }
        if (const auto k = coefficient(ch, comp)) r.coef = coefText(*k);
        r.conc = fixed(conc, concDecimals);
        r.name = QStringLiteral("    ");
        if (detail::validComp(ch, comp))
            r.name += FieldText(ch.methCOMPS[std::size_t(comp)].CompInfo.szComp_Name).left(15);
        rows.push_back(r);
    }
    const double times = m.dContr_Times;
    const double sumConc = c.dIdent_SumPar[0], sumHeight = c.dIdent_SumPar[3],
                 sumArea = c.dIdent_SumPar[4];
    const Row totals{QString(),         fixed(times, 2), heightText(sumHeight),
                     fixed(sumArea, 3), QString(),       u' ' + fixed(sumConc, concDecimals),
                     QString()};

    auto line = [&](const Row& r) {
        QString s = r.n.rightJustified(3, u' ') + r.time.rightJustified(9, u' ') +
                    r.height.rightJustified(10, u' ') + r.area.rightJustified(10, u' ');
        if (withCoef) s += r.coef.rightJustified(10, u' ');
        s += r.conc.rightJustified(10, u' ');
        s += r.name;
        return s;
    };
    for (const Row& r : rows) out << line(r);
    out << QString(63, u'_');
    out << line(totals);
}

QStringList protocolLines(const DataExportInput& in) {
    const TChromModule& ch = in.chrom;
    const INFORM_CHROM& c = ch.Chrom;
    const TYPE_METHOD& m = ch.method;
    const FormatSettings fmt = protocolFormat();
    const double recorded = c.dtDateTime;
    const QString when = dateTimeText(recorded, fmt);
    QStringList out;
    out << QString();
    const QString sample = FieldText(m.szCode).left(4) + u'-' + FieldText(c.szProba);
    out << ProtocolPadded(QStringLiteral("ПРОБА:   ") + TextLines(sample).join(u' '));
    out << ProtocolPadded(QStringLiteral("Дата/время отбора: ") + when);
    // "MЕТОД" begins with a Latin M, as the peers read it.
    out << ProtocolPadded(QStringLiteral("MЕТОД: ") +
                          shortFileName(FieldText(c.szFileMethod), ".MET") +
                          QStringLiteral(";  Оператор: ") + FieldText(c.szNameMan));
    out << ProtocolPadded(QStringLiteral("Файл ") +
                          shortFileName(FieldText(in.pi.szNameFile), ".CHR") +
                          QStringLiteral(" дата/время записи ") + when);
    out << QStringLiteral("Опорный канал: ") + QString::number(referenceChannel(m));
    const int intStandard = InternalStandardIndex(ch);
    const QString intStandardName =
        intStandard >= 0 ? FieldText(ch.methCOMPS[std::size_t(intStandard)].CompInfo.szComp_Name)
                         : QString();
    out << QStringLiteral(" ");
    out << QStringLiteral("Метод расчета: ") +
               QString::fromStdString(ch.GetMainCalcType(intStandardName.toStdString()));
    out << QStringLiteral(" ");
    const std::int32_t lastIdent = c.iChrom_Ident;
    if (lastIdent >= 0) identificationTable(in, out);
    out << QString();
    return out;
}

}  // namespace

QByteArray ProtocolText(const DataExportInput& in) {
    return OemFile(protocolLines(in));
}

}  // namespace tiberlan::reports
