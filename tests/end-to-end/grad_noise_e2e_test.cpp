// The calibration and noise jobs end to end: staged by tiberlan-host, printed by TiberlanPrint
// into a PDF file, read back with pdftotext; the calibration once in English.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Run {
    int exitCode = -1;
    QString out, err;
};

class GradNoiseJobs : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // The language the workstation keeps: 1 Russian, 2 English.
    void setLanguage(int lang) {
        QDir(dir.path()).mkpath("config/Orvessa");
        QFile f(path("config/Orvessa/TiberlanWin.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[General]\nLang=") + QByteArray::number(lang) + "\n");
    }
    Run run(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir(dir.path()).mkpath("runtime");
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_CONFIG_DIRS", path("none"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("TIBERLAN_PRINT_TO_PDF");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(300000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Prints the job into a PDF and gives its text (pdftotext -layout).
    QString printed(const char* kind, int lang) {
        setLanguage(lang);
        const QString pdf = path(QString("%1-%2.pdf").arg(kind).arg(lang));
        const Run host = run(HOST_PATH, {"print", "--job", kind, "--pdf", pdf, "--program", PRINT_PATH});
        const std::string log = (host.out + host.err).toStdString();
        EXPECT_EQ(host.exitCode, 0) << log;
        EXPECT_TRUE(host.out.contains("end message 1127 received")) << log;
        const Run text = run("pdftotext", {"-layout", pdf, "-"});
        EXPECT_EQ(text.exitCode, 0) << log;
        return text.out;
    }
    QTemporaryDir dir;
};

// Blanks of the layout collapse to one, so a caption and its value read as one phrase.
QString simplified(const QString& text) {
    return text.simplified();
}

}  // namespace

TEST_F(GradNoiseJobs, CalibrationCertificate) {
    const QString ru = simplified(printed("grad", 1));
    for (const char* s : {"Tiberlan v2.1", "Градуировка", "Имя файла градуировки", "Номер сертификата",
                          "Дата выдачи", "Тип ГСО СО-ИПГ", "Тип газа-разбавителя Азот",
                          "Концентрация, мг/м3", "Неопределенность", "1 Метан", "Подпись:"})
        EXPECT_TRUE(ru.contains(QString::fromUtf8(s))) << s << "\n" << ru.toStdString();
    const QString en = simplified(printed("grad", 2));
    for (const char* s : {"Calibration file name", "Certificate number", "Reference material type SO-IPG",
                          "Diluent gas type Nitrogen", "Concentration, mg/m3", "Uncertainty",
                          "Signature:"})
        EXPECT_TRUE(en.contains(QString::fromUtf8(s))) << s << "\n" << en.toStdString();
    EXPECT_FALSE(en.contains(QStringLiteral("Градуировка")));
}

TEST_F(GradNoiseJobs, NoiseAndDetectionLimit) {
    const QString ru = simplified(printed("noise", 1));
    for (const char* s : {"Поверка", "Расчет предела детектирования", "Номер хроматографа",
                          "Интервал, мин", "Начало:", "Детектор", "Флукт.шум, B", "Дрейф, В/час",
                          "Шум детектора ,мВ", "Предел детектирования, мол.%", "1 Метан",
                          "Оператор :", "Подпись:"})
        EXPECT_TRUE(ru.contains(QString::fromUtf8(s))) << s << "\n" << ru.toStdString();
}
