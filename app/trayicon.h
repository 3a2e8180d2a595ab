// The notification-area icon: tooltip, balloon and double click. It watches whether the
// desktop has a notification area at all, so the main window never hides itself where
// it could not be brought back.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QIcon;
class QSystemTrayIcon;
class QTimer;

class TrayIcon : public QObject
{
    Q_OBJECT

public:
    TrayIcon(const QIcon& icon, const QString& toolTip, QObject* parent = nullptr);
    ~TrayIcon() override;

    // True when the desktop shows notification-area icons right now.
    bool isAvailable() const;

    // The balloon's texts, and showing it (no icon, 10 seconds).
    void setBalloon(const QString& title, const QString& text);
    QString balloonTitle() const { return m_balloonTitle; }
    QString balloonText() const { return m_balloonText; }
    void showBalloon();
    // Balloons shown so far (where a notification area was there to show them).
    int balloonsShown() const { return m_balloonsShown; }

    QSystemTrayIcon* icon() const { return m_icon; }

    // While on, looks every few seconds whether a notification area has come or gone. The
    // window's place depends on the answer only while it is hidden there or waits minimised
    // in the task bar; the rest of the time the look would only cost an idle wake-up (a
    // minimise looks again by itself).
    void setWatching(bool on);
    bool isWatching() const;

    // --- test hook: replaces the question "is there a notification area?" ---
    static void setAvailabilityHook(std::function<bool()> hook);
    // Looks again at once (while watching, the icon also looks every few seconds).
    void recheck();

signals:
    void doubleClicked();
    // A notification area appeared (true) or went away (false).
    void availabilityChanged(bool available);

private:
    QSystemTrayIcon* m_icon = nullptr;
    QTimer* m_watch = nullptr;
    bool m_available = false;
    QString m_balloonTitle;
    QString m_balloonText;
    int m_balloonsShown = 0;
};
