// One Brisklet main window in its own process, driven line by line on stdin, so a test
// can run it under a file-size limit, in a private mount namespace, or beside another
// instance on the same data folder. Each command is answered with one JSON line:
//   insert STOP<TAB>START   "Insert to List" with the two boxes filled
//   period N | delay N      the spin boxes
//   fsize N | fsize -       the soft file-size limit (SIGXFSZ is ignored: writes fail)
//   fill | free             fill the data folder's file system with a ballast file, or
//                           remove it
//   sh COMMAND              run COMMAND with /bin/sh in this process's namespaces
//   quit
// The answer holds "rows" (entries in the grid), "shown" (texts of the message boxes the
// command raised) and "ok" where a command can fail. At start it prints "ready" the same
// way, with the data folder and the start-up errors. A second argument "sigxfsz" keeps
// the default action of SIGXFSZ (the process ends at a write past the limit), as the
// program itself has it.
#include "appstate.h"
#include "dialogs.h"
#include "main.h"
#include "schedulemodel.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/resource.h>

namespace {

int entryRows(const TAppForm& form)
{
    const ScheduleModel* m = form.scheduleModel();
    int n = 0;
    for (int r = 1; r < m->gridRowCount(); ++r)
        if (!m->cell(0, r).isEmpty())
            ++n;
    return n;
}

void answer(const TAppForm& form, QJsonObject o)
{
    QJsonArray shown;
    for (const Dialogs::Shown& s : Dialogs::shown())
        shown.append(s.text);
    o.insert(QStringLiteral("shown"), shown);
    o.insert(QStringLiteral("rows"), entryRows(form));
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Message boxes answer themselves; each command sees only its own.
void armDialogs()
{
    Dialogs::clearRecord();
    for (int i = 0; i < 8; ++i)
        Dialogs::pushAnswer(mrOk);
}

bool setFileSizeLimit(rlim_t soft)
{
    rlimit r{};
    if (getrlimit(RLIMIT_FSIZE, &r) != 0)
        return false;
    r.rlim_cur = soft == RLIM_INFINITY ? r.rlim_max : soft;
    return setrlimit(RLIMIT_FSIZE, &r) == 0;
}

bool fill(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    return f.size() > 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "sigxfsz"))
        return 2;
    if (argc == 2)
        std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);

    StartOptions options;
    options.exePath = QStringLiteral(BRISKLET_EXE);
    options.programFolder = QString::fromLocal8Bit(argv[1]);
    armDialogs();
    TAppForm form(options);
    const QString ballast = DataDir + QStringLiteral("ballast");
    {
        QJsonObject o;
        o.insert(QStringLiteral("ready"), true);
        o.insert(QStringLiteral("datadir"), DataDir);
        o.insert(QStringLiteral("errors"), QJsonArray::fromStringList(form.startupErrors()));
        answer(form, o);
    }

    std::string raw;
    while (std::getline(std::cin, raw)) {
        const QString line = QString::fromStdString(raw);
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        armDialogs();
        QJsonObject o;
        if (command == QLatin1String("insert")) {
            form.Edit1->setText(rest.section(QLatin1Char('\t'), 0, 0));
            form.Edit2->setText(rest.section(QLatin1Char('\t'), 1));
            form.BitBtn3Click();
        } else if (command == QLatin1String("period")) {
            form.SpinEdit1->setValue(rest.toInt());
        } else if (command == QLatin1String("delay")) {
            form.SpinEdit2->setValue(rest.toInt());
        } else if (command == QLatin1String("fsize")) {
            o.insert(QStringLiteral("ok"),
                     setFileSizeLimit(rest == QLatin1String("-") ? RLIM_INFINITY
                                                                 : rlim_t(rest.toULongLong())));
        } else if (command == QLatin1String("fill")) {
            o.insert(QStringLiteral("ok"), fill(ballast));
        } else if (command == QLatin1String("free")) {
            o.insert(QStringLiteral("ok"), QFile::remove(ballast));
        } else if (command == QLatin1String("sh")) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), rest});
            const bool done = p.waitForFinished(20000);
            o.insert(QStringLiteral("ok"), done && p.exitCode() == 0);
            o.insert(QStringLiteral("output"), QString::fromLocal8Bit(p.readAll()));
        } else if (command == QLatin1String("quit")) {
            break;
        } else {
            o.insert(QStringLiteral("ok"), false);
            o.insert(QStringLiteral("error"), QStringLiteral("unknown command"));
        }
        answer(form, o);
    }
    return 0;
}
