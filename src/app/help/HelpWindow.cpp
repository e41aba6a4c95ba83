/*
 * Builds the help window as a splitter with Contents and Search Help tabs beside a text browser,
 * all reading one HelpCatalog. List items, help: links and showTopic load a page, then present()
 * raises the window. present() re-parents the window under an open modal dialog, and the event
 * filter on that dialog returns it to top level when the dialog hides. helpWindow() keeps one
 * instance for the run.
 */
#include "app/help/HelpWindow.h"

#include "app/help/HelpRouter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tivra::app {

namespace {
// Item data role holding a topic's context number, used by both lists so one handler opens items
// from either.
constexpr int kContextRole = Qt::UserRole + 1;
const QString kScheme = QStringLiteral("help");
} // namespace

HelpWindow::HelpWindow(const HelpCatalog &catalog, QWidget *parent)
    : QWidget(parent, Qt::Window), m_catalog(catalog)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("TivraManager Help"));
    resize(820, 560);

    Tabs = new QTabWidget;
    ContentsList = new QListWidget;
    for (const HelpTopic &t : catalog.topics()) {
        auto *item = new QListWidgetItem(t.title, ContentsList);
        item->setData(kContextRole, t.context);
    }
    Tabs->addTab(ContentsList, QStringLiteral("Contents"));

    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    auto *searchRow = new QHBoxLayout;
    SearchEdit = new QLineEdit;
    auto *searchButton = new QPushButton(QStringLiteral("List Topics"));
    searchRow->addWidget(SearchEdit);
    searchRow->addWidget(searchButton);
    SearchResults = new QListWidget;
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(SearchResults);
    Tabs->addTab(searchPage, QStringLiteral("Search Help"));

    Browser = new QTextBrowser;
    // The browser follows no links itself: anchorClicked goes to followLink, which handles help:
    // links and hands other links out.
    Browser->setOpenLinks(false);
    auto *splitter = new QSplitter;
    splitter->addWidget(Tabs);
    splitter->addWidget(Browser);
    splitter->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    CloseButton = new QPushButton(QStringLiteral("Close"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    buttonRow->addWidget(CloseButton);
    layout->addLayout(buttonRow);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

    // Both clicked and activated are connected, so a click or a keyboard activation opens the
    // topic. A null item is ignored.
    auto open = [this](QListWidgetItem *item) {
        if (item)
            showTopic(item->data(kContextRole).toInt());
    };
    connect(ContentsList, &QListWidget::itemActivated, this, open);
    connect(ContentsList, &QListWidget::itemClicked, this, open);
    connect(SearchResults, &QListWidget::itemActivated, this, open);
    connect(SearchResults, &QListWidget::itemClicked, this, open);
    connect(searchButton, &QPushButton::clicked, this, [this] { search(SearchEdit->text()); });
    connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { search(SearchEdit->text()); });
    connect(Browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
}

void HelpWindow::present()
{
    // A window outside an open modal dialog is blocked by it: help then
    // belongs to that dialog for as long as it is shown.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && parentWidget() != modal) {
        const bool visible = isVisible();
        // setParent hides the widget, so the visibility taken just before decides whether to show
        // it again. The filter installed on the dialog later undoes this parenting.
        setParent(modal, Qt::Window);
        modal->installEventFilter(this);
        if (visible)
            show();
    }
    // Asked from a window that stays on top of the others, help does too, or
    // it would open behind the window it was asked from.
    const QWidget *asking = QApplication::activeWindow();
    if (asking && asking != this && asking != parentWidget()) {
        const bool onTop = asking->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // The flag is changed only when it differs, because setting window flags on a shown window
        // hides it until show() below.
        if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
            setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes help as its Close button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog is going: help stays, on its own again.
    if (watched == parentWidget() && event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        const bool visible = isVisible();
        // Back to a top-level window. As in present(), the earlier visibility decides whether to
        // show it again after setParent hid it.
        setParent(nullptr, Qt::Window);
        if (visible)
            show();
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::showTopic(int context)
{
    // A context without a topic is recorded as 0, though the contents page is still shown for it.
    m_context = m_catalog.topic(context) ? context : 0;
    Browser->setHtml(m_catalog.page(context));
    present();
}

void HelpWindow::showSearch()
{
    Tabs->setCurrentIndex(1);
    SearchEdit->clear();
    SearchResults->clear();
    // Keeps whatever page is already shown; only an empty browser gets the contents.
    if (Browser->toPlainText().isEmpty())
        Browser->setHtml(m_catalog.contents());
    present();
    SearchEdit->setFocus();
}

void HelpWindow::search(const QString &query)
{
    SearchEdit->setText(query);
    SearchResults->clear();
    for (int context : m_catalog.search(query)) {
        auto *item = new QListWidgetItem(m_catalog.topic(context)->title, SearchResults);
        item->setData(kContextRole, context);
    }
}

void HelpWindow::followLink(const QUrl &url)
{
    if (url.scheme() == kScheme) {
        bool ok = false;
        // For "help:107" the path is "107", which gives 107. A non-numeric path fails toInt and
        // opens context 0, which shows the contents.
        const int context = url.path().toInt(&ok);
        showTopic(ok ? context : 0);
        return;
    }
    // An opener set through setUrlOpener replaces the desktop's handler; its result is not used
    // here.
    if (m_opener)
        m_opener(url);
    else
        QDesktopServices::openUrl(url);
}

HelpWindow &helpWindow()
{
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow(HelpCatalog::program());
        // Closing only hides the window, so the same instance and its state serve later calls. It
        // is deleted when the application quits; the QPointer then reads null, and a later call
        // would make a new window.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return *window;
}

void ShowHelpTopic(int context)
{
    helpWindow().showTopic(context);
}

} // namespace tivra::app
