/*
 * Maps platform registry key paths onto INI files, read and written through QSettings with a
 * registered format whose own reader and writer replace Qt's INI parsing. splitKey checks and
 * splits a path, fileFor resolves it from the XDG variables on every call, openKey creates a
 * QSettings on that file positioned at the group, and closeKey syncs and drops it. All value reads
 * and writes go through that open QSettings, and none of them do anything while no key is open.
 */
#include "registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cctype>
#include <map>
#include <vector>

namespace tiberlan::platform {

namespace {

struct KeyPath {
    QString org, app, group;
    bool ok = false;
};

KeyPath splitKey(const QString& keyPath) {
    // Backslashes separate parts and empty parts are dropped; "Software\Org\App\X\Y" gives org
    // "Org", app "App" and group "X/Y". Fewer than three parts, or a first part other than
    // Software in any case, leaves ok false.
    QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    KeyPath k;
    if (parts.size() < 3 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0)
        return k;
    // A part may not climb out of the configuration folder.
    for (const QString& p : parts)
        if (p == QLatin1String(".") || p == QLatin1String("..") || p.contains(QLatin1Char('/')))
            return k;
    k.org = parts[1];
    k.app = parts[2];
    k.group = parts.mid(3).join(QLatin1Char('/'));
    k.ok = true;
    return k;
}

QString userConfigDir() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules ask.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QLatin1String("/.config");
}

QStringList systemConfigDirs() {
    QStringList dirs;
    // Empty and relative entries are skipped; when none remain, /etc/xdg is used.
    for (const QString& d : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':')))
        if (!d.isEmpty() && QDir::isAbsolutePath(d)) dirs << d;
    if (dirs.isEmpty()) dirs << QStringLiteral("/etc/xdg");
    return dirs;
}

// The INI files are Qt's INI layout, read and written by our own format: people type settings
// into them by hand, and Qt's own reader turns an unquoted comma into a list (read back as
// empty), a ';' into the start of a comment and drops quotes. An unquoted value here is taken as
// it stands; quoted or escaped values are read as Qt writes them, and what we write Qt reads.

bool plainNameChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
           c == QLatin1Char('-') || c == QLatin1Char('.');
}

// Characters outside [A-Za-z0-9_.-] are written so Qt reads them back: "/" becomes "\", a space
// becomes "%20", U+00E9 becomes "%E9" and U+20AC becomes "%U20AC".
QByteArray iniEscapedName(const QString& name) {
    QByteArray out;
    for (const QChar c : name) {
        if (plainNameChar(c))
            out += char(c.unicode());
        else if (c == QLatin1Char('/'))
            out += '\\';
        else if (c.unicode() < 256)
            out += '%' + QByteArray::number(c.unicode(), 16).rightJustified(2, '0').toUpper();
        else
            out += "%U" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return out;
}

QString iniUnescapedName(const QByteArray& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        bool ok = false;
        // The %U form is tried first and needs four hex digits; i + 5 < size makes sure the last
        // of them exists. Failing that, the two-digit form is tried, and otherwise the "%" is kept
        // as a plain character.
        if (raw[i] == '%' && i + 5 < raw.size() && raw[i + 1] == 'U') {
            const uint code = raw.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 5;
                continue;
            }
        }
        if (raw[i] == '%' && i + 2 < raw.size()) {
            const uint code = raw.mid(i + 1, 2).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 2;
                continue;
            }
        }
        // A backslash turns back into "/", undoing iniEscapedName; every other byte is taken as
        // Latin-1.
        out += raw[i] == '\\' ? QLatin1Char('/') : QChar::fromLatin1(raw[i]);
    }
    return out;
}

