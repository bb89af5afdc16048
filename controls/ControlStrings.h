// Texts of the string table as the controls read them (tooltips by string
// id). The program installs its language lookup at start; until then, and for
// ids it does not know, the text is empty.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

#include <functional>

using ControlStringLoader = std::function<QString(UINT id)>;

// Installs the lookup (an empty function removes it). UI thread.
void SetControlStringLoader(ControlStringLoader loader);

// The current text of a string id, read anew at every call.
QString LoadControlString(UINT id);
