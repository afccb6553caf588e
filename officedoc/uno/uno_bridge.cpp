// The UNO side of a connection: URP over the office's private pipe, calls by
// name, structs made locally by type name.
//
// A member is found as the automation bridge found it, without regard to
// case ("LockControllers", "width"). A method of the interface an object was
// handed out as is called through core reflection, found once per interface
// type; anything else goes through an Invocation made in this process (one
// made in the office crashed it), made once per object.

#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>
#include <rtl/ustring.hxx>
#include <typelib/typedescription.h>

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/MethodConcept.hpp>
#include <com/sun/star/beans/XExactName.hpp>
#include <com/sun/star/beans/XIntrospectionAccess.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XSingleServiceFactory.hpp>
#include <com/sun/star/reflection/InvocationTargetException.hpp>
#include <com/sun/star/reflection/XIdlClass.hpp>
#include <com/sun/star/reflection/XIdlField2.hpp>
#include <com/sun/star/reflection/XIdlMethod.hpp>
#include <com/sun/star/reflection/XIdlReflection.hpp>
#include <com/sun/star/reflection/theCoreReflection.hpp>
#include <com/sun/star/script/CannotConvertException.hpp>
#include <com/sun/star/script/Converter.hpp>
#include <com/sun/star/script/InvocationInfo.hpp>
#include <com/sun/star/script/XInvocation2.hpp>
#include <com/sun/star/script/XTypeConverter.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "officedoc/bridge.h"
#include "officedoc/dispatcher.h"

using namespace com::sun::star;
using com::sun::star::uno::Any;
using com::sun::star::uno::Exception;
using com::sun::star::uno::Reference;
using com::sun::star::uno::Sequence;
using com::sun::star::uno::Type;
using com::sun::star::uno::TypeClass;
using com::sun::star::uno::UNO_QUERY;
using com::sun::star::uno::UNO_QUERY_THROW;
using com::sun::star::uno::XInterface;
using rtl::OUString;

namespace vantodoc {
namespace {

// The length is passed along, so the view needs no terminating zero.
OUString fromUtf8(std::string_view s) {
  return OUString(s.data(), sal_Int32(s.size()), RTL_TEXTENCODING_UTF8);
}

// Built with the explicit length, so a zero character inside the text doesn't cut it short.
std::string toUtf8(const OUString& s) {
  rtl::OString o = rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8);
  return std::string(o.getStr(), size_t(o.getLength()));
}

// The process's own UNO runtime: made once, from the office's type and
// service libraries.
struct LocalUno {
  Reference<uno::XComponentContext> context;
  Reference<lang::XSingleServiceFactory> invocation;
  Reference<script::XTypeConverter> converter;
  Reference<reflection::XIdlReflection> reflection;
};

// Returns the one runtime of the process, made under the lock on the first call. The folder counts
// only for that making: once local is set, later calls get the same pointer whatever folder they
// name. It is never deleted, so bridges can hold a reference to it.
LocalUno* localUno(const std::string& programFolder) {
  static std::mutex mutex;
  static LocalUno* local = nullptr;
  std::lock_guard lock(mutex);
  if (local) return local;
  try {
    // Has to be set before the context is made below, because the bootstrap reads it then. The
    // vnd.sun.star.pathname prefix lets a plain system path stand where a file URL is expected.
    rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                        "vnd.sun.star.pathname:" + fromUtf8(programFolder) + "/fundamentalrc");
    auto* l = new LocalUno;
    l->context = cppu::defaultBootstrap_InitialComponentContext();
    auto factory = l->context->getServiceManager();
    l->invocation.set(factory->createInstanceWithContext("com.sun.star.script.Invocation", l->context),
                      UNO_QUERY_THROW);
    l->converter = script::Converter::create(l->context);
    l->reflection = reflection::theCoreReflection::get(l->context);
    // Set last, so a failure in a step above leaves local null: the caller gets null and the next
    // call starts again.
    local = l;
  } catch (const Exception&) {
  }
  return local;
}

