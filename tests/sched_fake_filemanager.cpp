// A stand-in for the desktop's file manager on a private session bus: owns
// org.freedesktop.FileManager1 and appends each ShowItems call's URIs to a file.
// With "--hang" it takes ten seconds to answer.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QThread>

#include <cstdio>

class FileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    FileManager(QString record, bool hang) : m_record(std::move(record)), m_hang(hang) {}

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        if (m_hang)
            QThread::sleep(10);
        QFile file(m_record);
        if (file.open(QIODevice::Append))
            file.write(uris.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

private:
    QString m_record;
    bool m_hang;
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    FileManager fm(args.at(1), args.contains(QStringLiteral("--hang")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fm,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "sched_fake_filemanager.moc"
