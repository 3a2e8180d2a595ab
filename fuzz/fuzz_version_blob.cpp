// Any bytes as the embedded version resource.
#include "platform.h"
#include "versioninfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray blob =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        VersionDataFromBlob(blob);
    } catch (const platform::OsError&) {
    }
    FormatShortVersion(FileVersionFromBlob(blob));
    return 0;
}
