/*
 * Builds the picker dialog in code and connects its buttons to slots that reload, export or pick
 * an entry. Refresh is the only path that fills the list. In process mode it shows ProcessEntries;
 * in service mode it asks the injected lister and switches sorting on, which showItems applies. OK
 * passes the selected text through PickEntry into the caller's two boxes and accepts, and Cancel
 * rejects. Because ServiceMode is program-wide, the two mode buttons also set the mode that later
 * pickers open in.
 */
#include "list.h"

#include "ProcessList.h"
#include "dialogs.h"
#include "pickerlist.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Without autoDefault, Enter does not trigger whichever button has focus, so only BitBtn1,
    // made default below, answers Enter.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormList::TFormList(QLineEdit* stopBox, QLineEdit* startBox, ServiceLister services,
                     QWidget* parent)
    : QDialog(parent), m_stopBox(stopBox), m_startBox(startBox), m_services(std::move(services))
{
    setObjectName(QStringLiteral("FormList"));
    buildControls();
    FormCreate();
}

void TFormList::buildControls()
{
    setWindowTitle(QStringLiteral("Select"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(43);
    Button1 = makeButton(QStringLiteral("Running Process List"), "Button1", Panel2);
    // Panel2 has no layout, so both buttons are placed by hand: the first ends at 4 + 156 = 160
    // and the second starts at 166, leaving a 6 px gap.
    Button1->setGeometry(4, 10, 156, 25);
    Button2 = makeButton(QStringLiteral("Running Service List"), "Button2", Panel2);
    Button2->setGeometry(166, 10, 177, 25);
    // Listing services asks for administrator rights.
    const QString ownShield = QStringLiteral(":/icons/admin.svg");
    // The theme icon comes first, then the bundled file if it exists; with neither, the button
    // gets an empty icon.
    Button2->setIcon(QIcon::fromTheme(QStringLiteral("security-high"),
                                      QFile::exists(ownShield) ? QIcon(ownShield) : QIcon()));
    layout->addWidget(Panel2);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    // Stretch factor 1 gives the list all the height the two fixed-height panels leave.
    layout->addWidget(ListBox1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(35);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(3, 3, 3, 3);
    bottom->setSpacing(6);
    BitBtn3 = makeButton(QStringLiteral("Refresh"), "BitBtn3", Panel1);
    BitBtn4 = makeButton(QStringLiteral("Export"), "BitBtn4", Panel1);
    BitBtn1 = makeButton(QStringLiteral("OK"), "BitBtn1", Panel1);
    BitBtn2 = makeButton(QStringLiteral("Cancel"), "BitBtn2", Panel1);
    // 27 px buttons fit Panel1's 35 px height minus its 3 px top and bottom margins, which leave
    // 29 px.
    for (QPushButton* button : {BitBtn3, BitBtn4, BitBtn1, BitBtn2})
        button->setFixedSize(75, 27);
    BitBtn1->setDefault(true); // Enter
    bottom->addWidget(BitBtn3);
    bottom->addWidget(BitBtn4);
    // The stretch pushes OK and Cancel to the right edge.
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    layout->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, &TFormList::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormList::Button2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormList::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormList::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormList::BitBtn2Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFormList::ListBox1DblClick);

    resize(454, 486);
    // Centres the window on the primary screen's free area; with no screen it keeps the default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFormList::FormCreate()
{
    Refresh();
}

void TFormList::showItems(QStringList items)
{
    // Process entries already arrive sorted. Service names come in the manager's order and are
    // sorted here once m_sorted is set.
    if (m_sorted)
        SortNoCase(&items);
    // Repainting is paused so that clearing and adding many items repaints once.
    ListBox1->setUpdatesEnabled(false);
    ListBox1->clear();
    ListBox1->addItems(items);
    ListBox1->setUpdatesEnabled(true);
}

void TFormList::Refresh()
{
    if (!ServiceMode) {
        QStringList entries;
        try {
            // ProcessEntries can throw; returning from the catch before touching ListBox1 keeps
            // the old list visible.
            entries = ProcessEntries();
        } catch (const ESystemError& e) {
            Dialogs::message(this, Dialogs::Kind::Critical, QStringLiteral("Brisklet"),
                             e.message());
            return;
        }
        showItems(entries);
        return;
    }
    // With no lister, or one that appends nothing, the list ends up empty.
    ListBox1->clear();
    QStringList names;
    if (m_services)
        m_services(QString(), SERVICE_WIN32, SERVICE_STATE_ALL, &names);
    m_sorted = true;
    showItems(names);
}

void TFormList::Button1Click()
{
    ServiceMode = false;
    Refresh();
}

void TFormList::Button2Click()
{
    // A refused switch leaves both ServiceMode and the list unchanged.
    if (!PickerUserIsAdmin()) {
        Dialogs::message(this, Dialogs::Kind::Warning, LookupText(QStringLiteral("WARNING")),
                         LookupText(QStringLiteral("Administrator privileges are required!")));
        return;
    }
    ServiceMode = true;
    Refresh();
}

void TFormList::BitBtn3Click()
{
    Refresh();
}

void TFormList::BitBtn4Click()
{
    // A cancelled dialog gives an empty name, which ExportFileName passes through unchanged.
    const QString chosen = ExportFileName(
        Dialogs::saveFileName(this, QString(), QString(), QStringLiteral("Text File (*.txt)")));
    if (chosen.isEmpty())
        return;
    QStringList entries;
    // Exports exactly what the list shows, in its shown order, not a fresh snapshot.
    entries.reserve(ListBox1->count());
    for (int i = 0; i < ListBox1->count(); ++i)
        entries.append(ListBox1->item(i)->text());
    QString error;
    if (!ExportEntries(chosen, entries, &error))
        Dialogs::message(this, Dialogs::Kind::Critical, QStringLiteral("Brisklet"), error);
}

void TFormList::BitBtn1Click()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // The current item can exist without being selected, so both conditions are checked.
    if (!item || !item->isSelected()) {
        // Nothing chosen: say so with a beep and let the user pick.
        Dialogs::beep();
        return;
    }
    // ServiceMode at the moment OK is pressed decides how the text is split.
    const PickedEntry picked = PickEntry(item->text(), ServiceMode);
    if (m_stopBox)
        m_stopBox->setText(picked.stop);
    if (m_startBox)
        m_startBox->setText(picked.start);
    accept();
}

void TFormList::ListBox1DblClick()
{
    // Going through click() means a double-click runs the same checks as OK, including the beep.
    BitBtn1->click();
}

void TFormList::BitBtn2Click()
{
    reject();
}
