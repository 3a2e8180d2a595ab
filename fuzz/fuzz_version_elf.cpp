// Any bytes as an executable file: the version-resource reader must fail cleanly.
#include "platform.h"
#include "versioninfo.h"

#include <QCoreApplication>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path =
        QStringLiteral("/dev/shm/brisklet-fuzz-elf-%1").arg(QCoreApplication::applicationPid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        ReadExeVersionData(path);
    } catch (const platform::OsError&) {
    }
    GetFileVersion(path);
    return 0;
}
