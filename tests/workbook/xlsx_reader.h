// Reads a workbook back with an independent reader (openpyxl, through read_xlsx.py) for the
// workbook tests. Needs WORKBOOK_READER, the path of the script.
#pragma once

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <limits>

namespace {

// code stays -1 when the program did not start, timed out or crashed; otherwise it holds the exit
// code.
struct Ran {
    int code = -1;
    QByteArray out, err;
};

Ran run(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    p.start(program, args);
    Ran r;
    // Waits up to 20 s for the start and timeoutMs for the finish; if either fails, r is returned
    // with -1 and empty output.
    if (!p.waitForStarted(20000) || !p.waitForFinished(timeoutMs)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Debian's python3-openpyxl lives with the system Python.
QString python() {
    // A python3 in /usr/bin is preferred to one found on PATH.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Why the reader cannot run, or empty when it can.
const QString& readerMissing() {
    // The lambda runs once per process; every later call returns the same cached reason.
    static const QString why = [] {
        const QString py = python();
        if (py.isEmpty()) return QStringLiteral("python3 is not installed");
        // The check runs "import openpyxl"; any exit other than 0 marks the reader as unavailable.
        const Ran r = run(py, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        return r.code == 0
                   ? QString()
                   : QStringLiteral("openpyxl is missing for %1 (python3-openpyxl)").arg(py);
    }();
    return why;
}

// Skips the calling test and gives the reason; GTEST_SKIP returns from the test body, so this
// belongs at its top level.
#define REQUIRE_READER() \
    if (!readerMissing().isEmpty()) GTEST_SKIP() << qPrintable(readerMissing())

// root is the script's JSON. sheets come in workbook order, each with cells keyed by A1 references
// (t is the type n or s, v the value, f the format, b bold), cols keyed by letter (w, hidden) and
// rows keyed by 1-based number with the height.
struct Book {
    QJsonObject root;
    QStringList names() const {
        QStringList n;
        for (const auto& s : root[QStringLiteral("sheets")].toArray())
            n << s.toObject()[QStringLiteral("name")].toString();
        return n;
    }
    QJsonObject sheet(int i) const {
        return root[QStringLiteral("sheets")].toArray().at(i).toObject();
    }
    QJsonObject cell(int sheetIndex, const char* ref) const {
        return sheet(sheetIndex)[QStringLiteral("cells")].toObject()[QLatin1String(ref)].toObject();
    }
    bool has(int sheetIndex, const char* ref) const {
        return sheet(sheetIndex)[QStringLiteral("cells")].toObject().contains(QLatin1String(ref));
    }
    double number(int sheetIndex, const char* ref) const {
        const QJsonObject c = cell(sheetIndex, ref);
        EXPECT_EQ(c[QStringLiteral("t")].toString(), QStringLiteral("n")) << ref;
        // A missing or non-numeric value gives NaN, which equals no expected number.
        return c[QStringLiteral("v")].toDouble(std::numeric_limits<double>::quiet_NaN());
    }
    QString text(int sheetIndex, const char* ref) const {
        const QJsonObject c = cell(sheetIndex, ref);
        EXPECT_EQ(c[QStringLiteral("t")].toString(), QStringLiteral("s")) << ref;
        return c[QStringLiteral("v")].toString();
    }
    QString format(int sheetIndex, const char* ref) const {
        return cell(sheetIndex, ref)[QStringLiteral("f")].toString();
    }
    QJsonObject column(int sheetIndex, const char* letter) const {
        return sheet(sheetIndex)[QStringLiteral("cols")]
            .toObject()[QLatin1String(letter)]
            .toObject();
    }
    double rowHeight(int sheetIndex, int row) const {
        // -1 when the row has no recorded height.
        return sheet(sheetIndex)[QStringLiteral("rows")].toObject()[QString::number(row)].toDouble(
            -1);
    }
};

Book readBack(const QString& file) {
    // WORKBOOK_READER is the script path fixed at build time; the script prints JSON to standard
    // output, and a failure is reported with its standard error.
    const Ran r = run(python(), {QStringLiteral(WORKBOOK_READER), file});
    EXPECT_EQ(r.code, 0) << r.err.constData();
    Book b;
    // Output that is not valid JSON gives an empty root, so every lookup after it fails.
    b.root = QJsonDocument::fromJson(r.out).object();
    return b;
}

// A column is as wide as asked: the library adds its padding (under one character).
void expectWidth(const Book& b, int sheet, const char* letter, int chars) {
    // A column without a width gives -1 and fails the lower bound.
    const double w = b.column(sheet, letter)[QStringLiteral("w")].toDouble(-1);
    EXPECT_GE(w, chars) << letter;
    EXPECT_LT(w, chars + 1) << letter;
}

}  // namespace
