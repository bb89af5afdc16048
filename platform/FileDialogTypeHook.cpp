/*
 * Swaps the extension of the typed name for the one taken from the chosen filter's pattern,
 * leaving the name alone when the pattern gives no usable extension.
 */
#include "platform/FileDialogTypeHook.h"

QString FileDialogTypeHook(const QString& name, const QString& filter)
{
    // The pattern: the text in the last parentheses, else the whole filter.
    QString pattern = filter;
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    if (open >= 0 && close > open)
        pattern = filter.mid(open + 1, close - open - 1);
    const qsizetype dot = pattern.lastIndexOf(u'.');
    if (dot < 0)
        return name;
    // Takes the dot and up to three characters: "*.cfg" gives ".cfg", "*.html" gives ".htm", and
    // "*.*" gives ".*", which is refused. A lone "." is too short.
    const QString extension = pattern.mid(dot, 4);
    if (extension.size() < 2 || extension.contains(u'*') || extension.contains(u'?') || extension.contains(u' '))
        return name;
    const qsizetype nameDot = name.lastIndexOf(u'.');
    const qsizetype slash = name.lastIndexOf(u'/');
    // A dot before the last slash belongs to a folder, so "dir.v2/clip" becomes "dir.v2/clip.cfg".
    if (nameDot < 0 || nameDot < slash)
        return name + extension;
    return name.left(nameDot) + extension;
}
