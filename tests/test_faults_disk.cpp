// A full disk and a read-only data folder under a real main window in a child process:
// each failed save shows a clear error, leaves the previous file as it was, and the
// program goes on once the space or the write access is back.
#include "faults_driver.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

const QString kInstance = QStringLiteral(INSTANCE);

// The bytes of a file inside the helper's own mount namespace.
QByteArray bytesInside(InstanceDriver& d, const QString& path)
{
    const QJsonObject o =
        d.send(QStringLiteral("sh base64 -w0 '%1' 2>/dev/null || echo -n '?'").arg(path));
    const QString out = o.value(QStringLiteral("output")).toString();
    return out == QLatin1String("?") ? QByteArray("<missing>")
                                     : QByteArray::fromBase64(out.toLatin1());
}

QStringList rowsOf(const QByteArray& bytes)
{
    bool clean = false;
    const QStringList rows = listRows(bytes, &clean);
    return clean ? rows : QStringList{QStringLiteral("<not clean>")};
}

int periodOf(const QByteArray& bytes)
{
    bool clean = false;
    const auto s = parseSettings(bytes, &clean);
    return clean ? s->ReadInteger(QStringLiteral("Settings"), QStringLiteral("Period"), -1) : -2;
}

// An `unshare -rm` wrapper that runs `script` (with $1 = the folder, $2 = the helper)
// and then the helper; empty when user namespaces are not available here.
QStringList namespaced(const QString& folder, const QString& script)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return {};
    return {unshare,
            QStringLiteral("-rm"),
            QStringLiteral("/bin/sh"),
            QStringLiteral("-c"),
            script + QStringLiteral(" && exec \"$2\" \"$1\""),
            QStringLiteral("sh"),
            folder,
            kInstance};
}

} // namespace

class TestFaultsDisk : public QObject
{
    Q_OBJECT

    // The whole story on one data folder: two good saves, two refused ones (list and
    // settings), then the way out and two good saves again. `block` and `unblock` are
    // helper commands; `readFile` reads a data file as the helper sees it.
    void failAndRecover(InstanceDriver& d, const QString& block, const QString& unblock,
                        const QString& reason,
                        const std::function<QByteArray(const QString&)>& readFile)
    {
        QVERIFY2(d.ready(), "the helper did not start");
        QCOMPARE(d.readyAnswer().value(QStringLiteral("errors")).toArray().size(), 0);
        const QString list = d.dataDir() + QStringLiteral("list.csv");
        const QString settings = d.dataDir() + QStringLiteral("settings.ini");

        QJsonObject o = d.send(QStringLiteral("insert one\t/opt/one.sh"));
        QCOMPARE(shownTexts(o), QStringList());
        o = d.send(QStringLiteral("period 30"));
        QCOMPARE(shownTexts(o), QStringList());
        const QByteArray listBefore = readFile(list);
        const QByteArray settingsBefore = readFile(settings);
        QCOMPARE(rowsOf(listBefore), QStringList{QStringLiteral("one|/opt/one.sh")});
        QCOMPARE(periodOf(settingsBefore), 30);

        o = d.send(block);
        QVERIFY2(o.value(QStringLiteral("ok")).toBool(), qPrintable(QJsonDocument(o).toJson()));

        o = d.send(QStringLiteral("insert two\t/opt/two.sh"));
        QStringList shown = shownTexts(o);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(list)) &&
                     shown[0].contains(reason, Qt::CaseInsensitive),
                 qPrintable(shown[0]));
        QCOMPARE(o.value(QStringLiteral("rows")).toInt(), 2); // kept for the next save
        QCOMPARE(readFile(list), listBefore);

        o = d.send(QStringLiteral("period 40"));
        shown = shownTexts(o);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(settings)),
                 qPrintable(shown[0]));
        QCOMPARE(readFile(settings), settingsBefore);

        o = d.send(unblock);
        QVERIFY2(o.value(QStringLiteral("ok")).toBool(), qPrintable(QJsonDocument(o).toJson()));
        o = d.send(QStringLiteral("insert three\t/opt/three.sh"));
        QCOMPARE(shownTexts(o), QStringList());
        QCOMPARE(rowsOf(readFile(list)),
                 (QStringList{"one|/opt/one.sh", "two|/opt/two.sh", "three|/opt/three.sh"}));
        o = d.send(QStringLiteral("period 50"));
        QCOMPARE(shownTexts(o), QStringList());
        QCOMPARE(periodOf(readFile(settings)), 50);
    }

