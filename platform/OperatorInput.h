// The events by which an operator acts on a window: mouse buttons and moves,
// wheel, keys and shortcuts, text from an input method, context menus,
// touch, tablet, drag and drop. What keeps input from the program (a busy
// wait, a locked console) filters these.
#pragma once

#include <QEvent>

bool IsOperatorInput(QEvent::Type type);
