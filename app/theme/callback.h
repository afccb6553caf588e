#pragma once
// An object that receives the events of a widget in a handler of its own,
// while up to eight such objects share one widget. Each holds a slot, 0 to
// 7, and is found again from the widget under that slot's property
// ("xCallBackClassProp", "xCallBackClassProp1" … "xCallBackClassProp7").
//
// The objects are event filters, so, unlike replaced window procedures,
// they may be detached in any order: the others keep receiving events and
// keep their slots. An object detaches itself when it is destroyed and lets
// go when its widget is destroyed first.

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QEvent;

namespace theme {

class XPCallbackClass : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSlots = 8;
  static QByteArray slotProperty(int slot);
  // The object holding `slot` on the widget; null when none does.
  static XPCallbackClass* find(const QObject* window, int slot);

  XPCallbackClass();
  ~XPCallbackClass() override;

  // Attaches to the widget in its first free slot; false, and nothing is
  // changed, when all eight are taken or the object is attached already.
  bool Init(QObject* window);
  void Kill();

  bool attached() const { return !WNDHANDLE.isNull(); }
  int slot() const { return PROPNUM; }
  QObject* window() const { return WNDHANDLE; }

 protected:
  // The object's handling of every event of its widget: true consumes it,
  // false passes it on to the widget (and to the objects attached before).
  virtual bool WindowProc(QObject* window, QEvent* event) = 0;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int FindFreeSlot() const;

  int PROPNUM = -1;
  QPointer<QObject> WNDHANDLE;
};

}  // namespace theme