private slots:
    // RLIMIT_FSIZE from prlimit: writes past the limit fail with EFBIG (SIGXFSZ ignored).
    void fileSizeLimit()
    {
        QTemporaryDir dir;
        const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
        if (prlimit.isEmpty())
            QSKIP("prlimit (util-linux) is not installed");
        InstanceDriver d(prlimit,
                         {QStringLiteral("--fsize=1048576:unlimited"), kInstance, dir.path()});
        QCOMPARE(d.dataDir(), dir.path() + QLatin1Char('/'));
        failAndRecover(d, QStringLiteral("fsize 8"), QStringLiteral("fsize -"),
                       QStringLiteral("too large"), readBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"list.csv", "settings.ini"}));
    }

    // With SIGXFSZ left at its default action (brisklet itself ignores it), a save past
    // the limit ends the process; the file it was replacing is still whole.
    void fileSizeLimitSignal()
    {
        QTemporaryDir dir;
        InstanceDriver d(kInstance, {dir.path(), QStringLiteral("sigxfsz")});
        QVERIFY(d.ready());
        QCOMPARE(shownTexts(d.send(QStringLiteral("insert one\t/opt/one.sh"))), QStringList());
        const QString list = dir.filePath(QStringLiteral("list.csv"));
        const QByteArray before = readBytes(list);
        QCOMPARE(rowsOf(before), QStringList{QStringLiteral("one|/opt/one.sh")});
        QVERIFY(d.send(QStringLiteral("fsize 8")).value(QStringLiteral("ok")).toBool());
        d.post(QStringLiteral("insert two\t/opt/two.sh"));
        QVERIFY(d.process().waitForFinished(20000));
        QCOMPARE(d.process().exitStatus(), QProcess::CrashExit);
        QCOMPARE(readBytes(list), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("list.csv")});
    }

    // A small tmpfs mounted in a private namespace, filled to the last block.
    void fullFileSystem()
    {
        QTemporaryDir dir;
        const QStringList wrapper = namespaced(
            dir.path(), QStringLiteral("mount -t tmpfs -o size=256k brisklet-faults \"$1\""));
        if (wrapper.isEmpty())
            QSKIP("unshare (util-linux) is not installed");
        InstanceDriver d(wrapper.first(), wrapper.mid(1));
        if (!d.ready())
            QSKIP("user and mount namespaces are not available here");
        QCOMPARE(d.dataDir(), dir.path() + QLatin1Char('/'));
        failAndRecover(d, QStringLiteral("fill"), QStringLiteral("free"), QStringLiteral("space"),
                       [&d](const QString& path) { return bytesInside(d, path); });
        const QJsonObject o = d.send(QStringLiteral("sh ls -A \"%1\"").arg(dir.path()));
        QCOMPARE(o.value(QStringLiteral("output")).toString(),
                 QStringLiteral("list.csv\nsettings.ini\n"));
    }

    // The data folder turns read-only while the program runs (a read-only bind mount in
    // a private namespace; as root, permission bits would not stop the writes).
    void readOnlyFolder()
    {
        QTemporaryDir dir;
        const QStringList wrapper = namespaced(dir.path(), QStringLiteral("true"));
        if (wrapper.isEmpty())
            QSKIP("unshare (util-linux) is not installed");
        InstanceDriver d(wrapper.first(), wrapper.mid(1));
        if (!d.ready())
            QSKIP("user and mount namespaces are not available here");
        QCOMPARE(d.dataDir(), dir.path() + QLatin1Char('/'));
        failAndRecover(d, QStringLiteral("sh mount --bind -o ro '%1' '%1'").arg(dir.path()),
                       QStringLiteral("sh umount '%1'").arg(dir.path()),
                       QStringLiteral("not writable"), readBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"list.csv", "settings.ini"}));
    }

    // The data folder replaced by a plain file while the program runs (no privileges
    // needed): every save is refused until the folder is back.
    void folderBecomesAFile()
    {
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(folder));
        InstanceDriver d(kInstance, {folder});
        QCOMPARE(d.dataDir(), folder + QLatin1Char('/'));
        const QString away = parent.filePath(QStringLiteral("away"));
        failAndRecover(d, QStringLiteral("sh mv '%1' '%2' && echo file > '%1'").arg(folder, away),
                       QStringLiteral("sh rm '%1' && mv '%2' '%1'").arg(folder, away),
                       QStringLiteral("directory"), [&](const QString& path) {
                           // While blocked, the files sit in the moved folder.
                           const QString moved =
                               away + QLatin1Char('/') + QFileInfo(path).fileName();
                           return QFileInfo(folder).isDir() ? readBytes(path) : readBytes(moved);
                       });
    }
};

QTEST_GUILESS_MAIN(TestFaultsDisk)
#include "test_faults_disk.moc"
