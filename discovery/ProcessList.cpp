/*
 * Builds snapshots of running processes from the platform's process records and turns failed
 * system calls into exceptions that keep the error code. A TProcess made from an id reads its own
 * path and owner through Query. ReadSystem instead builds every entry from one listing pass
 * through the private constructor, with a single host name as the domain. TProcesses keeps each
 * owned entry next to its "ID=name" text, so Clear and the destructor free them all, and IndexOf
 * searches linearly.
 */
#include "ProcessList.h"

#include "platform.h"

namespace {

std::string systemErrorMessage(const QString& AMsg, int code)
{
    const QString text = platform::SystemErrorText(code);
    if (AMsg.isEmpty())
        return text.toStdString();
    return (AMsg + QLatin1String("\r\nSystem giving message: ") + text).toStdString();
}

} // namespace

// The error code is read as the argument of the delegated constructor, before systemErrorMessage
// runs anything that could overwrite it.
ESystemError::ESystemError(const QString& AMsg) : ESystemError(AMsg, platform::LastError()) {}

ESystemError::ESystemError(const QString& AMsg, int code)
    : std::runtime_error(systemErrorMessage(AMsg, code)), m_code(code)
{
}

TProcess::TProcess(uint32_t AID, const QString& AName) : FID(AID), FName(AName)
{
    // When Query throws, no object exists, so Add's make_unique appends nothing.
    Query();
}

TProcess::TProcess(const platform::ProcessInfo& info, const QString& domain)
    : FID(info.pid), FPath(info.exePath), FName(info.name)
{
    setOwner(info.uid, domain);
}

void TProcess::setOwner(uint32_t uid, const QString& domain)
{
    // FDomain is not reset here: Query clears it first, and the snapshot constructor starts with
    // it empty.
    FUser = platform::UserName(uid);
    // An owner without a name has no domain either.
    if (!FUser.isEmpty())
        FDomain = domain;
}

void TProcess::Query()
{
    // Cleared first, so a vanished process never keeps values from an earlier Query.
    FPath.clear();
    FUser.clear();
    FDomain.clear();
    platform::ProcessInfo info;
    int error = 0;
    if (!platform::ReadProcess(FID, &info, &error)) {
        // A false result with a non-zero error means a failed read; with zero it means the process
        // no longer exists.
        if (error != 0)
            throw ESystemError(QString(), error);
        return; // gone: path and owner stay empty
    }
    FPath = info.exePath;
    // The host name is read again on each Query, while ReadSystem reads it once per pass.
    setOwner(info.uid, platform::HostName());
}

TProcesses::TProcesses() = default;

TProcesses::~TProcesses()
{
    Clear();
}

void TProcesses::ReadSystem()
{
    Clear();
    std::vector<platform::ProcessInfo> infos;
    if (!platform::ListProcesses(&infos))
        return;
    const QString domain = platform::HostName();
    FList.reserve(infos.size());
    // The highest pid seen so far. Example: for pids 5, 9, 7 only 7 triggers IndexOf, so a rising
    // list is checked in a single linear pass.
    uint32_t last = 0;
    for (const platform::ProcessInfo& info : infos) {
        // /proc lists each process once, in rising order; check only when it did not.
        if (info.pid <= last && IndexOf(info.pid) >= 0)
            continue;
        last = std::max(last, info.pid);
        QString text = QString::number(info.pid);
        text += QLatin1Char('=');
        text += info.name;
        FList.push_back({std::move(text), std::unique_ptr<TProcess>(new TProcess(info, domain))});
    }
}

void TProcesses::Clear()
{
    FList.clear();
}

int TProcesses::Add(uint32_t AProcessID, const QString& AName)
{
    const int existing = IndexOf(AProcessID);
    if (existing >= 0)
        return existing;
    // The entry is built before push_back, so a throwing Query leaves FList unchanged.
    auto entry = std::make_unique<TProcess>(AProcessID, AName);
    FList.push_back({QString::number(AProcessID) + QLatin1Char('=') + AName, std::move(entry)});
    return int(FList.size()) - 1;
}

int TProcesses::IndexOf(uint32_t AProcessID) const
{
    for (size_t i = 0; i < FList.size(); ++i) {
        // Add and ReadSystem never store an ID twice, so the first match is the only match.
        if (FList[i].object->ID() == AProcessID)
            return int(i);
    }
    return -1;
}

TProcess* TProcesses::GetItem(int Index) const
{
    if (Index < 0 || size_t(Index) >= FList.size())
        return nullptr;
    return FList[size_t(Index)].object.get();
}

QStringList TProcesses::Lines() const
{
    QStringList lines;
    lines.reserve(qsizetype(FList.size()));
    for (const Line& line : FList)
        lines.append(line.text);
    return lines;
}
