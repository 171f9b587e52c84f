// Fields, lines, header lines and code pages shared by the text exports.
#include "text_common.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "chrom_module.h"
#include "records/numfmt.h"
#include "records/text.h"
#include "reports/content/content_internal.h"
#include "text_exports.h"

namespace tiberlan::reports {

namespace {

// Without blanks and control characters at either end, as the platform trims.
QString trimmedText(const QString& text) {
    // Any code unit up to U+0020 counts as blank, which covers space, tab, CR, LF and the other C0
    // controls. For example "\t ab \r" gives "ab".
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= u' ') ++b;
    while (e > b && text[e - 1].unicode() <= u' ') --e;
    return text.mid(b, e - b);
}

}  // namespace

QString TextField(const QString& text, int width) {
    // Clamping first keeps a negative width from reaching QString's fill count, and caps the field
    // at kMaxTextFieldWidth.
    width = std::clamp(width, 0, kMaxTextFieldWidth);
    const QString t = trimmedText(text);
    // A shorter text gets one blank more than it lacks. "ab" at width 5 becomes "ab" plus four
    // blanks, six characters, and eight with the separator. At width 0 every text becomes just the
    // separator.
    QString field = t.size() < width ? t + QString(width - t.size() + 1, u' ') : t.left(width);
    field += QStringLiteral("  ");
    return field;
}

int TextFieldWidth(double setting) {
    // NaN is tested separately because every comparison with it is false. Without this test it
    // would pass both bounds and reach the rounding.
    if (std::isnan(setting) || setting <= 0) return 0;
    if (setting >= kMaxTextFieldWidth) return kMaxTextFieldWidth;
    // Halves round to even: 2.5 gives 2 and 3.5 gives 4.
    return int(records::roundHalfEven(setting));
}

QString CsvField(const QString& text) {
    QString s;
    s.reserve(text.size() + 3);
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control) s += c;
    // Only a semicolon or a double quote forces quoting: a"b becomes "a""b"; while a text with
    // commas or blanks stays bare.
    if (s.contains(u';') || s.contains(u'"')) {
        s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        s = u'"' + s + u'"';
    }
    s += u';';
    return s;
}

QStringList ProtocolPadded(const QString& text) {
    constexpr int kWidth = 56;
    // Only one continuation line is made, and it is not padded. A text longer than 112 characters
    // therefore gives a continuation longer than 56.
    if (text.size() <= kWidth) return {text.leftJustified(kWidth, u' ')};
    return {text.left(kWidth), QString(8, u' ') + text.mid(kWidth)};
}

