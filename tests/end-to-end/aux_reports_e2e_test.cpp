// The packet, convergence, peak-property, sample-passport and gasoline-protocol jobs end to
// end: tiberlan-host stages each job with its synthetic data and TiberlanPrint prints it into a
// PDF file; the PDF's text shows every section, in Russian and in English.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

namespace {

class AuxReportJob : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // To look at the PDFs: AUX_REPORT_KEEP=1 keeps the folder and names it.
        if (qEnvironmentVariableIsSet("AUX_REPORT_KEEP")) {
            dir.setAutoRemove(false);
            std::printf("output kept in %s\n", qPrintable(dir.path()));
        }
        QDir(dir.path()).mkpath("config/Orvessa");
        QDir(dir.path()).mkpath("runtime");
    }

    QString path(const QString& name) const { return dir.path() + "/" + name; }

    void language(int code) {
        QFile lang(path("config/Orvessa/TiberlanWin.ini"));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write(QByteArray("[General]\nLang=") + QByteArray::number(code) + "\n");
    }

    struct Run {
        int exitCode;
        QString out, err;
    };
    Run run(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_CONFIG_DIRS", path("none"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        p.setProcessEnvironment(env);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Prints the job of `kind` into a PDF and returns the PDF's text.
    QString printJob(const char* kind, const QString& pdfName, const QStringList& more = {}) {
        const QString pdf = path(pdfName);
        const Run r = run(HOST_PATH, QStringList{"print", "--job", kind, "--pdf", pdf, "--program",
                                                 PRINT_PATH} +
                                         more);
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("not available")) << r.err.toStdString();
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    static void expectAll(const QString& text, std::initializer_list<const char*> wanted) {
        for (const char* w : wanted)
            EXPECT_TRUE(text.contains(QString::fromUtf8(w))) << w << "\n" << text.toStdString();
    }

    QTemporaryDir dir;
};

TEST_F(AuxReportJob, PacketInBothLanguages) {
    expectAll(printJob("packet", "packet-ru.pdf"),
              {"Tiberlan v2.1", "Название пакета", "Имя файла пакета", "Хроматограф",
               "Модуль детекторов", "Комментарий", "Название метода", "Повторить", "Неделя"});
    language(2);  // English
    expectAll(printJob("packet", "packet-en.pdf"),
              {"Packet name", "Packet file name", "Method name", "Repeat", "Week", "Month"});
}

TEST_F(AuxReportJob, ConvergenceSeriesThatPassesAndOneThatFails) {
    const QString passes = printJob("shod", "shod-1.pdf", {"--seed", "2"});
    expectAll(passes, {"Расчет сходимости", "Номер хроматографа", "Имя хроматографа",
                       "Хроматограмма", "Компонент", "Сходимость,%", "Оператор :"});
    EXPECT_FALSE(passes.contains(QString::fromUtf8("Не определено")));
    const QString fails = printJob("shod", "shod-2.pdf", {"--seed", "3"});
    expectAll(fails, {"Расчет сходимости", "Не определено"});
}

TEST_F(AuxReportJob, PeakPropertiesInBothLanguages) {
    expectAll(printJob("peak", "peak-ru.pdf"),
              {"Свойства пика - ", "Хроматограмма", "Компонент", "Детектор", "Параметры",
               "Ширина на полувысоте, сек", "Число теоретических тарелок", "Ассиметрия",
               "Координаты пика", "Начало", "Вершина", "Конец"});
    language(2);
    expectAll(printJob("peak", "peak-en.pdf"),
              {"Peak properties - ", "Parameters", "Number of theoretical plates",
               "Peak coordinates", "Apex"});
}

TEST_F(AuxReportJob, SamplePassport) {
    expectAll(printJob("passport", "passport.pdf"),
              {"Паспорт проб", "Количество проб", "Оператор", "Номер пробы", "Номер виалы",
               "Дата отбора", "Время отбора", "Место отбора", "Имя файла хроматограммы",
               "Комментарий пробы"});
}

TEST_F(AuxReportJob, GasolineProtocolWithoutADisplay) {
    // The texts a user entered in the protocol window in an earlier run.
    {
        QSettings stored(path("config/Orvessa/TiberlanPrint.ini"), QSettings::IniFormat);
        stored.beginGroup("BenzinForm");
        stored.setValue("OrgName.Text", QString::fromUtf8("ОАО Нефтехим"));
        stored.setValue("ProtocolNumber.Text", "118/26");
        stored.setValue("ProductName.Text", QString::fromUtf8("Бензин АИ-95-К5"));
        stored.setValue("Accreditation.Lines", QString::fromUtf8("Аккредитована\nдо 2030 года"));
    }
    expectAll(printJob("protocol", "protocol.pdf"),
              {"ОАО Нефтехим", "118/26", "Бензин АИ-95-К5", "Аккредитована до 2030 года",
               "СТБ 1276-2001", "Утверждаю", "Протокол", "Наименование продукции:",
               "Испытательное оборудование", "Условия проведении испытаний:",
               "Результаты испытаний:", "Октановое число по моторному методу",
               "Плотность при 20 °С, кг/м3", "Испытания провел", "Проверил"});
}

}  // namespace
