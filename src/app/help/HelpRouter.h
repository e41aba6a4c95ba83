#pragma once
// Help by context number over the pages the program carries: which page a
// context opens (a context without a page opens the contents), the F1 rule,
// the fixed topics and a full-text search. No widgets here; the help window
// shows what this finds.
#include <QString>
#include <QStringList>
#include <QVector>

namespace tivra::app {

struct HelpTopic
{
    int context = 0;
    QString title;
    QString resource; // ":/help/<name>.html"
};

// Contexts with a meaning of their own.
namespace help {
constexpr int introduction = 101;
constexpr int implementationPlan = 1000005090;
constexpr int processingChecklist = 1000005075;
constexpr int databaseBackup = 1000005092;
constexpr int preferences = 1000005076;
} // namespace help

class HelpCatalog
{
public:
    // The program's pages.
    static const HelpCatalog &program();

    const QVector<HelpTopic> &topics() const { return m_topics; }
    const HelpTopic *topic(int context) const;
    // The page's HTML; the contents page for a context without one.
    QString page(int context) const;
    // The contents: every topic as a link "help:<context>".
    QString contents() const;
    // Contexts of the pages holding every word of the query (case-insensitive), in
    // contents order.
    QVector<int> search(const QString &query) const;
    // The page's text without markup.
    QString plainText(int context) const;

private:
    QVector<HelpTopic> m_topics;
};

// F1 and "Help Contents": the active window's context when it has both a
// context other than 0 and a keyword; else an active child window's context
// above 0; else the introduction.
int helpContentsContext(int activeContext, const QString &activeKeyword, int childContext);

} // namespace tivra::app