struct Hash {
  size_t operator()(const OUString& s) const { return size_t(s.hashCode()); }
};

// A reflected method with its parameter types worked out in advance. A null method records that
// introspection found none under the name.
struct MethodInfo {
  Reference<reflection::XIdlMethod> method;
  std::vector<Type> parameters;
};

// Notes that the bridge went away: the office died or closed the pipe.
class DisposeListener : public cppu::WeakImplHelper1<lang::XEventListener> {
 public:
  // The flag is shared because the listener is reference-counted and may outlive the UnoBridge
  // that made it.
  explicit DisposeListener(std::shared_ptr<std::atomic<bool>> gone) : gone_(std::move(gone)) {}
  void SAL_CALL disposing(const lang::EventObject&) override { *gone_ = true; }

 private:
  std::shared_ptr<std::atomic<bool>> gone_;
};

// Holds one connection and the objects reached through it. The caller sees numbers only: lookup
// turns a member name into an id, invoke uses the id on a handle, and object results come back as
// new handles that stay until release or disconnect. The containers have no lock, so calls on one
// bridge must not overlap; gone_ is atomic because the listener may set it from another thread.
class UnoBridge final : public Bridge {
 public:
  explicit UnoBridge(LocalUno& local) : local_(local) {}
  ~UnoBridge() override { disconnect(); }

  // Opens the pipe, lays a URP bridge over it, fetches the office's component context and hands
  // out its service manager as a handle. serviceManager is written only on success.
  int32_t connect(const std::string& pipe, Handle& serviceManager) override {
    try {
      auto connection = connection::Connector::create(local_.context)->connect("pipe,name=" + fromUtf8(pipe));
      // The null last argument means that this side offers the office no named objects.
      bridge_ = bridge::BridgeFactory::create(local_.context)->createBridge("", "urp", connection, nullptr);
      *gone_ = false;
      // The flag went back to false just before, so what the listener reports from here on belongs
      // to the new bridge.
      Reference<lang::XComponent>(bridge_, UNO_QUERY_THROW)->addEventListener(new DisposeListener(gone_));
      Reference<uno::XComponentContext> remote(bridge_->getInstance("StarOffice.ComponentContext"),
                                               UNO_QUERY_THROW);
      Reference<lang::XMultiServiceFactory> manager(remote->getServiceManager(), UNO_QUERY_THROW);
      serviceManager = add(Any(manager));
      return hr::Ok;
    } catch (const connection::NoConnectException&) {
      // The pipe couldn't be opened, so there is no bridge to dispose, and lastError_ keeps its
      // earlier text.
      bridge_.clear();
      return hr::ServerExecFailure;
    } catch (const Exception& e) {
      lastError_ = toUtf8(e.Message);
      // The bridge may already stand when a later step fails, so it is taken down in full.
      disconnect();
      return hr::ServerExecFailure;
    }
  }

  // Can be called again: without a bridge it only drops the handles. names_ and ids_ stay, so an
  // id means the same member after another connect, and next_ carries on, so an old handle can't
  // hit a new object.
  void disconnect() override {
    if (bridge_.is()) {
      try {
        // Disposing also notifies DisposeListener, so gone_ turns true on an orderly end too.
        Reference<lang::XComponent>(bridge_, UNO_QUERY_THROW)->dispose();
      } catch (const Exception&) {
      }
      bridge_.clear();
    }
    // Releases into a disposed bridge go nowhere, which is what is wanted.
    objects_.clear();
  }

