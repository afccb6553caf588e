#pragma once
// The settings store: what the program keeps in the registry under the
// current user's key, held in an INI file in the user's configuration folder
// (organisation "Tallix", application "Work": ~/.config/Tallix/Work.ini).
//
// The store is opened on the program's registry key ("SOFTWARE\Tallix\Work");
// the file holds that key, its values and its sub-keys. Every call names a
// key either by its full path (starting with the opened key) or relative to
// the opened key; "" is the opened key itself. Parts of a path are separated
// by "\". Values are text; a value that is missing reads as the caller's
// default, one that is present but empty reads as "".
//
// Each change goes to the file at once, so a crash loses nothing; the file is
// replaced whole, never left half written. A line of the file that holds no
// setting (one without "=", edited by hand or cut short) is passed over as
// the file is read and dropped as it is next written. A value written as it already is
// writes nothing: a start that changes nothing leaves the file alone. One object serves every thread: a
// mutex serialises the calls, so a value written on one thread is read on any
// other at once.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QSettings;

enum class WindowState { Normal = 0, Maximized = 1, Minimized = 2 };

// A window's place on the screen, as saved under its procedure's name.
struct WindowPosition {
  int x = 0, y = 0, width = 0, height = 0;
  WindowState state = WindowState::Normal;
  bool operator==(const WindowPosition&) const = default;
};

class SettingsStore {
 public:
  // The store in the user's configuration folder.
  SettingsStore();
  // The store in the INI file `path` (tests, tools).
  explicit SettingsStore(const std::string& path);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Makes `key` (a registry key path) the key that the file holds, so that
  // full paths under it and paths relative to it name the same place.
  void open(std::string_view key);
  // Writes out what is pending and re-reads changes that other copies of the
  // program made; the store stays usable.
  void close();
  // Reads the file now, on the calling thread, for a later first use to
  // find it read (open() still syncs with what is on disk then).
  void readAhead() const;

  std::string get(std::string_view key, std::string_view name, std::string_view fallback = {}) const;
  // False when the value could not be written to the file.
  bool set(std::string_view key, std::string_view name, std::string_view value);

  // A value holding a whole number, as the program keeps numbers and day
  // numbers; `fallback` when it is missing or not a number.
  int64_t getNumber(std::string_view key, std::string_view name, int64_t fallback = 0) const;
  bool setNumber(std::string_view key, std::string_view name, int64_t value);
  // Several numbers under one key, in one write of the file.
  bool setNumbers(std::string_view key, std::initializer_list<std::pair<std::string_view, int64_t>> values);

  // Deletes the key with all its values and sub-keys; the opened key itself
  // ("" or its full path) empties the store.
  bool deleteKey(std::string_view key);

  // The window position saved under a procedure's name (a sub-key of the
  // opened key); nothing when none was saved or what is there is unusable.
  std::optional<WindowPosition> fetchPosition(std::string_view procedure) const;
  bool updatePosition(std::string_view procedure, const WindowPosition& position);

  std::string fileName() const;

  // Called the first time a change cannot be written (a read-only file or
  // folder, a directory in the file's place), with the file's path, outside
  // the store's lock: the program tells its user once while it runs, as a
  // setting that is not kept is no reason to stop work, and callers need
  // not each tell it. Later failures say nothing more.
  void onWriteFailure(std::function<void(const std::string& path)> tell);

 private:
  // The result of a write, told through onWriteFailure when it failed.
  bool told(bool written);

  std::string group(std::string_view key) const;
  std::optional<std::string> valueLocked(const std::string& group, std::string_view name) const;
  // Writes the pending changes out; when that fails, `undo` takes them back
  // so that reads show what the file holds.
  bool syncLocked(const std::function<void(QSettings&)>& undo = {});

  // The file's object, made on first use for the user's store.
  QSettings& settingsLocked() const;

  mutable std::mutex mutex_;
  std::function<void(const std::string&)> tellFailure_;
  bool failureTold_ = false;
  mutable std::unique_ptr<QSettings> settings_;
  std::string base_;  // the opened key, without a trailing "\"
};

// The process-wide store; built on first use, never destroyed, so threads
// still running at exit can use it.
SettingsStore& AppSettingsStore();
