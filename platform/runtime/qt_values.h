#pragma once
// The program's texts and colours as Qt takes them, for the layers that
// draw with Qt (the window back end, the report renderer); header-only, as
// the runtime itself links no Qt GUI module.

#include <QColor>
#include <QString>
#include <cstdint>
#include <string>

inline QString q(const std::string& s) { return QString::fromStdString(s); }

// A colour of the runtime, 0x00BBGGRR.
inline QColor colorOf(uint32_t bgr) {
  return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}
