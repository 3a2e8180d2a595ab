// A snapshot of the running processes: each one's executable path and owner.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform {
struct ProcessInfo;
}

// A system call that must not fail did fail. The message is the system's text for the
// error; with a non-empty AMsg it is AMsg, CR LF, "System giving message: " and that text.
class ESystemError : public std::runtime_error
{
public:
    // Takes the calling thread's last error (errno).
    explicit ESystemError(const QString& AMsg);
    ESystemError(const QString& AMsg, int code);

    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

// One process, read when it is made.
class TProcess
{
public:
    // Stores the id and the executable name, then queries path and owner at once.
    // Throws ESystemError when the process's /proc entry exists but cannot be read.
    TProcess(uint32_t AID, const QString& AName);
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    // Re-reads the path, then the owner; both start empty. A process that is gone
    // leaves them empty.
    void Query();

    uint32_t ID() const { return FID; }
    // Full path of the executable; empty when it cannot be read.
    const QString& Path() const { return FPath; }
    // Executable file name, no folder.
    const QString& Name() const { return FName; }
    // Owner's account name and its domain (this machine's host name); both empty when
    // the owner cannot be named.
    const QString& User() const { return FUser; }
    const QString& Domain() const { return FDomain; }
    // Path, or Name when the path is empty.
    QString Fullname() const { return FPath.isEmpty() ? FName : FPath; }

private:
    friend class TProcesses;
    // An entry from a snapshot pass that has already read everything Query reads.
    TProcess(const platform::ProcessInfo& info, const QString& domain);
    void setOwner(uint32_t uid, const QString& domain);

    uint32_t FID = 0;
    QString FPath;
    QString FName;
    QString FUser;
    QString FDomain;
};

// The snapshot. It owns its entries; each is listed as an "ID=name" line (1234=sleep)
// in insertion order.
class TProcesses
{
public:
    TProcesses();
    ~TProcesses();
    TProcesses(const TProcesses&) = delete;
    TProcesses& operator=(const TProcesses&) = delete;

    // Clear, then one entry per running process, in /proc's order. An unreadable /proc
    // leaves the collection empty without error; processes that end during the pass are
    // left out.
    void ReadSystem();
    // Frees every entry.
    void Clear();
    // Index of the entry with this ID if there is one (nothing changes); otherwise a new
    // queried entry is appended and its index returned. Throws ESystemError as TProcess.
    int Add(uint32_t AProcessID, const QString& AName);
    // Index of the first entry with this ID, -1 when none.
    int IndexOf(uint32_t AProcessID) const;
    int Count() const { return int(FList.size()); }
    // The entry at a 0-based index; nullptr outside 0..Count()-1.
    TProcess* GetItem(int Index) const;
    // The "ID=name" lines, in order.
    QStringList Lines() const;

private:
    struct Line
    {
        QString text;
        std::unique_ptr<TProcess> object;
    };
    std::vector<Line> FList;
};
