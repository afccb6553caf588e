#pragma once
// A dispatcher that stands in for the office: it writes every call into a
// log (object, member, type words, values) and answers from a script, so
// that the library's value and call-path logic is checked without an office.
//
// Objects are named: the service manager is "sm", an object an answer
// creates carries the answer's name, a struct its type's last word and a
// number ("PropertyValue1"). Log lines:
//   open | close Kill | release doc | struct com.sun.star.beans.PropertyValue
//   call desktop.LoadComponentFromURL(BSTR private:factory/swriter, …)
//   get doc.StyleFamilies | put style.LeftMargin = I4 0
// A numeric member is invoked as that DISPID ("call doc.#0()") and counted
// among the lookups only when looked up.
//
// Answers are found by "object.member(first text argument)", then
// "member(first text argument)", "object.member" and "member", without regard
// to case; several answers to one key are given in turn, the last one again.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "officedoc/dispatcher.h"

namespace fake {

using vantodoc::Handle;
using vantodoc::Variant;

struct Answer {
  enum Kind { Value, Object, Fail, Unknown } kind = Value;
  Variant value;
  std::string name;  // Object: the new object's name
  int32_t hresult = 0;

  static Answer of(Variant v) { return {Value, std::move(v), {}, 0}; }
  static Answer object(std::string name) { return {Object, {}, std::move(name), 0}; }
  static Answer nothing() { return {Object, {}, {}, 0}; }  // an empty object reference
  static Answer fail(int32_t hr = vantodoc::hr::Exception) { return {Fail, {}, {}, hr}; }
  static Answer unknown() { return {Unknown, {}, {}, vantodoc::hr::UnknownName}; }
};

std::string describe(const Variant& v, const std::map<Handle, std::string>& names);

struct State {
  std::vector<std::string> log;
  std::vector<std::string> lookups;  // "object.member" of every lookup made
  std::map<std::string, std::vector<Answer>> script;
  std::map<std::string, size_t> used;
  int32_t openResult = vantodoc::hr::Ok;
  bool canShow = false;

  std::map<Handle, std::string> names;
  std::set<Handle> live;
  Handle next = 1;
  std::map<std::string, int> structCount;

  void answer(const std::string& key, Answer a) { script[lower(key)].push_back(std::move(a)); }
  // The lines that are calls, gets or puts (no structs, releases, open or close).
  std::vector<std::string> calls() const {
    std::vector<std::string> r;
    for (auto& l : log)
      if (l.rfind("call ", 0) == 0 || l.rfind("get ", 0) == 0 || l.rfind("put ", 0) == 0) r.push_back(l);
    return r;
  }
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  Handle add(const std::string& name) {
    Handle h = next++;
    names[h] = name;
    live.insert(h);
    return h;
  }
  Handle named(const std::string& name) const {
    for (auto& [h, n] : names)
      if (n == name && live.count(h)) return h;
    return 0;
  }
  static std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
};

class RecordingFake final : public vantodoc::Dispatcher {
 public:
  explicit RecordingFake(std::shared_ptr<State> state) : s_(std::move(state)) {}

  int32_t open(Handle& serviceManager) override {
    s_->log.push_back("open");
    if (vantodoc::hr::failed(s_->openResult)) return s_->openResult;
    serviceManager = s_->add("sm");
    return vantodoc::hr::Ok;
  }
  void close(vantodoc::CloseMode mode) override {
    static const char* const names[] = {"HandOver", "Terminate", "Kill"};
    s_->log.push_back(std::string("close ") + names[int(mode)]);
    s_->live.clear();
  }
  bool canShow() const override { return s_->canShow; }

  int32_t lookup(Handle object, std::string_view name, int32_t& dispid) override {
    std::string member(name);
    s_->lookups.push_back(nameOf(object) + "." + member);
    if (!s_->live.count(object)) return vantodoc::hr::Disconnected;
    const Answer* a = find(object, member, nullptr, false);
    if (a && a->kind == Answer::Unknown) return a->hresult;
    auto it = ids_.find(State::lower(member));
    if (it == ids_.end()) {
      members_.push_back(member);
      it = ids_.emplace(State::lower(member), int32_t(members_.size())).first;
    }
    dispid = it->second;
    return vantodoc::hr::Ok;
  }

