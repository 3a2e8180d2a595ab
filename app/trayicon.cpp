/*
 * Wraps a QSystemTrayIcon that is shown only while trayPresent reports a notification area. The
 * constructor takes the first answer; after that, changes are seen only through recheck, which is
 * called directly or every 3 s by the timer once setWatching(true) starts it. recheck hides or
 * shows the icon and emits availabilityChanged only when the answer differs from the cached
 * m_available. Balloon texts are stored by setBalloon and sent by showBalloon.
 */
#include "trayicon.h"

#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
// Shared by every TrayIcon; while empty, trayPresent asks Qt instead.
std::function<bool()> g_availabilityHook;

bool trayPresent()
{
    return g_availabilityHook ? g_availabilityHook() : QSystemTrayIcon::isSystemTrayAvailable();
}
} // namespace

TrayIcon::TrayIcon(const QIcon& icon, const QString& toolTip, QObject* parent)
    : QObject(parent), m_icon(new QSystemTrayIcon(icon, this)), m_watch(new QTimer(this))
{
    setObjectName(QStringLiteral("TrayIcon1"));
    m_icon->setToolTip(toolTip);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a double click means something; a single click does nothing.
                if (reason == QSystemTrayIcon::DoubleClick)
                    emit doubleClicked();
            });
    m_available = trayPresent();
    if (m_available)
        m_icon->show();
    // The timer is created stopped; only setWatching starts it.
    m_watch->setInterval(3000);
    connect(m_watch, &QTimer::timeout, this, &TrayIcon::recheck);
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isAvailable() const
{
    return m_available;
}

void TrayIcon::setWatching(bool on)
{
    // Returning early keeps start() from restarting the interval of a running timer.
    if (on == m_watch->isActive())
        return;
    if (on)
        m_watch->start();
    else
        m_watch->stop();
}

bool TrayIcon::isWatching() const
{
    return m_watch->isActive();
}

void TrayIcon::recheck()
{
    const bool now = trayPresent();
    // Polls that give the same answer stay silent, so availabilityChanged fires once per change.
    if (now == m_available)
        return;
    m_available = now;
    if (now) {
        // Register anew with the panel that has just appeared.
        m_icon->hide();
        m_icon->show();
    } else {
        m_icon->hide();
    }
    emit availabilityChanged(now);
}

void TrayIcon::setBalloon(const QString& title, const QString& text)
{
    m_balloonTitle = title;
    m_balloonText = text;
}

void TrayIcon::showBalloon()
{
    if (!m_available)
        return;
    // The counter still grows when the icon is not visible and no message went out; only an
    // unavailable area skips it.
    if (m_icon->isVisible())
        m_icon->showMessage(m_balloonTitle, m_balloonText, QSystemTrayIcon::NoIcon, 10000);
    ++m_balloonsShown;
}

void TrayIcon::setAvailabilityHook(std::function<bool()> hook)
{
    // Replacing the hook does not update m_available; the new answer takes effect at the next
    // recheck.
    g_availabilityHook = std::move(hook);
}
