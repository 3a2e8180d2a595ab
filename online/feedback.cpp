/*
 * Provides the feedback dialog and two text helpers it uses. The constructor builds two choice
 * panels, for like and dislike, a message box, an optional e-mail field and a send button. It
 * installs itself as event filter so that clicks and Escape reach its own handlers. Clicking a
 * panel sets m_like or m_dislike through setSelected, and at most one of them is true.
 * BitBtn1Click checks the input, builds the form fields with composeFeedback and posts them with
 * SecureFirstPost. The dialog closes itself only when the server answers OK.
 */
#include "feedback.h"

#include "appstate.h"
#include "dialogs.h"
#include "http.h"
#include "requestfields.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <atomic>

namespace {

// Milliseconds for each post attempt; the test hook changes it.
std::atomic<int> g_timeoutMs{3000};
// Characters, enforced by the textChanged handler in the constructor.
constexpr int kMaxMessage = 10000;

QFont tahoma(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// PlainText keeps looked-up texts from being read as rich text.
QLabel* makeLabel(const QString& text, const char* name, int pixels, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(tahoma(pixels, bold));
    return label;
}

// A choice panel: picture at the left edge, caption centred.
QFrame* makeChoice(const char* name, const char* imageName, const QString& icon, QLabel** image,
                   QWidget* parent)
{
    // The picture label is handed back through image; the caption is found again later by its
    // object name, "<name>Caption".
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setLineWidth(1);
    panel->setCursor(Qt::PointingHandCursor);
    panel->setAutoFillBackground(true);
    panel->setFont(tahoma(16));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    *image = new QLabel(panel);
    (*image)->setObjectName(QLatin1String(imageName));
    (*image)->setFixedSize(32, 32);
    (*image)->setScaledContents(true);
    (*image)->setPixmap(QIcon(icon).pixmap(QSize(32, 32)));
    (*image)->setAttribute(Qt::WA_TranslucentBackground);
    auto* caption = new QLabel(panel);
    caption->setObjectName(QLatin1String(name) + QStringLiteral("Caption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignCenter);
    row->addWidget(*image);
    row->addWidget(caption, 1);
    return panel;
}

// Depends on the name set by makeChoice; it returns null if a caption is renamed.
QLabel* captionOf(QFrame* panel)
{
    return panel->findChild<QLabel*>(panel->objectName() + QStringLiteral("Caption"));
}

} // namespace

bool IsValidEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$"));
    const QRegularExpressionMatch m = pattern.match(text);
    // In full: "$" alone would also accept a final line break.
    return m.hasMatch() && m.capturedStart(0) == 0 && m.capturedLength(0) == text.size();
}

// Strips every character with a code of 32 or less (space and control characters) from both ends
// and leaves the inside alone. For example, "\t hi \r\n" gives "hi"; blank text gives empty text.
QString TrimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

void SetFeedbackTimeoutForTest(int ms)
{
    g_timeoutMs.store(ms);
}

TFeedbackForm::TFeedbackForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FeedbackForm"));
    // Each time the dialog is shown it is built afresh, so no earlier text remains.
    setAttribute(Qt::WA_DeleteOnClose); // every opening starts empty
    setWindowTitle(QStringLiteral("Feedback"));
    setFont(tahoma(11));
    setFixedSize(525, 326);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(46);
    auto* choices = new QHBoxLayout(Panel3);
    choices->setContentsMargins(4, 4, 4, 0);
    Panel4 = makeChoice("Panel4", "Image1", QStringLiteral(":/online/like.svg"), &Image1, Panel3);
    Panel5 =
        makeChoice("Panel5", "Image2", QStringLiteral(":/online/dislike.svg"), &Image2, Panel3);
    // Panel5 keeps a fixed width and Panel4 takes the rest of the row.
    Panel5->setFixedWidth(256);
    choices->addWidget(Panel4, 1);
    choices->addWidget(Panel5);
    layout->addWidget(Panel3);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(8, 4, 8, 0);
    Label1 = makeLabel(QStringLiteral("We would really appreciate your feedback."), "Label1", 16,
                       false, this);
    Label2 = makeLabel(QStringLiteral("What did you like or dislike?"), "Label2", 13, true, this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(tahoma(13));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    middle->addWidget(Label1);
    middle->addWidget(Label2);
    middle->addWidget(Memo1, 1);
    layout->addLayout(middle, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(30);
    auto* mail = new QHBoxLayout(Panel1);
    mail->setContentsMargins(8, 2, 8, 2);
    Label3 = makeLabel(QStringLiteral("Include my e-mail:"), "Label3", 13, false, Panel1);
    Label3->setAlignment(Qt::AlignCenter);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(tahoma(13));
    // The e-mail field accepts at most 100 characters.
    Edit1->setMaxLength(100);
    Label3->setBuddy(Edit1);
    mail->addWidget(Label3);
    mail->addWidget(Edit1, 1);
    layout->addWidget(Panel1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(39);
    auto* bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(8, 3, 8, 3);
    BitBtn1 = new QPushButton(QStringLiteral("Send"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFont(tahoma(16));
    BitBtn1->setFixedSize(172, 33);
    BitBtn1->setIcon(QIcon(QStringLiteral(":/online/send.svg")));
    BitBtn1->setIconSize(QSize(16, 16));
    // The button does not become the dialog's default button when it gets focus.
    BitBtn1->setAutoDefault(false);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    layout->addWidget(Panel2);

    // Both flags start false and both panels are drawn raised.
    setSelected(Panel4, false);
    setSelected(Panel5, false);

    connect(BitBtn1, &QPushButton::clicked, this, &TFeedbackForm::BitBtn1Click);
    // The message field holds at most this many characters.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = Memo1->toPlainText();
        if (text.size() <= kMaxMessage)
            return;
        // setPlainText emits textChanged again, but the text is now at the limit, so the second
        // call returns at once.
        Memo1->setPlainText(text.left(kMaxMessage));
        Memo1->moveCursor(QTextCursor::End);
    });
    // Clicks on the picture or the caption go to those children, not to the panel, so each of them
    // is filtered. The other three are filtered for Escape.
    for (QObject* o : {static_cast<QObject*>(Panel4), static_cast<QObject*>(Image1),
                       static_cast<QObject*>(captionOf(Panel4)), static_cast<QObject*>(Panel5),
                       static_cast<QObject*>(Image2), static_cast<QObject*>(captionOf(Panel5)),
                       static_cast<QObject*>(Memo1), static_cast<QObject*>(Edit1),
                       static_cast<QObject*>(BitBtn1)})
        o->installEventFilter(this);

    // Called last, because it sets texts on widgets created above and centres the dialog at its
    // final size.
    FormCreate();
}

void TFeedbackForm::FormCreate()
{
    setWindowTitle(AppProduct + QLatin1Char(' ') + LookupText(QStringLiteral("feedback")));
    Label1->setText(LookupText(QStringLiteral("We would really appreciate your feedback.")));
    Label2->setText(LookupText(QStringLiteral("What did you like or dislike?")));
    Label3->setText(LookupText(QStringLiteral("Include my e-mail:")));
    BitBtn1->setText(LookupText(QStringLiteral("Send")));
    captionOf(Panel4)->setText(LookupText(QStringLiteral("I like it!")));
    captionOf(Panel5)->setText(LookupText(QStringLiteral("I dislike it!")));
    // Centred on the primary screen; without one the dialog stays where Qt places it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// Any panel other than Panel4 is taken as Panel5. Colours come from the application palette, so a
// selected panel uses the highlight colours.
void TFeedbackForm::setSelected(QFrame* panel, bool selected)
{
    if (panel == Panel4)
        m_like = selected;
    else
        m_dislike = selected;
    const QPalette base = QApplication::palette();
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, base.color(selected ? QPalette::Highlight : QPalette::Button));
    pal.setColor(QPalette::WindowText,
                 base.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    panel->setPalette(pal);
    panel->setFrameShadow(selected ? QFrame::Sunken : QFrame::Raised);
}

// Selects like and clears dislike. Clicking a panel that is already selected leaves it selected,
// so there is no way back to neither.
void TFeedbackForm::Image1Click()
{
    if (!m_like)
        setSelected(Panel4, true);
    if (m_dislike)
        setSelected(Panel5, false);
}

void TFeedbackForm::Image2Click()
{
    if (!m_dislike)
        setSelected(Panel5, true);
    if (m_like)
        setSelected(Panel4, false);
}

QString TFeedbackForm::composeFeedback() const
{
    // The server expects the message's line breaks as CR LF and the choice ended by a CR.
    QString message = TrimControl(Memo1->toPlainText());
    message.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QString feedback;
    if (m_like)
        feedback = QStringLiteral("I like it!\r");
    else if (m_dislike)
        feedback = QStringLiteral("I dislike it!\r");
    return feedback + message;
}

void TFeedbackForm::BitBtn1Click()
{
    // A blank message is refused with a beep; the e-mail address is optional but must be valid
    // when given.
    if (TrimControl(Memo1->toPlainText()).isEmpty()) {
        Memo1->setFocus();
        Dialogs::beep();
        return;
    }
    const QString email = TrimControl(Edit1->text());
    if (!email.isEmpty() && !IsValidEmail(email)) {
        Edit1->setFocus();
        Dialogs::message(this, Dialogs::Kind::Critical, LookupText(QStringLiteral("Failure")),
                         LookupText(QStringLiteral("Invalid e-mail address!")));
        return;
    }

    // waiting records whether the wait cursor is still set, so it is restored exactly once even if
    // the post throws.
    bool delivered = false;
    bool waiting = false;
    try {
        QStringList fields = CommonRequestFields(QStringLiteral("feedback"), 2);
        fields << QStringLiteral("feedback=") + composeFeedback();
        if (!email.isEmpty())
            fields << QStringLiteral("email=") + email;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waiting = true;
        const ExchangeResult r = SecureFirstPost(MakerHost() + QStringLiteral("/php/feedback.php"),
                                                 fields, g_timeoutMs.load());
        QApplication::restoreOverrideCursor();
        waiting = false;
        // Counts as delivered only when the reply, joined and trimmed, is exactly "OK"; for
        // example, "OK" followed by blank lines passes.
        delivered = TrimControl(SplitReplyLines(r.reply).join(QStringLiteral("\r\n"))) ==
                    QLatin1String("OK");
    } catch (...) {
        delivered = false;
    }
    if (waiting)
        QApplication::restoreOverrideCursor();

    if (delivered) {
        Dialogs::message(this, Dialogs::Kind::Information, LookupText(QStringLiteral("Success")),
                         LookupText(QStringLiteral("Your feedback is received.")) +
                             QStringLiteral("\n\n") + LookupText(QStringLiteral("Thank you!")));
        // WA_DeleteOnClose makes this also delete the dialog. On failure the dialog stays open
        // with its text so the user can try again.
        close();
        return;
    }
    Dialogs::message(
        this, Dialogs::Kind::Critical, LookupText(QStringLiteral("Failure")),
        LookupText(QStringLiteral("Something went wrong. Your feedback could not be delivered.")) +
            QStringLiteral("\n\n") + LookupText(QStringLiteral("Please try again later.")));
}

// Returning true stops a handled click or Escape from reaching the widget. Every other event goes
// on to the base class.
bool TFeedbackForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Panel4 || watched == Image1 || watched == captionOf(Panel4)) {
            Image1Click();
            return true;
        }
        if (watched == Panel5 || watched == Image2 || watched == captionOf(Panel5)) {
            Image2Click();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == Memo1 || watched == Edit1 || watched == BitBtn1)) {
        close();
        return true; // swallowed
    }
    return QDialog::eventFilter(watched, event);
}
