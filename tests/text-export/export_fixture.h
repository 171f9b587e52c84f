// The fixture chromatogram prepared for the data exports: report content over a scratch report,
// and the settings the expected files of the tests were worked out for.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

#include "engine/Report.h"
#include "fixture.h"
#include "records/text.h"
#include "reports/content/data_export.h"

namespace exportfixture {

using namespace tiberlan::reports;

struct Export {
    std::unique_ptr<TChromModule> ch = fixture::chromatogram();
    INFORM_PRINT pi = fixture::printInfo();
    tiberlan::engine::Report report;
    std::unique_ptr<ChromReportContent> content;
    std::unique_ptr<DataExportInput> in;
    int lang = 1;
    FormatSettings fmt;

    Export() {
        TChromModule& c = *ch;
        INFORM_CHROM& h = c.Chrom;
        TYPE_METHOD& m = c.method;
        c.LangIndex = 0;  // Russian names from the module
        h.bChrom_Num = 3;
        h.bType_Device = 2;
        fixture::setName(h.szFileMethod, "C:\\Methods\\gasmethod1.met");
        h.iNumProba = 17;
        h.iNumAnalysis = 42;
        fixture::setName(h.szProba, "Sample; \"X\"\nline 2");
        h.bProc_AddProc = 1;
        fixture::setName(h.szStart_AddProc, "gas.add");
        for (int i = 2; i < 10; ++i) h.iChrom_NP[i] = -1;  // channels without peaks
        h.dIdent_SumPar[0] = 100;
        h.dIdent_SumPar[3] = 123466.7;
        h.dIdent_SumPar[4] = 300;
        m.bType_Calcul = 3;
        m.bPrint_Peak = m.bPrint_Ident = m.bPrint_Group = 1;
        m.dContr_Times = 20;
        fixture::setName(m.szCode, "ABCDEFG");
        m.bWork_Dets[1] = 1;
        c.methCOMPS[0].GradInfo.dComp_CoefRelInt = 1234.56;
        c.methCOMPS[1].GradInfo.dComp_CoefRelInt = 0.000123456;
        c.ChromPeak[1].dHeight = 123456.7;
        c.Detectors[1].Visible = false;

        const std::uint8_t peakOn[12] = {1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1};
        for (int i = 0; i < 12; ++i) pi.bOut_TabPeak[i] = peakOn[i];
        pi.fWidth_TabPeak[1] = 10;
        pi.fWidth_TabPeak[4] = 6.5f;
        pi.fWidth_TabPeak[5] = 9.4f;
        pi.fWidth_TabPeak[10] = 3;
        pi.fWidth_TabPeak[11] = 2.5f;
        const std::uint8_t identOn[11] = {1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0};
        for (int i = 0; i < 11; ++i) pi.bOut_TabComp[i] = identOn[i];
        pi.fWidth_TabComp[1] = 10;
        pi.fWidth_TabComp[2] = 8;
        pi.fWidth_TabComp[5] = 7;
        pi.fWidth_TabComp[9] = 9;
        pi.bNum_TabComp[5] = 2;
        const std::uint8_t groupOn[11] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
        for (int i = 0; i < 11; ++i) pi.bOut_TabGroup[i] = groupOn[i];
    }

    // Builds the content as the export dispatcher does and returns the input of the exports.
    const DataExportInput& input() {
        ChromJob job;
        job.lang = lang;
        job.fmt = fmt;
        job.exportMode = true;
        job.exportType = 13;  // a data export: the text files read their cells alike
        content = std::make_unique<ChromReportContent>(*ch, pi, report, job);
        content->ComputeTableWidths();
        content->CollectLists();
        content->RegisterDatasets();
        in = std::make_unique<DataExportInput>(DataExportInput{*ch, pi, *content, lang, fmt});
        return *in;
    }
};

// Expected file text (UTF-8) in a code page.
inline QByteArray encoded(const std::string& utf8, tiberlan::records::CodePage cp) {
    const std::string s = tiberlan::records::encode(utf8, cp);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The lines of an exported file, decoded, without their CR LF.
inline QStringList fileLines(const QByteArray& bytes, tiberlan::records::CodePage cp) {
    const QString text = QString::fromStdString(tiberlan::records::decode(
        std::string_view(bytes.constData(), std::size_t(bytes.size())), cp));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace exportfixture
