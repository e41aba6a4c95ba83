/*
 * Holds the fixed list of help topics (context number, title and a page in the program's
 * resources) and answers lookups over it. program() builds the list once, after loading the
 * resources, and every other method only reads it. page falls back to the generated contents
 * whenever a context has no topic or its page cannot be read; plainText renders that HTML, and
 * search runs it over each topic in list order.
 */
#include "app/help/HelpRouter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

// Resources of a static library are only linked in when referenced.
static void initHelpResources()
{
    // The function-local static runs the lambda only on the first call. The function stays outside
    // the namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)done;
}

namespace tivra::app {

namespace {

HelpTopic t(int context, const char *title, const char *name)
{
    // Builds the resource path from the bare file name, so "checklist.html" becomes
    // ":/help/checklist.html".
    return HelpTopic{context, QString::fromUtf8(title), QStringLiteral(":/help/") + QString::fromLatin1(name)};
}

QString readResource(const QString &path)
{
    QFile f(path);
    // A missing or unreadable resource yields an empty string, which page() treats as no page.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

const HelpCatalog &HelpCatalog::program()
{
    static const HelpCatalog catalog = [] {
        initHelpResources();
        HelpCatalog c;
        c.m_topics = {
            t(help::introduction, "Introduction", "introduction.html"),
            t(help::implementationPlan, "Implementation Plan", "implementation_plan.html"),
            t(help::processingChecklist, "Processing Checklist", "checklist.html"),
            t(help::databaseBackup, "Database Backup", "database_backup.html"),
            t(100, "System Administration", "system_admin.html"),
            t(help::preferences, "Preferences: Paths & Settings", "prefs_paths.html"),
            t(1000005077, "Preferences: Desktop", "prefs_desktop.html"),
            t(1000005078, "Preferences: Performance", "prefs_performance.html"),
            t(107, "Preferences: Server settings", "prefs_server.html"),
            t(1000005080, "Preferences: Error Reporting", "prefs_error_reporting.html"),
            t(1000005068, "Tee Block Chart", "tee_block_chart.html"),
            t(1000005086, "Letter Templates", "letter_templates.html"),
            t(1000005082, "Player History", "player_history.html"),
            t(1000005087, "Round-Time Trend Chart", "trend_chart.html"),
            t(1050, "User List", "user_list.html"),
            t(1213, "Adding a User", "user_add.html"),
            t(1214, "Deleting Users", "user_delete.html"),
            t(1215, "Editing a User and the Users Report", "user_edit.html"),
            t(1216, "Refreshing the User List", "user_refresh.html"),
            t(1217, "Roles of a User", "user_roles.html"),
        };
        return c;
    }();
    return catalog;
}

const HelpTopic *HelpCatalog::topic(int context) const
{
    // Linear scan in list order. The returned pointer points into the static catalog and stays
    // valid for the run; an unknown context gives nullptr.
    for (const HelpTopic &t : m_topics)
        if (t.context == context)
            return &t;
    return nullptr;
}

QString HelpCatalog::contents() const
{
    QString html = QStringLiteral("<html><body><h1>TivraManager Help</h1><ul>");
    // Titles are HTML-escaped. The help:<context> links are the ones HelpWindow::followLink turns
    // back into a topic.
    for (const HelpTopic &t : m_topics)
        html += QStringLiteral("<li><a href=\"help:%1\">%2</a></li>").arg(t.context).arg(t.title.toHtmlEscaped());
    return html + QStringLiteral("</ul></body></html>");
}

QString HelpCatalog::page(int context) const
{
    const HelpTopic *t = topic(context);
    if (!t)
        return contents();
    // A listed page that reads as empty also falls back to the contents.
    const QString html = readResource(t->resource);
    return html.isEmpty() ? contents() : html;
}

QString HelpCatalog::plainText(int context) const
{
    QTextDocument doc;
    doc.setHtml(page(context));
    return doc.toPlainText();
}

QVector<int> HelpCatalog::search(const QString &query) const
{
    // simplified() collapses whitespace, so "  tee   chart " gives the words "tee" and "chart". A
    // blank query returns no contexts.
    const QStringList words = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVector<int> found;
    if (words.isEmpty())
        return found;
    for (const HelpTopic &t : m_topics) {
        // The title is searched as well, so a word found only in a topic's title still matches.
        const QString text = t.title + QLatin1Char(' ') + plainText(t.context);
        bool all = true;
        for (const QString &w : words)
            if (!text.contains(w, Qt::CaseInsensitive))
                all = false;
        if (all)
            found << t.context;
    }
    return found;
}

int helpContentsContext(int activeContext, const QString &activeKeyword, int childContext)
{
    // For example, (0, "", 100) fails the first rule and gives 100. (5, "", 0) also fails it,
    // because the keyword is empty, and ends at the introduction, 101.
    if (activeContext != 0 && !activeKeyword.isEmpty())
        return activeContext;
    if (childContext > 0)
        return childContext;
    return help::introduction;
}

} // namespace tivra::app
