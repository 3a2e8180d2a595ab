// The update-available popup: a small frameless window in the top right corner of the
// primary screen that names the new version and links to its download. It hides itself
// about eleven seconds after it was created.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class QMouseEvent;

class TNewVer : public QWidget
{
    Q_OBJECT

public:
    // `mainWindow` gets the focus back once the popup is shown.
    explicit TNewVer(QWidget* mainWindow = nullptr);

    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* Panel3 = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* TimerClose = nullptr;
    QTimer* TimerStart = nullptr;
    QTimer* TimerLink = nullptr;

    bool dragging = false;
    int dx = 0;
    int dy = 0;

public slots:
    void TimerStartTimer();
    void TimerLinkTimer();
    void TimerCloseTimer();
    void Label2Click();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    void FormMouseDown(QWidget* sender, QMouseEvent* event);
    void FormMouseMove(QWidget* sender, QMouseEvent* event);
    void FormMouseUp();
    // Grows from (or shrinks to) the window's horizontal centre over 100 ms.
    void animate(bool expand);

    QPointer<QWidget> m_mainWindow;
    QRect m_fullGeometry;
};

// Seconds until the popup hides itself; 11 when the program starts.
extern qint64 CloseCountdown;
// The popup once created; it lives until the program ends.
extern TNewVer* NewVer;

// "http://" + the maker's host: the link's address when the download address is unusable.
QString HomePageAddress();
// The address the link opens: the download address when it is an http or https URL,
// else HomePageAddress().
QString NewVerLinkAddress(const QString& downloadUrl);

// Creates the popup (once); it shows itself.
void ShowNewVersionPopup(QWidget* mainWindow);
