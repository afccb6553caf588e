/*
 * Ties an event filter to a widget and records it in a dynamic property, from which find gets it
 * back. Init claims a slot, eventFilter passes the widget's events to WindowProc, and Kill undoes
 * both steps.
 */
#include "app/theme/callback.h"

#include <QEvent>
#include <QVariant>

namespace theme {

QByteArray XPCallbackClass::slotProperty(int slot) {
  QByteArray name("xCallBackClassProp");
  if (slot > 0) name += QByteArray::number(slot);
  return name;
}

XPCallbackClass* XPCallbackClass::find(const QObject* window, int slot) {
  if (!window || slot < 0 || slot >= kSlots) return nullptr;
  return qobject_cast<XPCallbackClass*>(window->property(slotProperty(slot)).value<QObject*>());
}

XPCallbackClass::XPCallbackClass() = default;

XPCallbackClass::~XPCallbackClass() { Kill(); }

// Reads WNDHANDLE, so Init must set it first. With slots 0 and 2 taken it returns 1; with none
// free, -1.
int XPCallbackClass::FindFreeSlot() const {
  const QList<QByteArray> names = WNDHANDLE->dynamicPropertyNames();
  for (int n = 0; n < kSlots; ++n)
    if (!names.contains(slotProperty(n))) return n;
  return -1;
}

bool XPCallbackClass::Init(QObject* window) {
  if (!window || attached()) return false;
  WNDHANDLE = window;
  int slot = FindFreeSlot();
  if (slot < 0) {
    // Never take over the property of the object that holds a slot.
    WNDHANDLE = nullptr;
    return false;
  }
  PROPNUM = slot;
  window->setProperty(slotProperty(slot), QVariant::fromValue<QObject*>(this));
  window->installEventFilter(this);
  return true;
}

void XPCallbackClass::Kill() {
  // The QPointer turns null when the widget dies first, leaving nothing to undo.
  if (!WNDHANDLE) return;
  WNDHANDLE->removeEventFilter(this);
  // An invalid QVariant removes the property, so FindFreeSlot sees the slot as free; PROPNUM keeps
  // its old number.
  WNDHANDLE->setProperty(slotProperty(PROPNUM), QVariant());
  WNDHANDLE = nullptr;
}

bool XPCallbackClass::eventFilter(QObject* watched, QEvent* event) {
  if (watched != WNDHANDLE) return false;
  return WindowProc(watched, event);
}

}  // namespace theme
