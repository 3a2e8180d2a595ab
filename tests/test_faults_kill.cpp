/*
 * Kills a saving process at random moments and checks that the file it was replacing always holds
 * one of two complete versions. versions() builds both versions as bytes, writes version A through
 * the program's own writer, and times that save. The SAVER helper is then sent "go" once per
 * round; it answers with the pid of a fresh child that saves in a loop. The test sleeps a random
 * fraction of three save times, kills that child with SIGKILL, and waits for the helper to report
 * the signal. After each kill it reads the file and lists the folder, counting which version it
 * found.
 */
#include "faults_fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace {

// A missing or unreadable file reads as "<missing>", so the comparisons with the two versions fail
// instead of matching an empty array.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The two versions the saver writes, as bytes on disk; version A is also saved to `path`
// through the program's own writer, and `saveUs` is how long that took.
void versions(bool list, const QString& path, QByteArray* a, QByteArray* b, qint64* saveUs)
{
    QElapsedTimer timer;
    // List case: two models filled with different tags give two lists; only A goes to disk.
    if (list) {
        ScheduleModel ga;
        ScheduleModel gb;
        faultsFillList(ga, 'a');
        faultsFillList(gb, 'b');
        timer.start();
        Kaydet(path, ga);
        *saveUs = timer.nsecsElapsed() / 1000;
        *a = EncodeList(ga);
        *b = EncodeList(gb);
        return;
    }
    // Settings case: both objects point at `path`, but only sa is written, so only version A
    // reaches the disk.
    SettingsFile sa(path, nullptr);
    SettingsFile sb(path, nullptr);
    sa.parse(faultsSettingsText('a'));
    sb.parse(faultsSettingsText('b'));
    timer.start();
    // Writing Period back with its own value makes sa save the whole file, and only that save is
    // timed.
    sa.WriteString(QStringLiteral("Settings"), QStringLiteral("Period"),
                   sa.ReadString(QStringLiteral("Settings"), QStringLiteral("Period"), {}));
    *saveUs = timer.nsecsElapsed() / 1000;
    *a = sa.serialize();
    *b = sb.serialize();
}

} // namespace

class TestFaultsKill : public QObject
{
    Q_OBJECT

private slots:
    // SIGKILL at a random moment of a save loop, over and over (each time a new child
    // process): the file is always one
    // version whole, and the only leftovers are the atomic writer's own temporary files
    // (none where the file system supports unnamed temporary files).
    void killedSaves_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("list.csv") << true;
        QTest::newRow("settings.ini") << false;
    }
    void killedSaves()
    {
        QFETCH(bool, list);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = list ? QStringLiteral("list.csv") : QStringLiteral("settings.ini");
        const QString path = dir.filePath(name);
        QByteArray a;
        QByteArray b;
        qint64 saveUs = 0;
        versions(list, path, &a, &b, &saveUs);
        // Both versions are larger than 100000 bytes, so a save lasts long enough to be hit
        // mid-way. Equal sizes mean a torn file can never be spotted by its length alone; it must
        // differ from both byte for byte.
        QVERIFY(a != b && a.size() > 100000 && b.size() == a.size());
        QCOMPARE(readFile(path), a);
        // The 500 us floor keeps the sleep range at least 0..1500 us, even when the timed save was
        // faster.
        saveUs = qMax<qint64>(saveUs, 500);

        // Leftover names are the file name, a dot and six letters or digits.
        const QRegularExpression leftover(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(name) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
        QProcess saver;
        saver.start(QStringLiteral(SAVER), {list ? "list" : "settings", path});
        QVERIFY(saver.waitForStarted(20000));
        // Each wait lasts at most 20 s; an empty result makes the following checks fail rather
        // than hang.
        auto readLine = [&saver] {
            while (!saver.canReadLine())
                if (!saver.waitForReadyRead(20000))
                    return QByteArray();
            return saver.readLine().trimmed();
        };
        constexpr int kKills = 150;
        int sawA = 0;
        int sawB = 0;
        for (int round = 0; round < kKills; ++round) {
            saver.write("go\n");
            bool ok = false;
            const pid_t child = pid_t(readLine().toInt(&ok));
            QVERIFY(ok && child > 0);
            // The delay is drawn from [0, 3 * saveUs), so kills land before, during and after a
            // save.
            QThread::usleep(ulong(QRandomGenerator::global()->bounded(3 * saveUs)));
            QCOMPARE(::kill(child, SIGKILL), 0);
            // The helper reports the child's end with the number of the signal that ended it.
            QCOMPARE(readLine(), QByteArray("ended ") + QByteArray::number(SIGKILL));

            const QByteArray now = readFile(path);
            QVERIFY2(
                now == a || now == b,
                qPrintable(
                    QStringLiteral("round %1: torn file of %2 bytes").arg(round).arg(now.size())));
            (now == a ? sawA : sawB)++;
            const QStringList others =
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& other : others)
                QVERIFY2(other == name || leftover.match(other).hasMatch(), qPrintable(other));
            // After round r there have been r + 1 kills, so the folder holds the file plus at most
            // r + 1 leftovers.
            QVERIFY(others.size() <= round + 2); // at most one per killed save
        }
        saver.closeWriteChannel();
        QVERIFY(saver.waitForFinished(20000));
        // One entry is the file itself, so it is left out of the count.
        const int leftovers =
            int(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size()) - 1;
        qInfo("%d kills within %lld us of a fork (one save: %lld us): versions A/B seen %d/%d, "
              "%d temporary files left",
              kKills, 3 * saveUs, saveUs, sawA, sawB, leftovers);
    }
};

QTEST_GUILESS_MAIN(TestFaultsKill)
#include "test_faults_kill.moc"