  // Checks that this object has the member, then gives the name an id that holds for the whole
  // bridge, not per object. Spellings that differ only in ASCII case share an id: if
  // "LockControllers" is the first name seen it gets 1, and "lockcontrollers" gets 1 later.
  int32_t lookup(Handle object, std::string_view name, int32_t& dispid) override {
    auto it = objects_.find(object);
    if (it == objects_.end()) return hr::Disconnected;
    OUString n = fromUtf8(name);
    OUString key = n.toAsciiLowerCase();
    try {
      if (!hasMember(it->second, n, key)) return hr::UnknownName;
    } catch (const lang::DisposedException& e) {
      lastError_ = toUtf8(e.Message);
      return hr::ServerUnavailable;
    } catch (const Exception& e) {
      lastError_ = toUtf8(e.Message);
      return hr::Exception;
    }
    auto id = ids_.find(key);
    if (id == ids_.end()) {
      // The id is the name's place in names_ counted from 1, so 0 is never handed out. The first
      // spelling seen is the one kept.
      names_.push_back(n);
      id = ids_.emplace(key, int32_t(names_.size())).first;
    }
    dispid = id->second;
    return hr::Ok;
  }

  int32_t invoke(Handle object, int32_t dispid, uint16_t kind, std::span<const Variant> args,
                 Variant& result) override {
    int32_t r = invokeMember(object, dispid, kind, args, result);
    // Whatever a call met, an office whose bridge went away is gone.
    return hr::failed(r) && *gone_ ? hr::ServerUnavailable : r;
  }

  // Tries the cheaper roads first: a struct's field, a method of the object's own interface, a
  // method learned from another object, and only then an invocation. When kind carries both Method
  // and PropertyGet, a method wins over a property of the same name. UNO exceptions end in the
  // handlers below and come back as codes.
  int32_t invokeMember(Handle object, int32_t dispid, uint16_t kind, std::span<const Variant> args,
                       Variant& result) {
    auto it = objects_.find(object);
    if (it == objects_.end()) return hr::Disconnected;
    if (dispid < 1 || dispid > int32_t(names_.size())) return hr::MemberNotFound;
    const OUString& name = names_[size_t(dispid - 1)];
    OUString key = name.toAsciiLowerCase();
    // This reference stays good while fromAny adds results to objects_, since an unordered_map
    // doesn't move its elements when it grows.
    Entry& e = it->second;
    try {
      if (e.value.getValueTypeClass() == uno::TypeClass_STRUCT)
        return invokeStruct(e, key, kind, args, result);
      if (kind & Method) {
        if (const MethodInfo* m = typedMethod(e, key)) return callMethod(*m, e.value, args, result);
        int32_t r = hr::Ok;
        if (callLearned(e, key, args, result, r)) return r;
      }
      Entry& inv = invocation(e);
      // Gives the real spelling of a name written in another case; empty means that the object has
      // no such member.
      OUString exact = inv.exact->getExactName(name);
      if (exact.isEmpty()) return hr::MemberNotFound;
      if ((kind & Method) && inv.inv->hasMethod(exact)) {
        // The method as introspection finds it on the object, called as on
        // the typed road, with the arguments converted here.
        const MethodInfo& m = introspectedMethod(inv, exact);
        if (!m.method.is()) return hr::MemberNotFound;
        // Stored for the next object handed out as the same interface, which then takes
        // callLearned and needs no invocation.
        learned_[learnedKey(e, key)] = m;
        return callMethod(m, e.value, args, result);
      }
      if (kind & PropertyPut) {
        if (args.empty()) return hr::BadParamCount;
        // The true says that the name is already exact. The property's declared type is fetched so
        // that the value can be converted here, as method arguments are.
        script::InvocationInfo info = inv.inv->getInfoForName(exact, true);
        inv.inv->setValue(exact, convert(toAny(args[0]), info.aType));
        return hr::Ok;
      }
      if ((kind & PropertyGet) && inv.inv->hasProperty(exact)) {
        result = fromAny(inv.inv->getValue(exact));
        return hr::Ok;
      }
      return hr::MemberNotFound;
    } catch (const reflection::InvocationTargetException& x) {
      // The called method itself threw, and the real exception sits inside this one.
      return failure(x.TargetException, x.Message);
    } catch (const lang::DisposedException& x) {
      lastError_ = toUtf8(x.Message);
      return hr::ServerUnavailable;
    } catch (const lang::IllegalArgumentException& x) {
      lastError_ = toUtf8(x.Message);
      return hr::TypeMismatch;
    } catch (const script::CannotConvertException& x) {
      lastError_ = toUtf8(x.Message);
      return hr::TypeMismatch;
    } catch (const beans::UnknownPropertyException& x) {
      lastError_ = toUtf8(x.Message);
      return hr::MemberNotFound;
    } catch (const Exception& x) {
      lastError_ = toUtf8(x.Message);
      // The remaining UNO exceptions: without a bridge they count as an office that can't be
      // reached.
      return bridge_.is() ? hr::Exception : hr::ServerUnavailable;
    }
  }

