// The calibration and noise jobs end to end: staged by tiberlan-host, printed by TiberlanPrint
// into a PDF file and read back with pdftotext, in Russian and English; and both printed once
// on the default CUPS queue, where the jobs must complete.
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

#include "staged_job.h"

namespace {

// Job ids of `lpstat -o` lines ("QUEUE-ID user size date").
QList<int> jobIds(const QString& lpstat) {
    static const QRegularExpression id(QStringLiteral("^\\S+-(\\d+)\\s"),
                                       QRegularExpression::MultilineOption);
    QList<int> ids;
    for (auto it = id.globalMatch(lpstat); it.hasNext();) ids << it.next().captured(1).toInt();
    return ids;
}

class GradNoiseJobs : public StagedJob {
  protected:
    // The job's PDF text with the blanks of the layout collapsed to one, so a caption and its
    // value read as one phrase.
    QString phrases(const char* kind, int lang, const QString& seed = "1") {
        language(lang);
        const QString pdf = path(QString("%1-%2-%3.pdf").arg(kind).arg(lang).arg(seed));
        return printedText(kind, pdf, {"--seed", seed}).simplified();
    }

    // The highest job id CUPS has seen; -1 without CUPS.
    int lastCupsJob() {
        const Ran r = run("lpstat", {"-W", "all", "-o"}, 20000);
        if (r.exitCode != 0) return -1;
        const QList<int> ids = jobIds(r.out);
        return ids.isEmpty() ? 0 : *std::max_element(ids.begin(), ids.end());
    }

    // Jobs with an id above `after` that CUPS lists as completed.
    int completedSince(int after) {
        const QList<int> ids = jobIds(run("lpstat", {"-W", "completed", "-o"}, 20000).out);
        return int(std::count_if(ids.begin(), ids.end(), [after](int id) { return id > after; }));
    }
};

void expectPhrases(const QString& text, std::initializer_list<const char*> phrases) {
    for (const char* s : phrases)
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

}  // namespace

TEST_F(GradNoiseJobs, CalibrationCertificateInBothLanguages) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString ru = phrases("grad", 1);
    expectPhrases(ru, {"Tiberlan v2.1", "Градуировка",
                       "Имя файла градуировки C:\\Tiberlan\\Grad\\ng-4417.grd",
                       "Название ГСО-ПГС природного газа в азоте, баллон 4417",
                       "Номер сертификата 10541-2014/417", "Дата выдачи 12.03.2026",
                       "Тип ГСО СО-ИПГ", "Тип газа-разбавителя Азот", "Поверочная газовая смесь",
                       "Концентрация, мг/м3", "Неопределенность", "Подпись:"});
    // Ten components in the stored order, each with its certified value and uncertainty.
    const char* components[] = {
        "Метан",      "Этан",     "Пропан",   "изо-Бутан",        "н-Бутан",
        "изо-Пентан", "н-Пентан", "н-Гексан", "Диоксид углерода", "Кислород"};
    qsizetype at = 0;
    for (int i = 0; i < 10; ++i) {
        const QRegularExpression row(QString::fromUtf8("\\b%1 %2 [1-9][0-9.]* [0-9][0-9.]*")
                                         .arg(i + 1)
                                         .arg(QString::fromUtf8(components[i])));
        const QRegularExpressionMatch m = row.match(ru, at);
        ASSERT_TRUE(m.hasMatch()) << components[i] << "\n" << ru.toStdString();
        at = m.capturedEnd();
    }

    const QString en = phrases("grad", 2);
    expectPhrases(en, {"Calibration file name", "Certificate number 10541-2014/417",
                       "Date of issue 12.03.2026", "Reference material type SO-IPG",
                       "Diluent gas type Nitrogen", "Concentration, mg/m3", "Uncertainty",
                       "10 Кислород", "Signature:"});
    EXPECT_FALSE(en.contains(QString::fromUtf8("Градуировка")));
}

