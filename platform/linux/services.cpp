#include "platform.h"

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <memory>
#include <system_error>
#include <thread>

namespace platform {

namespace {

constexpr char kStandardSystemBus[] = "unix:path=/run/dbus/system_bus_socket";
constexpr char kUnitListSignature[] = "a(ssssssouso)";

// What the asking thread hands back; shared so a thread that outlives its caller's
// deadline still writes somewhere valid.
struct Query
{
    QMutex mutex;
    QWaitCondition done;
    bool finished = false;
    bool ok = false;
    QStringList names;
};

QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QString::fromLatin1(kStandardSystemBus) : address;
}

// True when the reply says the manager could not be reached at all, as opposed to a
// manager that answered with a refusal.
bool unreachable(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return reply.type() != QDBusMessage::ReplyMessage;
    static const char* const kNoManager[] = {
        "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
        "org.freedesktop.DBus.Error.NoReply",        "org.freedesktop.DBus.Error.Timeout",
        "org.freedesktop.DBus.Error.TimedOut",       "org.freedesktop.DBus.Error.Disconnected",
        "org.freedesktop.DBus.Error.NoServer",       "org.freedesktop.DBus.Error.NoNetwork",
    };
    for (const char* name : kNoManager) {
        if (reply.errorName() == QLatin1String(name))
            return true;
    }
    return false;
}

// Running *.service units from a ListUnits reply, in the reply's order. False when the
// manager could not be reached; a manager that answered otherwise lists nothing.
bool parseUnits(const QDBusMessage& reply, QStringList* names)
{
    if (unreachable(reply))
        return false;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.signature() != QLatin1String(kUnitListSignature))
        return true;
    const auto arg = reply.arguments().constFirst().value<QDBusArgument>();
    static const QLatin1String suffix(".service");
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name, description, load, active, sub, following, jobType;
        QDBusObjectPath unitPath, jobPath;
        uint jobId = 0;
        arg.beginStructure();
        arg >> name >> description >> load >> active >> sub >> following >> unitPath >> jobId >>
            jobType >> jobPath;
        arg.endStructure();
        if (sub == QLatin1String("running") && name.endsWith(suffix) && name.size() > suffix.size())
            names->append(name.left(name.size() - suffix.size()));
    }
    arg.endArray();
    return true;
}

void ask(const QString& address, int timeoutMs, const std::shared_ptr<Query>& query)
{
    static QAtomicInteger<quint64> serial;
    const QString connectionName =
        QStringLiteral("brisklet-services-%1").arg(serial.fetchAndAddRelaxed(1));
    QStringList names;
    bool ok = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
        if (bus.isConnected()) {
            const QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.systemd1"),
                QStringLiteral("/org/freedesktop/systemd1"),
                QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("ListUnits"));
            ok = parseUnits(bus.call(call, QDBus::Block, timeoutMs), &names);
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);

    const QMutexLocker lock(&query->mutex);
    query->ok = ok;
    query->names = std::move(names);
    query->finished = true;
    query->done.wakeAll();
}

} // namespace

bool ListRunningServices(QStringList* names, int timeoutMs)
{
    // Connecting says "Hello" to the bus without a time-out of its own, so the whole
    // exchange runs on a worker thread that the caller waits for at most timeoutMs.
    auto query = std::make_shared<Query>();
    try {
        std::thread(ask, systemBusAddress(), timeoutMs, query).detach();
    } catch (const std::system_error&) {
        return false; // no thread to ask with: as good as no bus
    }
    const QDeadlineTimer deadline(timeoutMs);
    const QMutexLocker lock(&query->mutex);
    while (!query->finished) {
        if (!query->done.wait(&query->mutex, deadline))
            break;
    }
    if (!query->finished || !query->ok)
        return false;
    names->append(query->names);
    return true;
}

} // namespace platform
