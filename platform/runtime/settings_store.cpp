#include "platform/runtime/settings_store.h"

#include <sys/stat.h>

#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cctype>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// QSettings takes "/" and "\" in a name as a step into a sub-group; a
// registry name may hold either, so both are escaped (and "%" so that the
// escape stays unambiguous).
std::string escaped(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (char c : part) {
    switch (c) {
      case '%': out += "%25"; break;
      case '/': out += "%2F"; break;
      case '\\': out += "%5C"; break;
      default: out += c;
    }
  }
  return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

std::optional<int64_t> parseWhole(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::unique_ptr<QSettings> detached(std::unique_ptr<QSettings> settings) {
  // QSettings posts itself an event after each change to write it out later;
  // we write at once, and the threads that use the store run no Qt event
  // loop, so the object belongs to no thread and such events are dropped.
  settings->moveToThread(nullptr);
  return settings;
}

constexpr const char* kX = "X";
constexpr const char* kY = "Y";
constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";
constexpr const char* kState = "State";

}  // namespace

// The user's file is read where the store is first used (a thread beside
// Qt's start, or the program's own thread as it starts), not where a hook
// is set on it before Qt's start: the frame's first drawing would wait for
// it there.
SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(const std::string& path)
    : settings_(detached(std::make_unique<QSettings>(qs(path), QSettings::IniFormat))) {}

SettingsStore::~SettingsStore() {
  std::lock_guard lock(mutex_);
  if (settings_) syncLocked();
}

QSettings& SettingsStore::settingsLocked() const {
  if (!settings_)
    settings_ = detached(
        std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Tallix", "Work"));
  return *settings_;
}

void SettingsStore::open(std::string_view key) {
  std::lock_guard lock(mutex_);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  base_ = key;
  syncLocked();
}

void SettingsStore::readAhead() const {
  std::lock_guard lock(mutex_);
  settingsLocked();
}

void SettingsStore::close() {
  std::lock_guard lock(mutex_);
  syncLocked();
}

std::string SettingsStore::group(std::string_view key) const {
  if (!base_.empty() && startsWithNoCase(key, base_) &&
      (key.size() == base_.size() || key[base_.size()] == '\\'))
    key.remove_prefix(base_.size());
  std::string out;
  while (!key.empty()) {
    size_t cut = key.find('\\');
    std::string_view part = key.substr(0, cut);
    key = cut == std::string_view::npos ? std::string_view() : key.substr(cut + 1);
    if (part.empty()) continue;  // "a\\b", a leading or trailing "\"
    if (!out.empty()) out += '/';
    out += escaped(part);
  }
  return out;
}

namespace {

QString fullName(const std::string& group, std::string_view name) {
  std::string n = escaped(name);
  return qs(group.empty() ? n : group + '/' + n);
}

}  // namespace

// The values that some keys had before a change, to put back if the change
// cannot be written; an invalid QVariant stands for "absent".
class Undo {
 public:
  void key(const QSettings& s, const QString& name) { old_.push_back({name, s.value(name)}); }
  void group(QSettings& s, const QString& group) {
    s.beginGroup(group);
    const QStringList keys = s.allKeys();
    s.endGroup();
    QString prefix = group.isEmpty() ? QString() : group + u'/';
    for (const QString& k : keys) key(s, prefix + k);
  }
  void operator()(QSettings& s) const {
    for (auto it = old_.rbegin(); it != old_.rend(); ++it) {
      if (it->second.isValid()) s.setValue(it->first, it->second);
      else s.remove(it->first);
    }
  }

 private:
  std::vector<std::pair<QString, QVariant>> old_;
};

namespace {

// What tells one file on disk from another: QSettings puts a new file in
// place of the old one whenever it writes (QSaveFile).
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};

  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileStamp stampOf(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_mtim};
}

}  // namespace

bool SettingsStore::syncLocked(const std::function<void(QSettings&)>& undo) {
  const QString path = settingsLocked().fileName();
  const FileStamp before = stampOf(path);
  settingsLocked().sync();
  QSettings::Status status = settingsLocked().status();
  if (status == QSettings::FormatError) {
    // A line of the file that is no setting (one without "=", a section's
    // name left open) is dropped as the file is read, and QSettings then
    // keeps the format error, which hides whether a write failed: the file
    // put in place says it. The file it wrote holds the settings alone, so
    // a fresh object finds it sound and judges the next write by itself.
    if (!(stampOf(path) == before)) {
      settings_ = detached(std::make_unique<QSettings>(path, QSettings::IniFormat));
      return true;
    }
    status = QSettings::AccessError;
  }
  if (status == QSettings::NoError) return true;
  // The change is in memory only (and in QSettings' cache of the file, which
  // every object on that file shares): take it back, so that reads show what
  // the file holds. A fresh object then clears the error, which QSettings
  // keeps for good, so the next write is judged on its own.
  if (undo) undo(settingsLocked());
  settings_ = detached(std::make_unique<QSettings>(path, QSettings::IniFormat));
  return false;
}