TEST_F(GradNoiseJobs, ProcessChromatographLimitWithThermalConductivityDetector) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString ru = phrases("noise", 1, "1");
    expectPhrases(ru, {"Поверка", "Расчет предела детектирования", "Номер хроматографа 2",
                       "Имя хроматографа Кристалл-5000 зав. № 1247", "Интервал, мин 10.50",
                       "Начало: 02.00", "Конец: 12.50", "Детектор ДТП-1", "Шум детектора ,мВ 0.",
                       "Предел детектирования,", "Оператор : Иванова А. П.", "Подпись:"});
    // Volts for a thermal-conductivity detector, in scientific form.
    EXPECT_TRUE(ru.contains(QRegularExpression(
        QString::fromUtf8("Флукт.шум, B [1-9]\\.\\d{6}E-06 Дрейф, В/час [1-9]\\.\\d{6}E-05"))))
        << ru.toStdString();
    // Eight component rows with concentration, height and a limit far below one per cent.
    EXPECT_TRUE(ru.contains(QRegularExpression(
        QString::fromUtf8("1 Метан \\d\\.\\d{3} \\d+\\.\\d+ 0\\.000\\d+ 2 Этан"))))
        << ru.toStdString();
    EXPECT_TRUE(ru.contains(QRegularExpression(
        QString::fromUtf8("8 Диоксид углерода \\d\\.\\d{3} \\d+\\.\\d+ 0\\.00\\d+ Оператор"))))
        << ru.toStdString();
    // The coefficient belongs to the detection limit without a component table.
    EXPECT_FALSE(ru.contains(QString::fromUtf8("Коэффициент")));

    // In English the Russian detector name is not recognised as a thermal-conductivity one.
    const QString en = phrases("noise", 2, "1");
    expectPhrases(
        en, {"Verification", "Calculation of detection limit", "Detector ДТП-1", "Fluct.noise, A",
             "Drift, A/hour", "Detection limit, mol.%", "Operator: Иванова А. П."});
}

TEST_F(GradNoiseJobs, PropaneLimitWithFlamePhotometricDetector) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString ru = phrases("noise", 1, "2");
    expectPhrases(ru, {"Расчет предела детектирования", "Молекулярная масса 44.097",
                       "Атмосферное давление, Па 101325", "Температура, град 20", "Детектор ПФД-2",
                       "Коэффициент 2", "Сн, мг/мл"});
    EXPECT_TRUE(ru.contains(QRegularExpression(QString::fromUtf8("Концентрация, мг/м3 0\\.\\d+ "))))
        << ru.toStdString();
    EXPECT_TRUE(ru.contains(QRegularExpression(
        QString::fromUtf8("Флукт.шум, А [1-9]\\.\\d{6}E-13 Дрейф, А/час [1-9]\\.\\d{6}E-12 "
                          "Предел, г/c [1-9]\\.\\d{6}E-12 Шум,мВ [1-9]\\.\\d{6}E-03"))))
        << ru.toStdString();
    EXPECT_TRUE(ru.contains(QRegularExpression(
        QString::fromUtf8("Выходное напряжение усилителя ЭЗД [1-9]\\.\\d{6}E\\+00"))))
        << ru.toStdString();
    EXPECT_FALSE(ru.contains(QString::fromUtf8("Компонент")));
}

TEST_F(GradNoiseJobs, BothJobsCompleteOnTheCupsQueue) {
    const Ran queue = run("lpstat", {"-d"}, 20000);
    if (queue.exitCode != 0 || !queue.out.contains("destination:"))
        GTEST_SKIP() << "no default CUPS queue (scripts/cups-queue.sh sets one up)";
    const int before = lastCupsJob();
    ASSERT_GE(before, 0);
    language(1);
    for (const char* kind : {"grad", "noise"}) {
        const Ran r = run(HOST_PATH, {"print", "--job", kind});
        EXPECT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
        EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
    }
    int done = 0;
    for (int i = 0; i < 300 && done < 2; ++i) {
        done = completedSince(before);
        if (done < 2) QThread::msleep(100);
    }
    EXPECT_GE(done, 2) << "the print jobs did not complete on the CUPS queue";
}
