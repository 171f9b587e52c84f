#pragma once
// The registry of the workstation's platform over QSettings INI files.
//
// A key path "Software\<Organisation>\<Application>[\<Group>...]" under the current-user root is
// the file $XDG_CONFIG_HOME/<Organisation>/<Application>.ini (default ~/.config), groups inside it
// following the rest of the path. Under the local-machine root it is the first such file found in
// $XDG_CONFIG_DIRS (default /etc/xdg). Files are resolved from the environment at every open, so a
// process (or a test) that changes the folders sees the change.
#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace tiberlan::platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

class Registry {
  public:
    explicit Registry(RegistryRoot root = RegistryRoot::CurrentUser);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    RegistryRoot root() const { return root_; }
    // The INI file a key path lives in under this root, or empty when the path is not of the
    // form Software\Organisation\Application[...]. For the local-machine root the first existing
    // file is returned (or the first candidate when none exists).
    QString fileFor(const QString& keyPath) const;

    bool keyExists(const QString& keyPath) const;
    // Opens a key; without canCreate a missing key is not opened. Writes are flushed when the
    // key is closed (no lazy write).
    bool openKey(const QString& keyPath, bool canCreate);
    void closeKey();
    bool isOpen() const { return settings_ != nullptr; }

    bool valueExists(const QString& name) const;
    // Empty when the value is missing or is not an integer.
    std::optional<int> readInteger(const QString& name) const;
    QString readString(const QString& name) const;
    void writeInteger(const QString& name, int value);
    void writeString(const QString& name, const QString& value);
    // True when the open file could not be read or written.
    bool failed() const;

  private:
    RegistryRoot root_;
    std::unique_ptr<QSettings> settings_;
    QString group_;
};

}  // namespace tiberlan::platform
