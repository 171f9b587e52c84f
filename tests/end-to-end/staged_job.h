// A print job run as the workstation runs it: tiberlan-host stages the job's blocks and starts
// TiberlanPrint, in a private configuration, runtime and home folder. HOST_PATH and PRINT_PATH
// come from the build.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <utility>

struct Ran {
    int exitCode = -1;
    QString out, err;
};

inline bool have(const char* program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

class StagedJob : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // The workstation's language: 1 Russian, 2 English.
    void language(int lang) {
        QDir(dir.path()).mkpath("config/Orvessa");
        QFile f(path("config/Orvessa/TiberlanWin.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[General]\nLang=") + QByteArray::number(lang) + "\n");
    }

    Ran run(const QString& program, QStringList args, int timeoutMs = 300000) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_CONFIG_DIRS", path("none"));
        QDir(dir.path()).mkpath("runtime");
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());  // LibreOffice keeps its profile here
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("TIBERLAN_PRINT_TO_PDF");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        if (program == HOST_PATH && args.value(0) == "print") args << "--program" << PRINT_PATH;
        p.start(program, args);
        if (!p.waitForStarted(20000) || !p.waitForFinished(timeoutMs)) return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Prints job `kind` (with `extra` host options) into a PDF and returns its text
    // (pdftotext -layout).
    QString printedText(const char* kind, const QString& pdf, const QStringList& extra = {}) {
        const Ran r = run(HOST_PATH, QStringList{"print", "--job", kind, "--pdf", pdf} + extra);
        EXPECT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
        EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
        const Ran t = run("pdftotext", {"-layout", pdf, "-"});
        EXPECT_EQ(t.exitCode, 0) << t.err.toStdString();
        // The text shaper sets ff, fi, fl, ffi and ffl as ligatures; read them as letters.
        QString text = t.out;
        const std::pair<char16_t, const char*> ligatures[] = {
            {u'\uFB00', "ff"}, {u'\uFB01', "fi"}, {u'\uFB02', "fl"}, {u'\uFB03', "ffi"}, {u'\uFB04', "ffl"}};
        for (const auto& [ligature, letters] : ligatures) text.replace(QChar(ligature), letters);
        return text;
    }

    QTemporaryDir dir;
};
