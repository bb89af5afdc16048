// What a save chooser does to the typed name when the operator picks another
// file type: the name's extension (from its last dot) becomes the one of the
// chosen filter (the four characters from the last dot of its pattern, ".cfg"
// or ".htm"). A filter whose pattern has no dot or a wildcard extension
// ("All Files") changes nothing; a name without an extension gets it.
#pragma once

#include <QString>

// filter in Qt's form, "Config Files(.cfg) (*.cfg)", or a bare pattern.
QString FileDialogTypeHook(const QString& name, const QString& filter);
