// The fields every request to the maker's web server starts with, and their providers.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// "<name> (Version <major>.<minor>, Build <build>, <64-bit|32-bit> Edition)", with
// " Service Pack <n>" after the name when the system reports one.
QString OsDescription();

// "ll-CC" of the user's locale as it was when the program started; "xx" when the locale
// has no language or no country.
QString LocaleTag();

// An identifier of this installation for this program: a keyed hash of /etc/machine-id,
// written like a GUID, so the machine's own id never leaves the machine. Empty when the
// file is absent; raises std::runtime_error when it exists but cannot be read or holds no
// valid id.
QString MachineId();

// MD5 of the text, one byte per UTF-16 code unit (anything above 127 becomes "?"), as 32
// upper-case hexadecimal digits.
QString TextDigestHex(const QString& text);

// "cmd=" + command, then the first `count` (at most five) common fields in their order:
// appname, version, os, local, guid.
QStringList CommonRequestFields(const QString& command, int count);

// --- test hook ---
// The locale LocaleTag reports, in place of the one captured at start.
void SetStartLocaleForTest(const QLocale& locale);
