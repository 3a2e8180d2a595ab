// The feedback window: a message, an optional like or dislike and an optional reply
// address, posted to the maker's web server. Modal; it deletes itself when closed.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Whether `text` is, in full, an address of the form the feedback window accepts.
bool IsValidEmail(const QString& text);

// Removes leading and trailing characters up to and including the space (control
// characters and line breaks too).
QString TrimControl(const QString& text);

class TFeedbackForm : public QDialog
{
    Q_OBJECT

public:
    explicit TFeedbackForm(QWidget* parent = nullptr);

    QWidget* Panel3 = nullptr;
    QFrame* Panel4 = nullptr; // like
    QLabel* Image1 = nullptr;
    QFrame* Panel5 = nullptr; // dislike
    QLabel* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    bool likeSelected() const { return m_like; }
    bool dislikeSelected() const { return m_dislike; }

public slots:
    void Image1Click();
    void Image2Click();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void setSelected(QFrame* panel, bool selected);
    QString composeFeedback() const;

    bool m_like = false;
    bool m_dislike = false;
};

// --- test hook ---
// Time-out of each attempt (3000 ms unless set).
void SetFeedbackTimeoutForTest(int ms);
