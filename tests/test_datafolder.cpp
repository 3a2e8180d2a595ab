/*
 * Tests how SelectDataDir picks the data folder: it keeps the program folder when IsFolderWritable
 * accepts it, and otherwise uses a per-user folder, named after the company and the product, under
 * the XDG config home. init points XDG_CONFIG_HOME at a temporary folder, sets the names and
 * clears DataDir before each test, so every choice starts from nothing and every fallback folder
 * lands in a folder the test owns.
 */
#include "appstate.h"
#include "datafolder.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDataFolder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;

private slots:
    void init()
    {
        QVERIFY(m_config.isValid());
        // Redirects the per-user fallback into the temporary folder, so the tests never touch the
        // real configuration of the user.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        AppCompany = QStringLiteral("TALMERA");
        AppProduct = QStringLiteral("Brisklet");
        DataDir.clear();
    }

    void writableFolderIsUsedAndLeftClean()
    {
        QTemporaryDir program;
        // A path with or without a trailing slash is accepted, and DataDir always gets one.
        QVERIFY(IsFolderWritable(program.path()));
        QVERIFY(IsFolderWritable(program.path() + QLatin1Char('/')));
        SelectDataDir(program.path());
        QCOMPARE(DataDir, program.path() + QLatin1Char('/'));
        // The probe leaves nothing behind, and no per-user folder is made.
        QVERIFY(QDir(program.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
        QVERIFY(!QFileInfo::exists(m_config.filePath(QStringLiteral("TALMERA"))));
    }

    void unwritableFolderFallsBack_data()
    {
        QTest::addColumn<QString>("kind");
        // Running as root, permission bits stop nothing; these stop root too.
        QTest::newRow("leftover chk.tmp") << "leftover";
        QTest::newRow("folder of a pseudo filesystem") << "proc";
        QTest::newRow("path is a file") << "file";
        QTest::newRow("missing folder") << "missing";
    }
    void unwritableFolderFallsBack()
    {
        QFETCH(QString, kind);
        QTemporaryDir program;
        QString folder = program.path();
        if (kind == QLatin1String("leftover")) {
            QFile probe(program.filePath(QStringLiteral("chk.tmp")));
            QVERIFY(probe.open(QIODevice::WriteOnly));
            probe.write("keep");
            probe.close();
        } else if (kind == QLatin1String("proc")) {
            // A pseudo filesystem rejects new files, so this case fails the same way for every
            // user.
            folder = QStringLiteral("/proc");
        } else if (kind == QLatin1String("file")) {
            folder = program.filePath(QStringLiteral("plain"));
            QFile plain(folder);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        } else {
            folder = program.filePath(QStringLiteral("gone"));
        }
        QVERIFY(!IsFolderWritable(folder));
        SelectDataDir(folder);
        // The fallback is the config home, then the company, then the product, with a trailing
        // slash, and it is created if missing.
        const QString expected = m_config.path() + QStringLiteral("/TALMERA/Brisklet/");
        QCOMPARE(DataDir, expected);
        QVERIFY(QFileInfo(expected).isDir());
        if (kind == QLatin1String("leftover")) {
            // Someone else's file is never touched.
            QFile probe(program.filePath(QStringLiteral("chk.tmp")));
            QVERIFY(probe.open(QIODevice::ReadOnly));
            QCOMPARE(probe.readAll(), QByteArray("keep"));
        }
    }

    void existingPerUserFolderIsKept()
    {
        QVERIFY(QDir(m_config.path()).mkpath(QStringLiteral("TALMERA/Brisklet")));
        QFile list(m_config.filePath(QStringLiteral("TALMERA/Brisklet/list.csv")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("a,b\r\n");
        list.close();
        // /proc forces the fallback; the per-user folder already exists, so it is reused and the
        // files in it are kept.
        SelectDataDir(QStringLiteral("/proc"));
        QCOMPARE(DataDir, m_config.path() + QStringLiteral("/TALMERA/Brisklet/"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), QByteArray("a,b\r\n"));
    }

    void configHomeFallsBackToDotConfig()
    {
        QTemporaryDir home;
        // HOME is saved so that it can be restored at the end, because the tests below change it.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        SelectDataDir(QStringLiteral("/proc"));
        QCOMPARE(DataDir, home.path() + QStringLiteral("/.config/TALMERA/Brisklet/"));
        QVERIFY(QFileInfo(DataDir).isDir());
        // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
        qputenv("XDG_CONFIG_HOME", "relative/dir");
        // With a relative XDG_CONFIG_HOME the folder is derived from HOME, just as if the variable
        // were unset.
        QCOMPARE(platform::AppDataFolder(), home.path() + QStringLiteral("/.config"));
        qputenv("HOME", oldHome);
    }
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "test_datafolder.moc"
