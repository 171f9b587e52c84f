// RichText and Chart object members that are not inline.
#include <QIODevice>
#include <QStringDecoder>
#include <string>

#include "engine/Model.h"
#include "records/text.h"

namespace tiberlan::engine {

// The kind tag decides the downcast; any other kind gives null, which callers test instead of
// checking the type.
RichText* Object::asRichText() {
    return kind_ == ObjectKind::RichText ? static_cast<RichText*>(this) : nullptr;
}
Chart* Object::asChart() {
    return kind_ == ObjectKind::Chart ? static_cast<Chart*>(this) : nullptr;
}

bool RichText::loadFromStream(QIODevice& in, QString* error) {
    if (!in.isOpen() && !in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        data_.clear();
        return false;
    }
    // Reading one byte past the limit tells a stream of exactly kMaxBytes bytes from a longer one
    // without reading it all. The first is kept whole and returns true. The second is cut, sets
    // truncated_ and returns false, with a message when error is given.
    QByteArray d = in.read(kMaxBytes + 1);
    const bool tooBig = d.size() > kMaxBytes;
    if (tooBig) d.truncate(kMaxBytes);
    data_ = d;
    truncated_ = tooBig;
    if (tooBig && error)
        *error = QStringLiteral("rich text larger than %1 bytes was cut").arg(kMaxBytes);
    return !tooBig;
}

// Keeps at most kMaxBytes bytes and records a cut only in truncated_; no error is reported.
void RichText::loadFromData(const QByteArray& data) {
    data_ = data.left(kMaxBytes);
    truncated_ = data.size() > kMaxBytes;
}

void RichText::setPlainText(const QString& text) {
    data_ = text.toUtf8();
    truncated_ = false;
    if (data_.size() > kMaxBytes) {
        data_.truncate(kMaxBytes);
        truncated_ = true;
    }
}

// Skips leading spaces, CRs and LFs (not tabs) before looking for the five-byte signature.
bool RichText::isRtf() const {
    qsizetype i = 0;
    while (i < data_.size() && (data_[i] == ' ' || data_[i] == '\r' || data_[i] == '\n')) ++i;
    return data_.mid(i, 5) == "{\\rtf";
}

QString RichText::plainText() const {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(data_);
    // Invalid UTF-8 anywhere sends the whole buffer through records::fromAnsi instead.
    if (!utf8.hasError()) return s;
    const std::string u = records::fromAnsi(std::string_view(data_.constData(), data_.size()));
    return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

}  // namespace tiberlan::engine
