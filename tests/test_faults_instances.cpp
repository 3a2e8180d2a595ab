// Two instances on one data folder, each a real main window in its own process (two
// program starts, as a user gets them; in one process the two windows would share the
// process-wide data folder and could never save at the same moment). Whatever order their
// saves come in, list.csv and settings.ini are always whole: one instance's list, and a
// settings file that parses back to the bytes it holds.
#include "faults_driver.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString row(char tag, int i)
{
    return QStringLiteral("%1-%2|/opt/%1/start %2.sh").arg(QLatin1Char(tag)).arg(i);
}

QString insertCommand(char tag, int i)
{
    return QStringLiteral("insert ") + row(tag, i).replace(QLatin1Char('|'), QLatin1Char('\t'));
}

// Rows tag-0 .. tag-(n-1): what the instance of that tag holds after n insertions.
QStringList rowsOf(char tag, int n)
{
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << row(tag, i);
    return rows;
}

} // namespace

class TestFaultsInstances : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_list;
    QString m_settings;

    QStringList rowsNow() const
    {
        bool clean = false;
        return listRows(readBytes(m_list), &clean);
    }

    // The list file as it is now: clean, and wholly one instance's list.
    void checkList(int maxA, int maxB, QString* seen = nullptr)
    {
        bool clean = false;
        const QByteArray bytes = readBytes(m_list);
        const QStringList rows = listRows(bytes, &clean);
        QVERIFY2(clean, qPrintable(QStringLiteral("list of %1 bytes does not read back as "
                                                  "written")
                                       .arg(bytes.size())));
        const bool fromA = rows.size() <= maxA && rows == rowsOf('a', int(rows.size()));
        const bool fromB = rows.size() <= maxB && rows == rowsOf('b', int(rows.size()));
        QVERIFY2(fromA || fromB, qPrintable(rows.join(QLatin1Char(' '))));
        if (seen)
            *seen = rows.isEmpty() ? QString() : rows.first().left(1);
    }

    // The settings file as it is now: clean; returns the value of `name` (-1 when absent).
    int settingsValue(const char* name)
    {
        bool clean = false;
        const QByteArray bytes = readBytes(m_settings);
        const auto s = parseSettings(bytes, &clean);
        if (!clean) {
            QTest::qFail(qPrintable(QStringLiteral("settings of %1 bytes do not read back: %2")
                                        .arg(bytes.size())
                                        .arg(QString::fromUtf8(bytes.left(200)))),
                         __FILE__, __LINE__);
            return -2;
        }
        return s->ReadInteger(QStringLiteral("Settings"), QLatin1String(name), -1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_list = m_dir.filePath(QStringLiteral("list.csv"));
        m_settings = m_dir.filePath(QStringLiteral("settings.ini"));
    }

    void insertInTurnsThenAtOnce()
    {
        // Started one after the other: their folder probes must not overlap.
        InstanceDriver a(QStringLiteral(INSTANCE), {m_dir.path()});
        QVERIFY(a.ready());
        InstanceDriver b(QStringLiteral(INSTANCE), {m_dir.path()});
        QVERIFY(b.ready());
        QCOMPARE(a.dataDir(), m_dir.path() + QLatin1Char('/'));
        QCOMPARE(b.dataDir(), a.dataDir());

        // In turns: each save replaces the file with the saving instance's whole list, so
        // the last writer's view is what the folder holds.
        constexpr int kTurns = 8;
        for (int i = 0; i < kTurns; ++i) {
            QCOMPARE(shownTexts(a.send(insertCommand('a', i))), QStringList());
            QCOMPARE(rowsNow(), rowsOf('a', i + 1));
            checkList(i + 1, i);
            QCOMPARE(shownTexts(b.send(insertCommand('b', i))), QStringList());
            QCOMPARE(rowsNow(), rowsOf('b', i + 1));
            checkList(i + 1, i + 1);

            QCOMPARE(shownTexts(a.send(QStringLiteral("period %1").arg(20 + i))), QStringList());
            QCOMPARE(settingsValue("Period"), 20 + i);
            QCOMPARE(shownTexts(b.send(QStringLiteral("delay %1").arg(2 + i))), QStringList());
            QCOMPARE(settingsValue("Delay"), 2 + i);
        }

        // At once: both send a burst without waiting while the files are read over and
        // over; every read finds a whole file.
        constexpr int kBurst = 30;
        for (int i = kTurns; i < kTurns + kBurst; ++i) {
            a.post(insertCommand('a', i));
            b.post(insertCommand('b', i));
            a.post(QStringLiteral("period %1").arg(100 + i));
            b.post(QStringLiteral("delay %1").arg(100 + i));
        }
        int answersA = 0;
        int answersB = 0;
        int reads = 0;
        QSet<QString> owners;
        const QDeadlineTimer deadline(120000);
        while (answersA < 2 * kBurst || answersB < 2 * kBurst) {
            QVERIFY2(!deadline.hasExpired(), "the instances stopped answering");
            QString owner;
            checkList(kTurns + kBurst, kTurns + kBurst, &owner);
            owners.insert(owner);
            const int period = settingsValue("Period");
            const int delay = settingsValue("Delay");
            QVERIFY(period >= 20 || period == -1);
            QVERIFY(delay >= 2 || delay == -1);
            ++reads;
            for (auto [driver, count] : {std::pair{&a, &answersA}, std::pair{&b, &answersB}}) {
                driver->process().waitForReadyRead(1);
                while (driver->process().canReadLine()) {
                    const QJsonObject o =
                        QJsonDocument::fromJson(driver->process().readLine()).object();
                    QCOMPARE(shownTexts(o), QStringList());
                    ++*count;
                }
            }
        }
        checkList(kTurns + kBurst, kTurns + kBurst);
        qInfo("%d reads during the burst; lists seen from: %s", reads,
              qPrintable(QStringList(owners.values()).join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestFaultsInstances)
#include "test_faults_instances.moc"