  int32_t invoke(Handle object, int32_t dispid, uint16_t kind, std::span<const Variant> args,
                 Variant& result) override {
    std::string member = dispid >= 1 && dispid <= int32_t(members_.size()) ? members_[size_t(dispid - 1)]
                                                                           : "#" + std::to_string(dispid);
    std::string line;
    if (kind == vantodoc::PropertyPut) {
      line = "put " + nameOf(object) + "." + member + " = " +
             (args.empty() ? std::string("?") : describe(args[0], s_->names));
    } else if (kind == vantodoc::PropertyGet) {
      line = "get " + nameOf(object) + "." + member;
    } else {
      line = "call " + nameOf(object) + "." + member + "(";
      for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + describe(args[i], s_->names);
      line += ")";
    }
    s_->log.push_back(line);
    if (!s_->live.count(object)) return vantodoc::hr::Disconnected;
    const Variant* first = !args.empty() && args[0].vt == vantodoc::VT_BSTR ? &args[0] : nullptr;
    const Answer* a = find(object, member, first, true);
    if (!a) return vantodoc::hr::Ok;
    switch (a->kind) {
      case Answer::Fail:
      case Answer::Unknown: return a->hresult;
      case Answer::Object:
        result = Variant::object(a->name.empty() ? 0 : s_->add(a->name));
        return vantodoc::hr::Ok;
      case Answer::Value: result = a->value; return vantodoc::hr::Ok;
    }
    return vantodoc::hr::Ok;
  }

  int32_t makeStruct(std::string_view type, Handle& out) override {
    std::string t(type);
    s_->log.push_back("struct " + t);
    std::string shortName = t.substr(t.rfind('.') + 1);
    out = s_->add(shortName + std::to_string(++s_->structCount[shortName]));
    return vantodoc::hr::Ok;
  }

  bool alive(Handle object) const override { return s_->live.count(object) != 0; }

  void release(Handle object) override {
    s_->log.push_back("release " + nameOf(object));
    s_->live.erase(object);
  }

  std::string fileUrl(std::string_view path) override {
    std::string url = "file://";
    for (char c : path) url += c == ' ' ? std::string("%20") : std::string(1, c);
    return url;
  }

  std::string lastErrorText() const override { return "fake failure"; }

 private:
  std::string nameOf(Handle h) const {
    auto it = s_->names.find(h);
    return it == s_->names.end() ? "#" + std::to_string(h) : it->second;
  }

  const Answer* find(Handle object, const std::string& member, const Variant* first, bool consume) {
    std::string obj = nameOf(object);
    std::vector<std::string> keys;
    if (first) {
      keys.push_back(obj + "." + member + "(" + first->bstrVal + ")");
      keys.push_back(member + "(" + first->bstrVal + ")");
    }
    keys.push_back(obj + "." + member);
    keys.push_back(member);
    for (auto& k : keys) {
      auto it = s_->script.find(State::lower(k));
      if (it == s_->script.end() || it->second.empty()) continue;
      size_t& n = s_->used[it->first];
      const Answer* a = &it->second[std::min(n, it->second.size() - 1)];
      if (consume) ++n;
      return a;
    }
    return nullptr;
  }

  std::shared_ptr<State> s_;
  std::vector<std::string> members_;
  std::map<std::string, int32_t> ids_;
};

inline std::string describe(const Variant& v, const std::map<Handle, std::string>& names) {
  using namespace vantodoc;
  std::ostringstream o;
  switch (v.vt) {
    case VT_EMPTY: o << "EMPTY"; break;
    case VT_I2: o << "I2 " << v.lVal; break;
    case VT_I4: o << "I4 " << v.lVal; break;
    case VT_R4: o << "R4 " << v.dblVal; break;
    case VT_R8: o << "R8 " << v.dblVal; break;
    case VT_DATE: o << "DATE " << v.dblVal; break;
    case VT_BSTR: o << "BSTR " << v.bstrVal; break;
    case VT_BOOL: o << "BOOL " << v.lVal; break;
    case VT_DISPATCH: {
      auto it = names.find(v.lVal);
      o << "DISPATCH "
        << (v.lVal == 0         ? std::string("0")
            : it == names.end() ? std::to_string(v.lVal)
                                : it->second);
      break;
    }
    default:
      if (v.vt & VT_ARRAY) {
        o << "ARRAY[";
        for (size_t i = 0; i < v.parray.size(); ++i) o << (i ? ", " : "") << describe(v.parray[i], names);
        o << "]";
      } else {
        o << "VT" << v.vt << " " << v.lVal;
      }
  }
  return o.str();
}

// Installs the fake as the dispatcher of every INIT for the test's scope;
// `state` is what the fake of the next INIT writes into.
class Installed {
 public:
  Installed() : state(std::make_shared<State>()) {
    auto s = state;
    vantodoc::setDispatcherFactory([s] { return std::make_unique<RecordingFake>(s); });
  }
  ~Installed() { vantodoc::setDispatcherFactory({}); }
  std::shared_ptr<State> state;
};

}  // namespace fake
