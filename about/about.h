// The about window: program icon, name and version, the maker's logo and link, "OK" and
// an "Info" button with its menu (acknowledgements, uninstall help, the licence file).
// A black tool window that can be dragged by its body; falling characters rain over its
// margins, and double-clicking the icon slides the panel away to show a hidden picture.
#pragma once

#include "rain.h"

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>

#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMouseEvent;
class QPushButton;
class QTimer;

// Pops `menu` up below `button`'s bottom-left corner and returns when it has closed. A
// second call for the same button and menu within 100 ms (by Clock) of that close only
// forgets them: the click that closed the menu does not open it again.
void PopupBelowButton(QPushButton* button, QMenu* menu);

class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    // `programFolder` is where "license.txt" is looked for.
    explicit TAboutBox(const QString& programFolder, QWidget* parent = nullptr);
    ~TAboutBox() override;

    // --- controls (object names as the designer gave them) ---
    QWidget* PanelEgg = nullptr;
    QLabel* ImageEgg = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Image2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Label5 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Credits1 = nullptr;
    QAction* Howtouninstall1 = nullptr;
    QAction* LicensePrivacyPolicy1 = nullptr;
    QTimer* tmTimer = nullptr;
    QTimer* TimerEgg = nullptr;

    // Drag state.
    bool dragging = false;
    int dx = 0;
    int dy = 0;

    RainModel& rain() { return m_rain; }
    // Cells painted by the rain since the window opened (for the benchmark).
    qint64 cellsPainted() const { return m_cellsPainted; }

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    void Label5Click();
    void Credits1Click();
    void Howtouninstall1Click();
    void LicensePrivacyPolicy1Click();
    // Renders the logo and the cat picture at the window's current pixel density.
    void HighDPIImageYukle();
    void tmTimerTimer();
    void TimerEggTimer();
    void Image1DblClick();
    void ImageEggDblClick();

    // Dragging; `sender` is the control the mouse is over.
    void FormMouseDown(QWidget* sender, QMouseEvent* event);
    void FormMouseMove(QWidget* sender, QMouseEvent* event);
    void FormMouseUp(QWidget* sender, QMouseEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void FormCreate();
    void StartMatrix();
    void ResetMatrix();
    void StepMatrix();
    const QImage& glyph(QChar c, QRgb color);

    QString m_programFolder;
    RainModel m_rain;
    bool m_rainStarted = false;
    bool m_placed = false;
    // Cell operations of the steps not yet painted, in order.
    std::vector<RainCell> m_pending;
    QFont m_rainFont;
    QHash<quint64, QImage> m_glyphs;
    qreal m_glyphRatio = 0;
    qreal m_pictureRatio = 0;
    qint64 m_cellsPainted = 0;
};
