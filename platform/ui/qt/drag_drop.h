#pragma once
// Dragging between controls with the program's own identifiers: a source
// control starts a drag of its identifier when the mouse moves with the left
// button held, and a target control takes a drag whose identifier it names
// (other drags, such as text, go on to the widget as before).

#include <functional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

namespace ui {

// The mime type of a drag of the program's own; its data is the identifier.
extern const char* const kDragMime;

void makeDragSource(QWidget* w, std::string dragId);

// `dropped` gets the identifier; true when the program took it.
void makeDropTarget(QWidget* w, std::vector<std::string> dropIds,
                    std::function<bool(const std::string&)> dropped);

}  // namespace ui
