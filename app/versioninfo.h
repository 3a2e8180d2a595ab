// The program's identity, read from the version resource the build embeds in the
// executable (resources/version.ini).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

struct TEXEVersionData
{
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
};

// The string table of the first translation of `fileName`'s version resource. Value
// names and the table key match without regard to case; a missing value leaves its
// field empty. Throws platform::OsError when the file has no readable resource or no
// translation table.
TEXEVersionData ReadExeVersionData(const QString& fileName);

// The same, from the resource's bytes as the build embeds them (resources/version.ini).
TEXEVersionData VersionDataFromBlob(const QByteArray& blob);

// The most significant 32 bits of the fixed file version (major << 16 | minor), or all
// ones when the file has none.
uint32_t GetFileVersion(const QString& fileName);

uint32_t FileVersionFromBlob(const QByteArray& blob);

// "%d.%d" of the two halves of a GetFileVersion result.
QString FormatShortVersion(uint32_t fileVersionMS);

// Fills AppCompany, AppProduct, ShortVersion and AppTitle from `exePath`. Throws like
// ReadExeVersionData; the strings stay empty then.
void SetUpIdentity(const QString& exePath);
