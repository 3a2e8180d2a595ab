// Any bytes as settings.ini: reading either refuses them with FileError or keeps them, and
// what is written reads back to the same content.
#include "fileio.h"
#include "settingsfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    SettingsFile first(QStringLiteral("/nonexistent/settings.ini"), nullptr);
    try {
        first.parse(bytes);
    } catch (const FileError&) {
        return 0;
    }
    first.ReadInteger(QStringLiteral("Settings"), QStringLiteral("Period"), 600);
    first.ReadInteger(QStringLiteral("Settings"), QStringLiteral("Delay"), 3);
    const QByteArray written = first.serialize();

    SettingsFile second(QStringLiteral("/nonexistent/settings.ini"), nullptr);
    try {
        second.parse(written);
    } catch (const FileError&) {
        std::abort(); // we wrote something we cannot read
    }
    if (second.serialize() != written)
        std::abort();
    return 0;
}