namespace textexport {

int LoadedPeaks(const TChromModule& chrom) {
    // The header's count can exceed the loaded list or be negative. The result stays between 0 and
    // the list size, so callers can use it as a bound on ChromPeak.
    return std::clamp(chrom.GetChromPeakCount(), 0, int(chrom.ChromPeak.size()));
}

int DetectorCount(const TChromModule& chrom) {
    return std::clamp(chrom.DetectorsCount, 0, int(chrom.Detectors.size()));
}

std::vector<TableColumn> TableColumns(const INFORM_PRINT& pi, Table table) {
    std::vector<TableColumn> cols;
    // The peak table has 12 switchable columns; identification and groups have 11 each.
    const int n = table == Table::Peaks ? 12 : 11;
    for (int i = 0; i < n; ++i) {
        bool on = false;
        double setting = 0;  // copied out of the packed record
        switch (table) {
            case Table::Peaks:
                on = pi.bOut_TabPeak[i] != 0;
                setting = pi.fWidth_TabPeak[i];
                break;
            case Table::Ident:
                on = pi.bOut_TabComp[i] != 0;
                setting = pi.fWidth_TabComp[i];
                break;
            case Table::Groups:
                on = pi.bOut_TabGroup[i] != 0;
                setting = pi.fWidth_TabGroup[i];
                break;
        }
        // Column numbers are i + 1. Column 1 always gets width 5, whatever its setting says.
        if (on) cols.push_back({i + 1, i == 0 ? 5 : TextFieldWidth(setting)});
    }
    return cols;
}

QString TableLine(const std::vector<TableColumn>& cols, FieldKind kind,
                  const std::function<QString(int)>& text) {
    QString line;
    for (const TableColumn& c : cols)
        line += kind == FieldKind::Text ? TextField(text(c.col), c.width) : CsvField(text(c.col));
    return line;
}

QString SystemDateTimeText(double dayCount, const FormatSettings& fmt) {
    const QDateTime dt = DateTimeValue(dayCount);
    // An invalid day count gives an empty text.
    if (!dt.isValid()) return {};
    QString s = dt.date().toString(fmt.shortDate);
    // A record stamped exactly at 00:00:00 shows only its date.
    if (dt.time() != QTime(0, 0)) s += u' ' + dt.time().toString(fmt.longTime);
    return s;
}

std::vector<HeaderLine> HeaderLines(const DataExportInput& in, bool values) {
    const TChromModule& ch = in.chrom;
    const INFORM_CHROM& c = ch.Chrom;
    const TYPE_METHOD& m = ch.method;
    std::vector<HeaderLine> h;
    auto add = [&](const char* label, const QString& value) {
        h.push_back({lang(in, label), value});
    };
    const int chromNum = c.bChrom_Num;
    const std::int32_t proba = c.iNumProba, analysis = c.iNumAnalysis;
    add("Номер хроматографа\r\nNumber of chromatograph", QString::number(chromNum));
    // The first letter of this label is a Latin T, as the peers read it.
    add("Tип хроматографа\r\nType of chromatograph",
        QString::fromStdString(ch.GetDeviceType(false)));
    add("Имя рабочего метода\r\nName of work method", FieldText(c.szFileMethod));
    add("Имя хроматографа\r\nName of chromatograph", FieldText(c.szNameChrom));
    add("Номер пробы\r\nNumber of sample", QString::number(proba));
    // Under LIMS control, the analysis line shows the sample-number text instead of the numeric
    // analysis number.
    add("Номер анализа\r\nNumber of analys",
        c.bControlLIMS ? FieldText(c.szNumProba) : QString::number(analysis));
    QString sample = FieldText(c.szProba);
    if (values) {
        // One line: every line of the name followed by a blank.
        QString joined;
        // Each line, the last included, is followed by a blank, so the joined name ends with one.
        for (const QString& line : TextLines(sample)) joined += line + u' ';
        sample = joined;
    }
    add("Наименование пробы\r\nName of sample", sample);
    add("Имя оператора\r\nName of operator", FieldText(c.szNameMan));
    // This line is present only with an additional calculation, so the number of header lines
    // varies.
    if (c.bProc_AddProc) add("Имя доп.расчета\r\nName of add.calc", FieldText(c.szStart_AddProc));
    add("Число пиков\r\nCount of peaks", QString::number(ch.GetChromPeakCount()));
    const std::int32_t idents = c.iChrom_Ident, groups = c.iChrom_Group;
    // These fields hold last indices, so the count is one more. Widening to long long keeps
    // INT32_MAX from overflowing.
    add("Число идентифицированных обьектов\r\nCount of identified objects",
        QString::number((long long)idents + 1));
    add("Число групп\r\nCount of groups", QString::number((long long)groups + 1));
    const double recorded = c.dtDateTime;
    // The values form gives one date-time field; the text form gives separate date and time lines.
    if (values) {
        add("Дата и время записи\r\nDate and time of record", SystemDateTimeText(recorded, in.fmt));
    } else {
        add("Дата записи\r\nDate of record", DateText(recorded, in.fmt));
        add("Время записи\r\nTime of record", TimeText(recorded, in.fmt));
    }
    add("Тип расчета\r\nCalculation type", CalculationTypeText(ch));
    add("Наименование метода\r\nName of method", FieldText(m.szName));
    return h;
}

namespace {

QString fileText(const QStringList& lines) {
    QString all;
    for (const QString& line : lines) {
        all += line;
        all += u'\n';
    }
    // Every break, also one inside a value, ends its line with CR LF.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(u'\r', u'\n');
    all.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return all;
}

QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

}  // namespace

QByteArray AnsiFile(const QStringList& lines) {
    // toStdString gives UTF-8, which records::toAnsi converts to the ANSI code page.
    return bytes(records::toAnsi(fileText(lines).toStdString()));
}

QByteArray OemFile(const QStringList& lines) {
    // The ANSI bytes are read back with fromAnsi before toOem, so the OEM conversion starts from
    // the ANSI result rather than from the full text.
    const std::string ansi = records::toAnsi(fileText(lines).toStdString());
    return bytes(records::toOem(records::fromAnsi(ansi)));
}

}  // namespace textexport

}  // namespace tiberlan::reports
