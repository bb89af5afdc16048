// Text in the 8-bit code page of DVR and file texts (a setting, default
// "CP1252"), converted with iconv. All functions are thread-safe.
#pragma once

#include <QByteArray>
#include <QString>

// Sets the code page by its iconv name. A name iconv does not know falls
// back to Latin-1 ("ISO-8859-1") with a warning.
void SetCodePage(const QByteArray& name);
// The code page in use.
QByteArray CodePageName();

// Characters the code page cannot hold become '?'.
QByteArray ToCodePage(const QString& text);
// Reads a fixed-width field: up to maxLength bytes, stopping at the first NUL.
// Bytes the code page does not define become U+FFFD. Null data gives "".
QString FromCodePage(const char* data, int maxLength);
inline QString FromCodePage(const QByteArray& bytes) { return FromCodePage(bytes.constData(), bytes.size()); }
// The longest start of text whose code-page bytes fit in maxBytes; a
// character is never cut (a surrogate pair stays whole).
QString FitCodePageBytes(const QString& text, int maxBytes);

// Folder and file paths kept in fixed-width text fields (the snapshot folder
// and the language file of the options) are UTF-8 whatever the code page, so
// every path the file system allows survives. Writes at most size - 1 bytes
// and a terminating NUL, never cutting a character; false when the path had
// to be cut.
bool StorePathField(char* field, int size, const QString& path);
// Reads such a field: as UTF-8 when its bytes are valid UTF-8, else through
// the code page (a value written before paths were kept as UTF-8).
QString ReadPathField(const char* data, int maxLength);
