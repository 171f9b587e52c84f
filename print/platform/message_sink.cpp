/*
 * Sends every message request through one static FailureNotingSink, which notes error requests as
 * a job failure and then hands the request to the sink chosen at that moment: the installed one,
 * else a modal dialog when interactive(), else a line on stderr. The choice is made again for each
 * request, so a later setMessageSink or setBatchMode takes effect on the next message. An
 * installed sink is held as a plain pointer and never deleted here.
 */
#include "message_sink.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

#include "job_guard.h"

namespace tiberlan::platform {

namespace {
bool g_batch = false;
MessageSink* g_sink = nullptr;

// The return after the switch only answers a value outside the enum, with Ok.
QMessageBox::StandardButton toQt(MessageButton b) {
    switch (b) {
        case MessageButton::Ok:
            return QMessageBox::Ok;
        case MessageButton::Cancel:
            return QMessageBox::Cancel;
        case MessageButton::Yes:
            return QMessageBox::Yes;
        case MessageButton::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}
}  // namespace

MessageButton HeadlessMessageSink::show(const MessageRequest& request) {
    // Without an application object there is no name to ask for, so a fixed one is used:
    // "TiberlanPrint: <text>".
    const QString app = QCoreApplication::instance() ? QCoreApplication::applicationName()
                                                     : QStringLiteral("TiberlanPrint");
    const QByteArray line = (app + QStringLiteral(": ") + request.text).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    // There is no user to answer, so a question asked in a headless job takes its default button.
    return request.defaultButton;
}

MessageButton DialogMessageSink::show(const MessageRequest& request) {
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString title = QStringLiteral("TiberlanPrint");
    switch (request.icon) {
        case MessageIcon::Error:
            icon = QMessageBox::Critical;
            break;
        case MessageIcon::Warning:
            icon = QMessageBox::Warning;
            break;
        case MessageIcon::Information:
            icon = QMessageBox::Information;
            break;
        case MessageIcon::Question:
            icon = QMessageBox::Question;
            break;
    }
    QMessageBox::StandardButtons buttons;
    // Buttons are ORed into a flag set, so a button listed twice shows once.
    for (MessageButton b : request.buttons) buttons |= toQt(b);
    QMessageBox box(icon, title, request.text, buttons);
    box.setDefaultButton(toQt(request.defaultButton));
    // exec() returns the clicked standard button's value; the loop maps it back, and any result
    // not among the listed buttons counts as the default.
    const int r = box.exec();
    for (MessageButton b : request.buttons)
        if (r == toQt(b)) return b;
    return request.defaultButton;
}

MessageButton RecordingMessageSink::show(const MessageRequest& request) {
    requests.push_back(request);
    // Set answers are used front to back; once they run out, each request takes its default
    // button.
    if (answers.empty()) return request.defaultButton;
    const MessageButton a = answers.front();
    answers.erase(answers.begin());
    return a;
}

QStringList RecordingMessageSink::texts() const {
    QStringList out;
    for (const auto& r : requests) out << r.text;
    return out;
}

void setBatchMode(bool on) {
    g_batch = on;
}
bool batchMode() {
    return g_batch;
}

bool interactive() {
    // qobject_cast gives null both without an application and for a bare QCoreApplication, and
    // neither can show a dialog.
    if (g_batch || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString p = QGuiApplication::platformName();
    // Qt's offscreen and minimal platforms draw nothing a user can see, so they count as headless.
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

namespace {

// An installed sink wins; the two built-in sinks are statics made on first use.
MessageSink& chosenSink() {
    if (g_sink) return *g_sink;
    static HeadlessMessageSink headless;
    static DialogMessageSink dialog;
    if (interactive()) return dialog;
    return headless;
}

// Every error box is a failure of the job, whichever sink shows it: the exit status says so.
class FailureNotingSink : public MessageSink {
  public:
    MessageButton show(const MessageRequest& request) override {
        // The failure is noted before any sink runs, so it is counted even when a test's recording
        // sink takes the request.
        if (request.icon == MessageIcon::Error) noteJobFailure(request.text);
        return chosenSink().show(request);
    }
};

}  // namespace

MessageSink& messageSink() {
    static FailureNotingSink noting;
    return noting;
}

void setMessageSink(MessageSink* sink) {
    g_sink = sink;
}

// Buttons and default keep the MessageRequest defaults: one OK button, answered OK.
void showErrorMessage(const QString& text) {
    MessageRequest r;
    r.icon = MessageIcon::Error;
    r.text = text;
    messageSink().show(r);
}

}  // namespace tiberlan::platform
