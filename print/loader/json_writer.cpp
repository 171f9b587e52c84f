/*
 * Builds JSON text in out_ through chained calls. stack_ holds one Level per open object or array,
 * recording whether it is an object, whether it is still empty and whether its contents span
 * lines. Every value, key and container first passes through beforeValue, which writes the comma
 * and the line break or space. key sets afterKey_ so the value that follows goes straight after
 * the colon. Each begin needs a matching end, and endObject and endArray read stack_.back(), so
 * they require an open container. Strings are escaped, and invalid UTF-8 bytes are replaced.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>

namespace tiberlan::loader {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    // The lead byte gives the length and the first payload bits. A continuation byte (10xxxxxx) or
    // a byte of 0xF8 or above as the lead returns 0.
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest code point for each length. C0 80 decodes to 0, below 0x80, so it is
    // rejected as overlong. ED A0 80 decodes to 0xD800 and is rejected as a surrogate.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string JsonWriter::quote(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else if (c >= 0x80) {
                    const std::size_t n = utf8Length(s, i);
                    // A bad byte becomes U+FFFD and only one byte is consumed, so the next byte is
                    // examined again on its own.
                    if (n == 0) {
                        out += "\xEF\xBF\xBD";
                        ++i;
                        continue;
                    }
                    // A valid multibyte sequence is copied whole and skipped past at once.
                    out.append(s.substr(i, n));
                    i += n;
                    continue;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

// Does nothing in compact mode; otherwise indents by two spaces for each open level.
void JsonWriter::newline() {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(stack_.size() * 2, ' ');
}

void JsonWriter::beforeValue(bool container) {
    // A value right after a key continues the same line, after the colon.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (stack_.empty()) return;
    Level& level = stack_.back();
    // Every entry after the first is preceded by a comma.
    if (!level.empty) out_ += ',';
    // Scalars in an array stay on one line; keys and containers start a new one.
    if (level.object || container) {
        level.multiline = true;
        newline();
    } else if (!level.empty && pretty_) {
        out_ += ' ';
    }
    level.empty = false;
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue(true);
    out_ += '{';
    stack_.push_back({true});
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    const bool multiline = stack_.back().multiline;
    // The level is popped before the newline, so the closing brace is indented at the parent's
    // depth.
    stack_.pop_back();
    if (multiline) newline();
    out_ += '}';
    // In pretty mode, closing the outermost object also ends the output with a newline; an
    // outermost array gets none.
    if (stack_.empty() && pretty_) out_ += '\n';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue(true);
    out_ += '[';
    stack_.push_back({false});
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    const bool multiline = stack_.back().multiline;
    stack_.pop_back();
    if (multiline) newline();
    out_ += ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    // In an object, each key starts the new entry, so the key handles the comma and line break.
    beforeValue(true);
    out_ += quote(name);
    out_ += pretty_ ? ": " : ":";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view utf8) {
    beforeValue();
    out_ += quote(utf8);
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t v) {
    beforeValue();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::value(double v) {
    // JSON has no NaN or infinity, so non-finite values are written as null.
    if (!std::isfinite(v)) return null();
    beforeValue();
    // The shortest text that reads back as the same double; never locale-dependent.
    char buf[32];
    // Uses the shortest form that reads back as the same double; 32 bytes hold the longest such
    // form.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
    return *this;
}

JsonWriter& JsonWriter::value(bool v) {
    beforeValue();
    out_ += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    out_ += "null";
    return *this;
}

}  // namespace tiberlan::loader
