#pragma once
// Every message box of the program goes through one sink: a modal QMessageBox when a user can
// see it, otherwise the text on stderr and the default button. Tests install a recording sink.
// The sink receives the text of the current language; callers choose the line.
#include <QString>
#include <vector>

namespace tiberlan::platform {

enum class MessageIcon { Error, Warning, Information, Question };
enum class MessageButton { Ok, Cancel, Yes, No };

struct MessageRequest {
    MessageIcon icon = MessageIcon::Error;
    QString text;
    std::vector<MessageButton> buttons{MessageButton::Ok};
    MessageButton defaultButton = MessageButton::Ok;
};

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual MessageButton show(const MessageRequest& request) = 0;
};

// Writes "<program>: <text>" to stderr and answers with the default button.
class HeadlessMessageSink : public MessageSink {
  public:
    MessageButton show(const MessageRequest& request) override;
};

// A modal QMessageBox centred on the screen; needs a QApplication.
class DialogMessageSink : public MessageSink {
  public:
    MessageButton show(const MessageRequest& request) override;
};

// Keeps every request and answers with the default button (or a set answer).
class RecordingMessageSink : public MessageSink {
  public:
    MessageButton show(const MessageRequest& request) override;
    std::vector<MessageRequest> requests;
    std::vector<MessageButton> answers;  // consumed front to back; default button when empty
    QStringList texts() const;
};

// Batch mode: no dialogs even when a display is there (set for jobs that must not wait).
void setBatchMode(bool on);
bool batchMode();
// Environment variable ("1") with which a job that has no user to ask answers the overwrite
// question of an export with OK; without it an existing file is kept.
inline constexpr char kOverwriteSetting[] = "TIBERLAN_EXPORT_OVERWRITE";
// Environment variable naming a PDF file: printing then writes the pages into that file instead
// of sending them to a printer (for a user without a printer, and for tests).
inline constexpr char kPrintToPdfSetting[] = "TIBERLAN_PRINT_TO_PDF";
// True when a QApplication exists on a platform a user can see and batch mode is off.
bool interactive();

// The sink in use: the one installed, else a dialog when interactive(), else stderr. Error
// requests are also noted as a failure of the job (job_guard.h).
MessageSink& messageSink();
// Installs a sink (not owned); nullptr returns to the automatic choice.
void setMessageSink(MessageSink* sink);

// An error box with an OK button: the form of every failure message of a print job.
void showErrorMessage(const QString& text);

}  // namespace tiberlan::platform