// Backslash escapes as Qt writes them; an unknown one stays as typed.
QString iniUnescapedText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end is kept.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar e = text[++i];
        switch (e.unicode()) {
            case 'a': out += QChar(7); break;
            case 'b': out += QChar(8); break;
            case 'f': out += QChar(12); break;
            case 'n': out += QChar(10); break;
            case 'r': out += QChar(13); break;
            case 't': out += QChar(9); break;
            case 'v': out += QChar(11); break;
            case '"': case '\'': case '?': case '\\': out += e; break;
            case 'x': {
                qsizetype j = i + 1;
                // \x takes up to four hex digits, so "\x0041" gives "A". Non-ASCII characters are
                // passed to isxdigit as 'g' so they end the run instead of reaching isxdigit
                // unchecked.
                while (j < text.size() && j < i + 5 && isxdigit(text[j].unicode() < 128 ? text[j].unicode() : 'g'))
                    ++j;
                bool ok = false;
                const uint code = text.mid(i + 1, j - i - 1).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(code));
                    i = j - 1;
                } else {
                    out += QLatin1String("\\x");
                }
                break;
            }
            // An unknown escape such as "\q" stays as "\q".
            default: out += QLatin1Char('\\'); out += e;
        }
    }
    return out;
}

QVariant iniValue(const QByteArray& raw) {
    const QString text = QString::fromUtf8(raw);
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return iniUnescapedText(text.mid(1, text.size() - 2));
    // The writer doubles a leading '@' so that it is not read as one of Qt's "@Type(...)" values;
    // one '@' is removed again here.
    if (text.startsWith(QLatin1String("@@"))) return iniUnescapedText(text.mid(1));
    // An unquoted value is kept as typed apart from backslash escapes: commas and ';' stay part of
    // the text.
    return iniUnescapedText(text);
}

QByteArray iniText(const QVariant& v) {
    const QString text = v.toString();
    // readIni trims every line, so a value with a space at either edge must be quoted to survive.
    bool quote = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\\': out += QLatin1String("\\\\"); break;
            case '"': out += QLatin1String("\\\""); quote = true; break;
            case '\n': out += QLatin1String("\\n"); break;
            case '\r': out += QLatin1String("\\r"); break;
            case '\t': out += QLatin1String("\\t"); break;
            // These characters are kept as they are but force quotes, so Qt's reader neither
            // splits on them nor starts a comment at ';'.
            case ',': case ';': case '=': out += c; quote = true; break;
            default:
                if (c.unicode() < 32)
                    out += QLatin1String("\\x") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    if (quote) return '"' + out.toUtf8() + '"';
    // Only unquoted values need this: "@home" is written as "@@home".
    if (out.startsWith(QLatin1Char('@'))) out.prepend(QLatin1Char('@'));
    return out.toUtf8();
}

// The whole device is read at once and each line is trimmed, so "\r\n" line endings work too.
// Comments count only at the start of a line, a [General] section means top level, and lines with
// no '=' or nothing before it are skipped. It always returns true, so a damaged file yields
// whatever keys could be parsed.
bool readIni(QIODevice& device, QSettings::SettingsMap& map) {
    QString section;
    for (const QByteArray& line : device.readAll().split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.isEmpty() || t.startsWith(';') || t.startsWith('#')) continue;
        if (t.startsWith('[') && t.endsWith(']')) {
            section = iniUnescapedName(t.mid(1, t.size() - 2));
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) section.clear();
            continue;
        }
        const qsizetype eq = t.indexOf('=');
        if (eq <= 0) continue;
        const QString key = iniUnescapedName(t.left(eq).trimmed());
        // A key that appears twice keeps its last value.
        map.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key, iniValue(t.mid(eq + 1).trimmed()));
    }
    return true;
}

