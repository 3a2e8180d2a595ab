// The running services, as the picker's service list shows them.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Service types and state filter as callers pass them.
constexpr quint32 SERVICE_KERNEL_DRIVER = 0x01;
constexpr quint32 SERVICE_FILE_SYSTEM_DRIVER = 0x02;
constexpr quint32 SERVICE_WIN32_OWN_PROCESS = 0x10;
constexpr quint32 SERVICE_WIN32_SHARE_PROCESS = 0x20;
constexpr quint32 SERVICE_WIN32 = SERVICE_WIN32_OWN_PROCESS | SERVICE_WIN32_SHARE_PROCESS;
constexpr quint32 SERVICE_ACTIVE = 0x01;
constexpr quint32 SERVICE_INACTIVE = 0x02;
constexpr quint32 SERVICE_STATE_ALL = SERVICE_ACTIVE | SERVICE_INACTIVE;

// Appends the names of the running services to slServicesList (it is not cleared), in
// the service manager's order: systemd's *.service units whose sub-state is "running",
// without ".service", asked over the system bus with a time-out. Services in any other
// state are never listed, whatever dwServiceState asks for; a dwServiceType without the
// SERVICE_WIN32 bits lists nothing (there are no driver services here).
// sMachine: "" is this machine, the only one that can be asked.
// True when the manager answered (also with nothing running); false, with nothing
// appended, when the bus or the manager cannot be reached.
bool ServiceGetList(const QString& sMachine, quint32 dwServiceType, quint32 dwServiceState,
                    QStringList* slServicesList);

// How the picker asks for services: the main window hands in its own ServiceGetList.
using ServiceLister = std::function<bool(const QString& sMachine, quint32 dwServiceType,
                                         quint32 dwServiceState, QStringList* slServicesList)>;