std::optional<std::string> SettingsStore::valueLocked(const std::string& group, std::string_view name) const {
  QVariant value = settingsLocked().value(fullName(group, name));
  if (!value.isValid()) return std::nullopt;
  // A file edited by hand may hold an unquoted text with commas, which
  // QSettings reads as a list.
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(QStringLiteral(", ")).toStdString();
  return value.toString().toStdString();
}

std::string SettingsStore::get(std::string_view key, std::string_view name, std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  return valueLocked(group(key), name).value_or(std::string(fallback));
}

bool SettingsStore::set(std::string_view key, std::string_view name, std::string_view value) {
  bool written = [&] {
    std::lock_guard lock(mutex_);
    std::string g = group(key);
    // A value that is already there is not written again: the file is
    // rewritten and synced for every write.
    if (valueLocked(g, name) == value) return true;
    QString full = fullName(g, name);
    Undo undo;
    undo.key(settingsLocked(), full);
    settingsLocked().setValue(full, qs(value));
    return syncLocked(undo);
  }();
  return told(written);
}

bool SettingsStore::setNumbers(std::string_view key,
                               std::initializer_list<std::pair<std::string_view, int64_t>> values) {
  bool written = [&] {
    std::lock_guard lock(mutex_);
    std::string g = group(key);
    Undo undo;
    bool changed = false;
    for (const auto& [name, value] : values) {
      std::string text = std::to_string(value);
      if (valueLocked(g, name) == text) continue;
      QString full = fullName(g, name);
      undo.key(settingsLocked(), full);
      settingsLocked().setValue(full, qs(text));
      changed = true;
    }
    return !changed || syncLocked(undo);
  }();
  return told(written);
}

int64_t SettingsStore::getNumber(std::string_view key, std::string_view name, int64_t fallback) const {
  std::lock_guard lock(mutex_);
  auto text = valueLocked(group(key), name);
  auto n = text ? parseWhole(*text) : std::nullopt;
  return n.value_or(fallback);
}

bool SettingsStore::setNumber(std::string_view key, std::string_view name, int64_t value) {
  return set(key, name, std::to_string(value));
}

bool SettingsStore::deleteKey(std::string_view key) {
  bool written = [&] {
    std::lock_guard lock(mutex_);
    QString g = qs(group(key));
    Undo undo;
    undo.group(settingsLocked(), g);
    // An empty name removes every value and sub-key of the group, or of the
    // whole file when the group is the opened key itself.
    settingsLocked().remove(g);
    return syncLocked(undo);
  }();
  return told(written);
}

std::optional<WindowPosition> SettingsStore::fetchPosition(std::string_view procedure) const {
  std::lock_guard lock(mutex_);  // the five values of one update, never a mix of two
  std::string g = group(procedure);
  auto field = [&](const char* name) -> std::optional<int> {
    auto text = valueLocked(g, name);
    auto n = text ? parseWhole(*text) : std::nullopt;
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
      return std::nullopt;
    return int(*n);
  };
  auto x = field(kX), y = field(kY), width = field(kWidth), height = field(kHeight);
  if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  WindowPosition p{*x, *y, *width, *height, WindowState::Normal};
  auto state = field(kState);
  if (state == int(WindowState::Maximized)) p.state = WindowState::Maximized;
  if (state == int(WindowState::Minimized)) p.state = WindowState::Minimized;
  return p;
}

bool SettingsStore::updatePosition(std::string_view procedure, const WindowPosition& p) {
  bool written = [&] {
    std::lock_guard lock(mutex_);
    std::string g = group(procedure);
    auto same = [&](const char* name, int value) { return valueLocked(g, name) == std::to_string(value); };
    if (same(kX, p.x) && same(kY, p.y) && same(kWidth, p.width) && same(kHeight, p.height) &&
        same(kState, int(p.state)))
      return true;
    Undo undo;
    auto put = [&](const char* name, int value) {
      QString full = fullName(g, name);
      undo.key(settingsLocked(), full);
      settingsLocked().setValue(full, QString::number(value));
    };
    put(kX, p.x);
    put(kY, p.y);
    put(kWidth, p.width);
    put(kHeight, p.height);
    put(kState, int(p.state));
    return syncLocked(undo);  // one write for the five values
  }();
  return told(written);
}

std::string SettingsStore::fileName() const {
  std::lock_guard lock(mutex_);
  return settingsLocked().fileName().toStdString();
}

void SettingsStore::onWriteFailure(std::function<void(const std::string& path)> tell) {
  std::lock_guard lock(mutex_);
  tellFailure_ = std::move(tell);
  failureTold_ = false;
}

bool SettingsStore::told(bool written) {
  if (written) return true;
  std::function<void(const std::string&)> tell;
  std::string path;
  {
    std::lock_guard lock(mutex_);
    if (failureTold_ || !tellFailure_) return false;
    failureTold_ = true;
    tell = tellFailure_;
    path = settingsLocked().fileName().toStdString();
  }
  tell(path);
  return false;
}

SettingsStore& AppSettingsStore() {
  static SettingsStore* store = new SettingsStore;
  return *store;
}
