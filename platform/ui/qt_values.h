#pragma once
// The program's texts and colours as Qt takes them, for the Qt back end.

#include <QColor>
#include <QString>
#include <cstdint>
#include <string>

namespace ui {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

// A colour of the runtime, 0x00BBGGRR.
inline QColor colorOf(uint32_t bgr) {
  return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

}  // namespace ui
