/*
 * Tests TerminateProcessByName and EqualsAsciiNoCase. Each matching case installs six helper
 * programs under per-run names from Copies and starts seven processes from them, Twin2 running the
 * same file as Twin1. It then asks TerminateProcessByName to stop one pattern and checks both the
 * returned count and which processes were killed or left alive. Bare names and full paths match
 * with case folded for ASCII letters only, and a symbolic link matches the copy it points to.
 * Partial names, folder tails and the empty string match nothing.
 */
#include "platform.h"
#include "scheduler_processes.h"
#include "terminate.h"

#include <QTest>

namespace {
// The copies every case starts; none of them is named by any other test.
enum Copy { Long, Capitals, Spaced, Umlaut, Twin1, Twin2, Bystander, kCopies };
} // namespace

class TestTerminate : public QObject
{
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("stop");    // %1 = the run's tag, %D = the copies' folder
        QTest::addColumn<QList<int>>("hits"); // copies that must be killed; all others live

        // The installed name is lower case and longer than fifteen characters, so this match must
        // cover the whole name while folding case.
        QTest::newRow("long name, other case") << "BSK-%1-LONGER-THAN-FIFTEEN" << QList<int>{Long};
        QTest::newRow("capitals named in small letters") << "bskcap%1" << QList<int>{Capitals};
        QTest::newRow("full path with a space")
            << "%D/dir with space/bsksp%1" << QList<int>{Spaced};
        QTest::newRow("full path, ASCII case folded")
            << "%D/DIR WITH SPACE/BSKSP%1" << QList<int>{Spaced};
        QTest::newRow("symbolic link to a copy") << "%D/link-%1" << QList<int>{Spaced};
        QTest::newRow("same non-ASCII letter") << "bsk\u00FC%1" << QList<int>{Umlaut};
        // Folding stops at ASCII: the capital form of the installed letter does not match.
        QTest::newRow("non-ASCII letter in other case") << "bsk\u00DC%1" << QList<int>{};
        QTest::newRow("every copy of a name") << "bsktwin%1" << QList<int>{Twin1, Twin2};
        // A prefix is not enough; the name must match as a whole.
        QTest::newRow("part of a name") << "bsktwin" << QList<int>{};
        // A path that does not begin at the copies' folder is neither a full path nor a bare name,
        // so nothing is stopped.
        QTest::newRow("folder part only") << "dir with space/bsksp%1" << QList<int>{};
        QTest::newRow("empty") << "" << QList<int>{};
    }
    void matching()
    {
        QFETCH(QString, stop);
        QFETCH(QList<int>, hits);
        Copies copies;
        QString paths[kCopies];
        paths[Long] = copies.install(copies.name(QStringLiteral("bsk-%1-longer-than-fifteen")));
        // Installed in capitals so that a small-letter pattern tests folding in the opposite
        // direction from Long.
        paths[Capitals] = copies.install(copies.name(QStringLiteral("BSKCAP%1")).toUpper());
        paths[Spaced] = copies.install(copies.name(QStringLiteral("dir with space/bsksp%1")));
        paths[Umlaut] = copies.install(copies.name(QStringLiteral("bsk\u00FC%1")));
        paths[Twin1] = copies.install(copies.name(QStringLiteral("bsktwin%1")));
        // Two processes from one file, so one name matches twice.
        paths[Twin2] = paths[Twin1];
        paths[Bystander] = copies.install(copies.name(QStringLiteral("bskother%1")));
        // The link lies in the copies' folder and points at the Spaced program.
        QVERIFY(
            QFile::link(paths[Spaced], copies.name(copies.folder() + QStringLiteral("/link-%1"))));
        int keys[kCopies];
        for (int i = 0; i < kCopies; ++i) {
            keys[i] = copies.start(paths[i]);
            QVERIFY(keys[i] >= 0);
        }

        // First %1 is filled with this run's tag, then %D with the folder, so each pattern can
        // only name copies started here.
        stop = copies.name(stop).replace(QLatin1String("%D"), copies.folder());
        const int signalled = TerminateProcessByName(stop);
        // The return value counts the processes signalled: two for the twins, zero for a miss.
        QCOMPARE(signalled, hits.size());
        for (int i = 0; i < kCopies; ++i) {
            if (hits.contains(i))
                QVERIFY2(copies.killed(keys[i]), qPrintable(paths[i]));
            else
                QVERIFY2(copies.alive(keys[i]), qPrintable(paths[i]));
        }
    }

    void asciiFolding_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("letters") << "Notepad.EXE"
                                 << "notepad.exe" << true;
        QTest::newRow("length") << "notepad"
                                << "notepad.exe" << false;
        QTest::newRow("non-ASCII kept") << "\u00E9"
                                        << "\u00C9" << false;
        // '[' and '{' differ by the same 32 as capital and small letters, so folding must be
        // limited to letters.
        QTest::newRow("brackets are not letters") << "["
                                                  << "{" << false;
    }
    void asciiFolding()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(EqualsAsciiNoCase(a, b), equal);
    }
};

QTEST_GUILESS_MAIN(TestTerminate)
#include "test_scheduler_terminate.moc"
