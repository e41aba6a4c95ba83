#pragma once
// The help window: the program's pages in a browser, with the contents and
// a full-text "Search Help" beside them. One window serves the run; it
// shows above a modal dialog that is open, and stays usable there.
#include <QUrl>
#include <QWidget>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace tivra::app {

class HelpCatalog;

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(const HelpCatalog &catalog, QWidget *parent = nullptr);

    // The page of a context (the contents for one without a page), shown and raised.
    void showTopic(int context);
    // The search page, empty.
    void showSearch();
    // Runs a search as the search page's button does.
    void search(const QString &query);
    // Links outside the help (the desktop's handler by default).
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_opener = std::move(opener); }

    int currentContext() const { return m_context; }
    QTextBrowser *Browser = nullptr;
    QTabWidget *Tabs = nullptr;
    QListWidget *ContentsList = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QListWidget *SearchResults = nullptr;
    QPushButton *CloseButton = nullptr; // closes the window, as Escape does

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void present();
    void followLink(const QUrl &url);

    const HelpCatalog &m_catalog;
    std::function<bool(const QUrl &)> m_opener;
    int m_context = 0;
};

// The run's help window, made on first use.
HelpWindow &helpWindow();
// ShowHelpTopic: the page of a context in the run's help window.
void ShowHelpTopic(int context);

} // namespace tivra::app
