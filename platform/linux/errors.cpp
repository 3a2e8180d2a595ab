#include "platform.h"

#include <cerrno>
#include <cstring>

namespace platform {

int LastError()
{
    return errno;
}

QString SystemErrorText(int code)
{
    char buf[256];
    // GNU strerror_r may return a static string instead of filling buf.
    const char* text = strerror_r(code, buf, sizeof buf);
    return QString::fromLocal8Bit(text);
}

namespace {
std::string osErrorMessage(int code)
{
    return QStringLiteral("System Error.  Code: %1.\n%2")
        .arg(code)
        .arg(SystemErrorText(code))
        .toStdString();
}
} // namespace

OsError::OsError(int code) : std::runtime_error(osErrorMessage(code)), m_code(code) {}

} // namespace platform
