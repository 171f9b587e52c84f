#include "registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace tiberlan::platform {

namespace {

struct KeyPath {
    QString org, app, group;
    bool ok = false;
};

KeyPath splitKey(const QString& keyPath) {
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
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QLatin1String("/.config");
}

QStringList systemConfigDirs() {
    QStringList dirs;
    for (const QString& d : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':')))
        if (!d.isEmpty() && QDir::isAbsolutePath(d)) dirs << d;
    if (dirs.isEmpty()) dirs << QStringLiteral("/etc/xdg");
    return dirs;
}

}  // namespace

Registry::Registry(RegistryRoot root) : root_(root) {}
Registry::~Registry() {
    closeKey();
}

QString Registry::fileFor(const QString& keyPath) const {
    const KeyPath k = splitKey(keyPath);
    if (!k.ok) return {};
    const QString rel = QLatin1Char('/') + k.org + QLatin1Char('/') + k.app + QLatin1String(".ini");
    if (root_ == RegistryRoot::CurrentUser) return userConfigDir() + rel;
    const QStringList dirs = systemConfigDirs();
    for (const QString& d : dirs)
        if (QFileInfo::exists(d + rel)) return d + rel;
    return dirs.first() + rel;
}

bool Registry::keyExists(const QString& keyPath) const {
    const QString file = fileFor(keyPath);
    if (file.isEmpty() || !QFileInfo::exists(file)) return false;
    const KeyPath k = splitKey(keyPath);
    if (k.group.isEmpty()) return true;
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(k.group);
    return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

bool Registry::openKey(const QString& keyPath, bool canCreate) {
    closeKey();
    const QString file = fileFor(keyPath);
    if (file.isEmpty()) return false;
    if (!canCreate && !keyExists(keyPath)) return false;
    settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    group_ = splitKey(keyPath).group;
    if (!group_.isEmpty()) settings_->beginGroup(group_);
    return true;
}

void Registry::closeKey() {
    if (!settings_) return;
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
    const int v = settings_->value(name).toString().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

QString Registry::readString(const QString& name) const {
    if (!settings_) return {};
    return settings_->value(name).toString();
}

void Registry::writeInteger(const QString& name, int value) {
    if (settings_) settings_->setValue(name, value);
}

void Registry::writeString(const QString& name, const QString& value) {
    if (settings_) settings_->setValue(name, value);
}

bool Registry::failed() const {
    return settings_ && settings_->status() != QSettings::NoError;
}

}  // namespace tiberlan::platform