// [General] is written first, then the other sections in std::map order. Only the first '/' splits
// off the section, and the rest of the key is written with "\": "A/B/c" becomes key "B\c" under
// [A], which readIni reads back as "A/B/c".
bool writeIni(QIODevice& device, const QSettings::SettingsMap& map) {
    // Qt's layout: the first part of a key names its section, top-level keys go to [General].
    std::map<QString, std::vector<std::pair<QString, QByteArray>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QStringLiteral("General") : it.key().left(slash);
        sections[section].emplace_back(slash < 0 ? it.key() : it.key().mid(slash + 1), iniText(it.value()));
    }
    QByteArray out;
    auto writeSection = [&](const QString& name, const auto& entries) {
        if (!out.isEmpty()) out += '\n';
        out += '[' + iniEscapedName(name) + "]\n";
        for (const auto& [key, text] : entries) out += iniEscapedName(key) + '=' + text + '\n';
    };
    if (auto general = sections.find(QStringLiteral("General")); general != sections.end()) {
        writeSection(general->first, general->second);
        sections.erase(general);
    }
    for (const auto& [name, entries] : sections) writeSection(name, entries);
    // Success means every byte was written.
    return device.write(out) == out.size();
}

QSettings::Format iniFormat() {
    // Registered once, on first use, so every QSettings here shares a single format value.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), readIni, writeIni);
    return format;
}

}  // namespace

Registry::Registry(RegistryRoot root) : root_(root) {}
Registry::~Registry() {
    closeKey();
}

QString Registry::fileFor(const QString& keyPath) const {
    const KeyPath k = splitKey(keyPath);
    if (!k.ok) return {};
    // "Software\Org\App\X" becomes "/Org/App.ini", placed under the root's folder.
    const QString rel = QLatin1Char('/') + k.org + QLatin1Char('/') + k.app + QLatin1String(".ini");
    if (root_ == RegistryRoot::CurrentUser) return userConfigDir() + rel;
    const QStringList dirs = systemConfigDirs();
    for (const QString& d : dirs)
        if (QFileInfo::exists(d + rel)) return d + rel;
    // When no candidate file exists yet, the first folder's path is returned, which is where a
    // created key is written.
    return dirs.first() + rel;
}

bool Registry::keyExists(const QString& keyPath) const {
    const QString file = fileFor(keyPath);
    if (file.isEmpty() || !QFileInfo::exists(file)) return false;
    const KeyPath k = splitKey(keyPath);
    // Without a group, an existing file is enough.
    if (k.group.isEmpty()) return true;
    QSettings s(file, iniFormat());
    s.beginGroup(k.group);
    // A group counts as existing only when it holds a value or a subgroup.
    return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

bool Registry::openKey(const QString& keyPath, bool canCreate) {
    closeKey();
    const QString file = fileFor(keyPath);
    if (file.isEmpty()) return false;
    // With canCreate, the QSettings is made even when the file does not exist yet; the file is
    // written on the first sync.
    if (!canCreate && !keyExists(keyPath)) return false;
    settings_ = std::make_unique<QSettings>(file, iniFormat());
    group_ = splitKey(keyPath).group;
    if (!group_.isEmpty()) settings_->beginGroup(group_);
    return true;
}

void Registry::closeKey() {
    if (!settings_) return;
    // sync writes pending changes before the object goes away, which is what makes writes reach
    // disk at close.
    settings_->sync();
    settings_.reset();
    group_.clear();
}

bool Registry::valueExists(const QString& name) const {
    return settings_ && settings_->contains(name);
}

std::optional<int> Registry::readInteger(const QString& name) const {
    if (!valueExists(name)) return std::nullopt;
    bool ok = false;
    // A number typed by hand may carry a comment after it.
    const int v = settings_->value(name).toString().section(QLatin1Char(';'), 0, 0).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

QString Registry::readString(const QString& name) const {
    // A missing value, like a closed key, reads as an empty string.
    if (!settings_) return {};
    return settings_->value(name).toString();
}

void Registry::writeInteger(const QString& name, int value) {
    // Without an open key the write is dropped without a trace.
    if (settings_) settings_->setValue(name, value);
}

void Registry::writeString(const QString& name, const QString& value) {
    if (settings_) settings_->setValue(name, value);
}

bool Registry::failed() const {
    // A closed registry reports no failure.
    return settings_ && settings_->status() != QSettings::NoError;
}

}  // namespace tiberlan::platform