  // Builds a struct in this process from a type name such as "com.sun.star.beans.PropertyValue".
  // It starts with default members, which the caller fills through invoke with PropertyPut. A
  // known type that isn't a struct gives UnknownName too.
  int32_t makeStruct(std::string_view type, Handle& out) override {
    try {
      Reference<reflection::XIdlClass> c = local_.reflection->forName(fromUtf8(type));
      if (!c.is() || c->getTypeClass() != uno::TypeClass_STRUCT) return hr::UnknownName;
      Any value;
      c->createObject(value);
      out = add(value);
      return hr::Ok;
    } catch (const Exception& x) {
      lastError_ = toUtf8(x.Message);
      return hr::Exception;
    }
  }

  bool alive(Handle object) const override { return objects_.count(object) != 0; }

  // Drops the value together with its invocation and found methods. An unknown handle is ignored,
  // and the number isn't given out again.
  void release(Handle object) override { objects_.erase(object); }

  // Gives an empty string when the path can't be turned into a URL.
  std::string fileUrl(std::string_view absolutePath) override {
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(fromUtf8(absolutePath), url) != osl::FileBase::E_None)
      return {};
    return toUtf8(url);
  }

  std::string lastErrorText() const override { return lastError_; }

 private:
  // What stands behind one handle. inv and exact stay empty until invocation() is first called for
  // the entry; structs never need them.
  struct Entry {
    Any value;  // an interface or a struct
    Reference<script::XInvocation2> inv;
    Reference<beans::XExactName> exact;
    std::unordered_map<OUString, MethodInfo, Hash> methods;  // found by introspection
  };

  // Handles count up from 1, so 0 can stand for no object. The same object handed out twice gets
  // two handles, each to be released.
  Handle add(Any value) {
    Handle h = next_++;
    objects_.emplace(h, Entry{std::move(value), {}, {}, {}});
    return h;
  }

  // Makes the invocation on first need and keeps it in the entry, so code that uses inv or exact
  // has to come through here first.
  Entry& invocation(Entry& e) {
    if (!e.inv.is()) {
      Sequence<Any> material(&e.value, 1);
      e.inv.set(local_.invocation->createInstanceWithArguments(material), UNO_QUERY_THROW);
      e.exact.set(e.inv, UNO_QUERY_THROW);
    }
    return e;
  }

  // The method of the interface the object was handed out as, found once
  // per interface type: the same name always finds the same method there.
  const MethodInfo* typedMethod(const Entry& e, const OUString& key) {
    if (e.value.getValueTypeClass() != uno::TypeClass_INTERFACE) return nullptr;
    OUString type = e.value.getValueTypeName();
    auto t = methods_.find(type);
    if (t == methods_.end()) {
      std::unordered_map<OUString, MethodInfo, Hash> map;
      // Plain XInterface tells nothing of what the object can do, so its map stays empty and the
      // member is sought by introspection. An empty map is also stored for a type the reflection
      // doesn't know, so it is asked only once.
      if (type != "com.sun.star.uno.XInterface") {
        Reference<reflection::XIdlClass> c = local_.reflection->forName(type);
        if (c.is()) {
          const Sequence<Reference<reflection::XIdlMethod>> all = c->getMethods();
          // If two names differ only in case, the first one is kept.
          for (const auto& m : all) map.emplace(m->getName().toAsciiLowerCase(), methodInfo(m));
        }
      }
      t = methods_.emplace(type, std::move(map)).first;
    }
    auto m = t->second.find(key);
    // Points into methods_, whose inner maps don't change once stored, so the pointer lasts as
    // long as the bridge.
    return m == t->second.end() ? nullptr : &m->second;
  }

  // Joins interface type and lower-case member, as in
  // "com.sun.star.table.XCellRange|setdataarray".
  static OUString learnedKey(const Entry& e, const OUString& key) {
    return e.value.getValueTypeName() + "|" + key;
  }

  // A method that introspection found on another object handed out as the
  // same interface (a cell range's "setDataArray"), called on this one
  // without an invocation of its own: one per row would cost more than the
  // row. False when this object lacks the method's interface.
  bool callLearned(const Entry& e, const OUString& key, std::span<const Variant> args, Variant& result,
                   int32_t& r) {
    if (e.value.getValueTypeClass() != uno::TypeClass_INTERFACE) return false;
    auto it = learned_.find(learnedKey(e, key));
    if (it == learned_.end()) return false;
    try {
      // A true return means that r holds the outcome, even a failure code such as BadParamCount.
      // An InvocationTargetException isn't caught here but goes on to invokeMember, so a method
      // that threw isn't run a second time.
      r = callMethod(it->second, e.value, args, result);
      return true;
    } catch (const lang::IllegalArgumentException&) {
      return false;  // not this object's interface: introspection decides
    }
  }

  // Copies the parameter types out once, so callMethod needn't ask the reflection on each call. A
  // null m gives an info with a null method, which introspectedMethod keeps as its note that
  // nothing was found.
  static MethodInfo methodInfo(const Reference<reflection::XIdlMethod>& m) {
    MethodInfo info{m, {}};
    if (m.is())
      for (const auto& p : m->getParameterTypes())
        info.parameters.emplace_back(p->getTypeClass(), p->getName());
    return info;
  }

  const MethodInfo& introspectedMethod(Entry& e, const OUString& exact) {
    auto it = e.methods.find(exact);
    if (it == e.methods.end()) {
      Reference<reflection::XIdlMethod> m;
      // Needs e.inv, so the caller passes the entry that invocation() returned.
      Reference<beans::XIntrospectionAccess> access = e.inv->getIntrospection();
      if (access.is()) m = access->getMethod(exact, beans::MethodConcept::ALL);
      it = e.methods.emplace(exact, methodInfo(m)).first;
    }
    return it->second;
  }

  // Wants exactly as many arguments as the method has parameters; none are filled in. Only the
  // return value goes back to the caller.
  int32_t callMethod(const MethodInfo& m, const Any& object, std::span<const Variant> args, Variant& result) {
    if (args.size() != m.parameters.size()) return hr::BadParamCount;
    Sequence<Any> a(sal_Int32(args.size()));
    for (size_t i = 0; i < args.size(); ++i) {
      try {
        a.getArray()[i] = convert(toAny(args[i]), m.parameters[i]);
      } catch (const script::CannotConvertException& x) {
        // Caught here because the argument's number is known here: a failing second argument gives
        // "argument 2 as long: " and then the converter's own text.
        lastError_ = "argument " + std::to_string(i + 1) + " as " + toUtf8(m.parameters[i].getTypeName()) +
                     ": " + toUtf8(x.Message);
        return hr::TypeMismatch;
      }
    }
    result = fromAny(m.method->invoke(object, a));
    return hr::Ok;
  }

  // Finds a struct's field by its lower-case name, from a map made once per struct type. The
  // reference is empty when there is no such field.
  Reference<reflection::XIdlField2> structField(const Any& value, const OUString& key) {
    OUString type = value.getValueTypeName();
    auto t = fields_.find(type);
    if (t == fields_.end()) {
      std::unordered_map<OUString, Reference<reflection::XIdlField2>, Hash> map;
      Reference<reflection::XIdlClass> c = local_.reflection->forName(type);
      if (c.is())
        for (const auto& f : c->getFields())
          map.emplace(f->getName().toAsciiLowerCase(), Reference<reflection::XIdlField2>(f, UNO_QUERY));
      t = fields_.emplace(type, std::move(map)).first;
    }
    auto f = t->second.find(key);
    return f == t->second.end() ? Reference<reflection::XIdlField2>() : f->second;
  }

  // Asks in the same order as invokeMember, so a lookup doesn't make an invocation for a method
  // that the call can reach without one.
  bool hasMember(Entry& e, const OUString& name, const OUString& key) {
    if (e.value.getValueTypeClass() == uno::TypeClass_STRUCT) return structField(e.value, key).is();
    if (typedMethod(e, key)) return true;
    if (e.value.getValueTypeClass() == uno::TypeClass_INTERFACE && learned_.count(learnedKey(e, key)))
      return true;
    return !invocation(e).exact->getExactName(name).isEmpty();
  }

  int32_t invokeStruct(Entry& e, const OUString& key, uint16_t kind, std::span<const Variant> args,
                       Variant& result) {
    Reference<reflection::XIdlField2> f = structField(e.value, key);
    if (!f.is()) return hr::MemberNotFound;
    if (kind & PropertyPut) {
      if (args.empty()) return hr::BadParamCount;
      Reference<reflection::XIdlClass> t = f->getType();
      Any v = toAny(args[0]);
      // A field declared as any takes the value as it is; others get it in their own type.
      if (t->getTypeClass() != uno::TypeClass_ANY) v = convert(v, Type(t->getTypeClass(), t->getName()));
      // Writes into e.value itself, so the handle now stands for the changed struct.
      f->set(e.value, v);
      return hr::Ok;
    }
    if (kind & PropertyGet) {
      result = fromAny(f->get(e.value));
      return hr::Ok;
    }
    return hr::MemberNotFound;
  }

  // Turns what a called method threw into a code. The text becomes the exception's type name and
  // message; if target holds no UNO exception, the outer message serves. Types are compared
  // exactly, so while the bridge stands, an exception derived from one of the two named here comes
  // back as hr::Exception.
  int32_t failure(const Any& target, const OUString& message) {
    Exception x;
    if (target >>= x) lastError_ = toUtf8(target.getValueTypeName()) + ": " + toUtf8(x.Message);
    else lastError_ = toUtf8(message);
    if (target.getValueType() == cppu::UnoType<lang::DisposedException>::get() || !bridge_.is())
      return hr::ServerUnavailable;
    if (target.getValueType() == cppu::UnoType<lang::IllegalArgumentException>::get())
      return hr::TypeMismatch;
    return hr::Exception;
  }

  // Gives value the type that a parameter, property or field wants, and throws when it can't.
  Any convert(const Any& value, const Type& type) {
    if (value.getValueType() == type || type.getTypeClass() == uno::TypeClass_ANY) return value;
    if (type.getTypeClass() == uno::TypeClass_INTERFACE &&
        value.getValueTypeClass() == uno::TypeClass_INTERFACE) {
      // An object handed out as one interface, passed as another.
      Reference<XInterface> x(*static_cast<XInterface* const*>(value.getValue()));
      // A null object has no interface to ask for and goes on as null.
      if (!x.is()) return Any(x);
      Any q = x->queryInterface(type);
      // callLearned takes this exception as the sign to fall back on introspection; on the other
      // roads it ends as TypeMismatch in invokeMember.
      if (!q.hasValue()) throw lang::IllegalArgumentException("no interface " + type.getTypeName(), x, 0);
      return q;
    }
    if (!value.hasValue()) {
      // Nothing given where a sequence, struct or object is wanted: its empty value.
      Any empty;
      // A null source makes the type's default: 0 for a number, an empty text, a struct with
      // default members.
      uno_type_any_construct(&empty, nullptr, type.getTypeLibType(), nullptr);
      return empty;
    }
    // The converter checks ranges: 70000 for a short throws CannotConvertException, while 5 for a
    // double becomes 5.0.
    return local_.converter->convertTo(value, type);
  }

  // Picks the UNO type from the Variant's own tag; the fit to the wanted type follows in convert.
  // An unknown tag gives an empty Any, which convert turns into a default value.
  Any toAny(const Variant& v) {
    switch (v.vt) {
      case VT_EMPTY: return Any();
      case VT_I2: return Any(sal_Int16(v.lVal));
      case VT_I4: return Any(sal_Int32(v.lVal));
      // A UNO byte is signed, so 200 goes out as -56. fromAny hands back -56, and StoreResult
      // makes it 200 again.
      case VT_UI1: return Any(sal_Int8(v.lVal));
      case VT_R4: return Any(float(v.dblVal));
      case VT_R8:
      case VT_DATE:
      case VT_CY: return Any(v.dblVal);
      case VT_BSTR: return Any(fromUtf8(v.bstrVal));
      case VT_BOOL: return Any(v.lVal != 0);
      case VT_DISPATCH: {
        // Handle 0 or a released one isn't found and becomes a null object, not an error.
        auto it = objects_.find(v.lVal);
        return it == objects_.end() ? Any(Reference<XInterface>()) : it->second.value;
      }
      default:
        if (v.vt & VT_ARRAY) {
          // Elements keep their own types, and nested arrays become nested sequences: two rows go
          // out as a sequence of two Any, each with a sequence inside. The converter then shapes
          // this to the declared type.
          Sequence<Any> s(sal_Int32(v.parray.size()));
          for (size_t i = 0; i < v.parray.size(); ++i) s.getArray()[i] = toAny(v.parray[i]);
          return Any(s);
        }
        return Any();
    }
  }

  // The way back from toAny, chosen by the Any's actual type. Structs and objects, also those
  // inside a sequence, go into objects_ under new handles that the caller has to release.
  Variant fromAny(const Any& a) {
    Variant v;
    switch (a.getValueTypeClass()) {
      case uno::TypeClass_VOID: break;
      case uno::TypeClass_BOOLEAN: v = Variant::boolean(*static_cast<const sal_Bool*>(a.getValue())); break;
      case uno::TypeClass_BYTE:
        v.vt = VT_UI1;
        v.lVal = *static_cast<const sal_Int8*>(a.getValue());
        break;
      case uno::TypeClass_SHORT: v = Variant::i2(*static_cast<const sal_Int16*>(a.getValue())); break;
      case uno::TypeClass_UNSIGNED_SHORT:
        // Widened to 32 bits, because 65535 doesn't fit a signed 16-bit value.
        v = Variant::i4(*static_cast<const sal_uInt16*>(a.getValue()));
        break;
      case uno::TypeClass_LONG:
      // UNO stores an enum as a 32-bit integer, so both are read alike.
      case uno::TypeClass_ENUM: v = Variant::i4(*static_cast<const sal_Int32*>(a.getValue())); break;
      case uno::TypeClass_UNSIGNED_LONG: {
        sal_uInt32 u = *static_cast<const sal_uInt32*>(a.getValue());
        // 2147483647 is the last value that stays an integer; 4294967295 comes back as a double.
        v = u > 0x7FFFFFFFu ? Variant::r8(u) : Variant::i4(sal_Int32(u));
        break;
      }
      // A double holds whole numbers exactly up to 2^53; larger ones may be rounded.
      case uno::TypeClass_HYPER: v = Variant::r8(double(*static_cast<const sal_Int64*>(a.getValue()))); break;
      case uno::TypeClass_UNSIGNED_HYPER:
        v = Variant::r8(double(*static_cast<const sal_uInt64*>(a.getValue())));
        break;
      case uno::TypeClass_FLOAT:
        v.vt = VT_R4;
        v.dblVal = *static_cast<const float*>(a.getValue());
        break;
      case uno::TypeClass_DOUBLE: v = Variant::r8(*static_cast<const double*>(a.getValue())); break;
      case uno::TypeClass_CHAR:
        v = Variant::str(toUtf8(OUString(*static_cast<const sal_Unicode*>(a.getValue()))));
        break;
      case uno::TypeClass_STRING:
        v = Variant::str(toUtf8(*static_cast<const OUString*>(a.getValue())));
        break;
      case uno::TypeClass_TYPE:
        v = Variant::str(toUtf8(static_cast<const Type*>(a.getValue())->getTypeName()));
        break;
      case uno::TypeClass_STRUCT:
      // The entry gets its own copy of the struct. A field put through the handle changes that
      // copy, which reaches an office object only when it is passed back in a call or property.
      case uno::TypeClass_EXCEPTION: v = Variant::object(add(a)); break;
      case uno::TypeClass_INTERFACE: {
        Reference<XInterface> x(a, UNO_QUERY);
        // add gets a, not x, because a still carries the interface type it was handed out as,
        // which typedMethod goes by. x only shows whether the object is null.
        v = Variant::object(x.is() ? add(a) : 0);
        break;
      }
      case uno::TypeClass_SEQUENCE: {
        // Element by element, whatever the element type.
        const uno_Sequence* seq = *static_cast<uno_Sequence* const*>(a.getValue());
        typelib_TypeDescription* td = nullptr;
        // Takes a hold on the description that has to be given back after the loop. element
        // belongs to td, so td is released last.
        a.getValueType().getDescription(&td);
        typelib_TypeDescriptionReference* element =
            reinterpret_cast<typelib_IndirectTypeDescription*>(td)->pType;
        typelib_TypeDescription* etd = nullptr;
        TYPELIB_DANGER_GET(&etd, element);
        std::vector<Variant> list;
        // Elements lie nSize bytes apart: with 4-byte longs, index 3 starts at byte 12. Each goes
        // through fromAny in an Any of its own, so nested sequences become nested arrays.
        for (sal_Int32 i = 0; i < seq->nElements; ++i)
          list.push_back(fromAny(Any(seq->elements + size_t(i) * size_t(etd->nSize), element)));
        TYPELIB_DANGER_RELEASE(etd);
        typelib_typedescription_release(td);
        v = Variant::array(std::move(list));
        break;
      }
      default: break;
    }
    return v;
  }

  LocalUno& local_;
  Reference<bridge::XBridge> bridge_;
  // Set by DisposeListener and read by invoke.
  std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
  std::unordered_map<Handle, Entry> objects_;
  Handle next_ = 1;
  // names_ holds the spelling at place id - 1, ids_ the id by lower-case name. lookup extends both
  // together.
  std::vector<OUString> names_;
  std::unordered_map<OUString, int32_t, Hash> ids_;
  // Keyed by interface type name, then by lower-case method name.
  std::unordered_map<OUString, std::unordered_map<OUString, MethodInfo, Hash>, Hash> methods_;
  std::unordered_map<OUString, MethodInfo, Hash> learned_;  // "type|member" → method
  std::unordered_map<OUString, std::unordered_map<OUString, Reference<reflection::XIdlField2>, Hash>, Hash>
      fields_;
  // The last failure that came with a text. A later success doesn't clear it, and a plain
  // BadParamCount leaves it as it was.
  std::string lastError_;
};

}  // namespace
}  // namespace vantodoc

// C linkage gives the symbol an unmangled name. Each successful call makes a new bridge that
// belongs to the caller, and all of them share the one LocalUno. Null means that no bridge could
// be made.
extern "C" __attribute__((visibility("default"))) vantodoc::Bridge* vantodoc_make_bridge(
    const char* programFolder) {
  try {
    vantodoc::LocalUno* local = vantodoc::localUno(programFolder ? programFolder : "");
    return local ? new vantodoc::UnoBridge(*local) : nullptr;
  } catch (...) {
    // No C++ exception may leave through the C interface.
    return nullptr;
  }
}
