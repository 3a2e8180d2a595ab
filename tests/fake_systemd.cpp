// A stand-in for systemd's manager on a private bus: answers ListUnits with the units
// named on the command line ("name:active:sub" each). With --hang it never answers; with
// --deny it answers with an access-denied error.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <cstdio>

// One row of a ListUnits reply, with its fields in the order of the D-Bus structure: six strings,
// an object path, a uint, a string and an object path.
struct Unit
{
    QString name, description, load, active, sub, following;
    QDBusObjectPath path;
    uint jobId = 0;
    QString jobType;
    QDBusObjectPath jobPath;
};
Q_DECLARE_METATYPE(Unit)

QDBusArgument& operator<<(QDBusArgument& arg, const Unit& u)
{
    // This order must stay the same as in operator>>, since it fixes the reply's D-Bus signature.
    arg.beginStructure();
    arg << u.name << u.description << u.load << u.active << u.sub << u.following << u.path
        << u.jobId << u.jobType << u.jobPath;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Unit& u)
{
    arg.beginStructure();
    arg >> u.name >> u.description >> u.load >> u.active >> u.sub >> u.following >> u.path >>
        u.jobId >> u.jobType >> u.jobPath;
    arg.endStructure();
    return arg;
}

class Manager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")

public:
    QList<Unit> units;
    bool hang = false;
    bool deny = false;

public slots:
    QList<Unit> ListUnits()
    {
        // With a delayed reply QtDBus discards the returned list, so the caller waits until its
        // own timeout. After sendErrorReply the list is not sent either. When both flags are
        // given, hang wins.
        if (hang)
            setDelayedReply(true); // and never reply
        else if (deny)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not for you"));
        return units;
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Unit>();
    qDBusRegisterMetaType<QList<Unit>>();

    Manager manager;
    // mid(1) skips the program name; the flags may stand anywhere among the unit arguments.
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--hang")) {
            manager.hang = true;
            continue;
        }
        if (arg == QLatin1String("--deny")) {
            manager.deny = true;
            continue;
        }
        const QStringList parts = arg.split(QLatin1Char(':'));
        // Anything else must split into exactly three parts: "a.service:active" (two) or "a:b:c:d"
        // (four) ends the program with code 2 before it touches the bus.
        if (parts.size() != 3)
            return 2;
        Unit u;
        u.name = parts[0];
        u.description = QStringLiteral("Unit ") + parts[0];
        u.load = QStringLiteral("loaded");
        u.active = parts[1];
        u.sub = parts[2];
        // Paths are numbered by position, so the first unit gets
        // "/org/freedesktop/systemd1/unit/u0" and the second u1.
        u.path = QDBusObjectPath(
            QStringLiteral("/org/freedesktop/systemd1/unit/u%1").arg(manager.units.size()));
        // Job id 0 with the path "/" describes a unit that has no pending job.
        u.jobPath = QDBusObjectPath(QStringLiteral("/"));
        manager.units.append(u);
    }

    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/systemd1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.systemd1"))) {
        // If either registration fails, the bus's last error goes to stderr and the program exits
        // with code 1.
        std::fprintf(stderr, "fake_systemd: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // The fixture's startManager waits for exactly this line. The flush is needed because stdout
    // to a pipe is buffered.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_systemd.moc"
