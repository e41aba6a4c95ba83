/*
 * Builds the window's command table, main menu rows, tool bar list, pop-up lists and "Details"
 * button list as function-local constants, each filled on the first call and returned by reference
 * afterwards. commandDefs() is the table the other lists point into by command name, and
 * findCommand() searches it. Its entries are appended group by group, then a second pass sets
 * postsRegisterEdits on the register operations. Being const statics, the tables never change once
 * built, so references and pointers into them stay valid for the rest of the program.
 */
#include "app/main/MainCommands.h"

namespace tivra::app {

namespace {
// Converts Latin-1 literals into a CommandDef; checkable always starts false here, so a checkable
// command is built in two steps, with the flag set on the returned copy before it is appended.
CommandDef cmd(const char *name, const char *caption, QKeySequence shortcut = {},
               CommandRule rule = CommandRule::Always, const char *hint = "")
{
    // The values follow the member order name, caption, shortcut, hint, rule, checkable;
    // postsRegisterEdits is left at its default of false until the marking pass below.
    return CommandDef{QString::fromLatin1(name), QString::fromLatin1(caption), shortcut,
                      QString::fromLatin1(hint), rule, false};
}
} // namespace

const QVector<CommandDef> &commandDefs()
{
    // The lambda runs only on the first call, and the C++ rules for function-local statics make
    // that initialisation thread-safe.
    static const QVector<CommandDef> defs = [] {
        QVector<CommandDef> d;
        // File
        d << cmd("acnPreferences", "&Preferences");
        d << cmd("acnBackup", "Backup Database");
        d << cmd("acnEditLogin", "Edit Login", {}, CommandRule::NotEmbedded);
        d << cmd("acnUserList", "User List", {}, CommandRule::NotEmbedded);
        d << cmd("acnImportComp", "I&mport Competition");
        d << cmd("acnImportMembers", "Import Member Records");
        d << cmd("EditBroadcastLetters1", "Edit Broadcast Letters");
        // The only entry given a status-bar hint; every other command gets an empty one.
        d << cmd("MarkEventas1", "Mark/Unmark Event as emails processed", {}, CommandRule::Always,
                 "Finalise or unfinalise the event");
        d << cmd("UpdateMembersTouchRating1", "Update Members Touch Rating");
        d << cmd("acnRestoreBackup", "Restore Backup", {}, CommandRule::LocalProtocol);
        d << cmd("acnSave", "&Save");
        // Alt+F4 is given as an explicit shortcut, so the action answers it like any other
        // command's key.
        d << cmd("acnExit", "&Exit", QKeySequence(Qt::ALT | Qt::Key_F4));
        // Edit
        d << cmd("acnDelete", "Delete");
        d << cmd("acnCancelEdits", "Cancel Edits");
        // View
        d << cmd("acnHome", "&Import Register");
        d << cmd("acnAdmin", "&Administration");
        d << cmd("acnGraphTeeBlock", "&Tee Block Graph");
        d << cmd("acnTrendGraph", "Tre&nd Graph");
        // Reports
        d << cmd("CompileMonthlyReport", "Monthly Report Compilation");
        d << cmd("acnTopPerformers", "Top Non-Conformances");
        d << cmd("GapReport1", "Outstanding Letters");
        d << cmd("DraftLettersforthisEvent1", "Draft Letters for this Event");
        d << cmd("LettersthisEvent1", "Letters for this Event");
        d << cmd("acnExpansionRates", "Monthly Expansion Rates");
        // Help
        d << cmd("acnHelp", "Help Contents", QKeySequence(Qt::Key_F1));
        d << cmd("ImplementationPlan1", "Implementation Plan");
        d << cmd("ProcessingChecklist1", "Processing Checklist");
        d << cmd("HelpwithBackup1", "Database Backup");
        // Its menu row is built with shownInMenu false, so Shift+F1 is the only way to reach this
        // command from the main menu.
        d << cmd("acnSearchHelp", "Search Help", QKeySequence(Qt::SHIFT | Qt::Key_F1));
        d << cmd("TivraHelpWeblink1", "Tivra Help - Weblink");
        // AdminRoleVisible decides whether the item is shown, not whether it is enabled; the role
        // text it is compared with comes from CommandFacts.
        d << cmd("acnMonitor", "SQL Monitor", {}, CommandRule::AdminRoleVisible);
        d << cmd("RaiseException1", "Raise Exception");
        d << cmd("acnvexoTracker", "vexoTracker Website");
        d << cmd("EamViewerSupport1", "TeamViewer Support");
        d << cmd("acnAbout", "About Tivra Manager");
        // Tool bar only
        d << cmd("acnBroadcastFirstLetter", "&Broadcast First Letter");
        d << cmd("acnProcessComp", "P&rocess Competition");
        // Pop-up menus
        d << cmd("acnUnProcessComp", "UnProcess Competition");
        d << cmd("acnReprocessMemberGaps", "Reprocess Member Gaps");
        d << cmd("IgnorethisComp1", "Ignore this Competition");
        d << cmd("acnToggleStrokeFlag", "Toggle Event Stroke Flag");
        // The flag is set on the copy before it is appended, because cmd() takes no checkable
        // parameter.
        CommandDef filterDay = cmd("acnFilterThisDay", "Filter This Day");
        filterDay.checkable = true;
        d << filterDay;
        d << cmd("IgnorethisPlayer1", "Ignore this Player");
        d << cmd("IgnorethisGroup1", "Delete this Group");
        d << cmd("IgnorethisGroup3", "Ignore this Group");
        d << cmd("ConfirmGAP1", "Confirm GAP");
        d << cmd("ToggleLateSwipe", "Toggle Late Swipe Status");
        d << cmd("Lessthan4101", "Less than 4:10");
        d << cmd("MarkasComplete1", "Toggle Slow Play Status");
        d << cmd("CreateSlowPlayIssue1", "Create Slow Play Issue");
        d << cmd("ResetAllIssues1", "Reset All Issues");
        CommandDef issues = cmd("AuditItem1", "Filter on Issues");
        issues.checkable = true;
        d << issues;
        d << cmd("SaveExpansionChart1", "Save");
        // Buttons of the "Details" page
        d << cmd("BitBtn1", "Playing History");
        d << cmd("BitBtnIgnorePlayer", "Ignore Player");
        d << cmd("BitBtnEmailMember", "Email Member");
        d << cmd("BitBtn3", "Move Earlier");
        d << cmd("BitBtn4", "Move Later");
        d << cmd("BitBtnEmailGroup", "Email Group");
        // The operations on competitions, groups and players.
        for (const char *name :
             {"MarkEventas1", "UpdateMembersTouchRating1", "acnDelete", "acnProcessComp", "acnUnProcessComp",
              "acnReprocessMemberGaps", "IgnorethisComp1", "acnToggleStrokeFlag", "acnFilterThisDay",
              "IgnorethisPlayer1", "IgnorethisGroup1", "IgnorethisGroup3", "ConfirmGAP1", "ToggleLateSwipe",
              "Lessthan4101", "MarkasComplete1", "CreateSlowPlayIssue1", "ResetAllIssues1", "AuditItem1",
              "BitBtnIgnorePlayer", "BitBtn3", "BitBtn4"})
            for (CommandDef &def : d)
                if (def.name == QLatin1String(name))
                    def.postsRegisterEdits = true;
        // Every name in the loop's list is compared with every entry, first to last. A name that
        // matches no entry changes nothing, and a name that matched several entries would mark all
        // of them. acnDelete, for example, ends up marked, while acnSave and acnCancelEdits do
        // not.
        return d;
    }();
    return defs;
}

// A linear scan in table order that returns the first match. The pointer refers into the static
// vector, so it stays valid. An unknown name gives nullptr, which callers must check.
const CommandDef *findCommand(const QString &name)
{
    for (const CommandDef &d : commandDefs())
        if (d.name == name)
            return &d;
    return nullptr;
}

const QVector<MenuRow> &mainMenuRows()
{
    // Each row carries its full menu path rather than a parent menu, so a submenu row such as File
    // › User Administration names both levels. The row lambda copies the shared path list into
    // each MenuRow.
    static const QVector<MenuRow> rows = [] {
        const QStringList file{QStringLiteral("File")};
        const QStringList userAdmin{QStringLiteral("File"), QStringLiteral("User Administration")};
        const QStringList sysAdmin{QStringLiteral("File"), QStringLiteral("System Administration")};
        const QStringList edit{QStringLiteral("Edit")};
        const QStringList view{QStringLiteral("View")};
        const QStringList reports{QStringLiteral("Reports")};
        const QStringList help{QStringLiteral("Help")};
        // By default a row has no separator before it and is shown. The rows for acnGraphTeeBlock,
        // acnTopPerformers, acnvexoTracker and acnAbout set a separator, and acnSearchHelp is the
        // only row that is hidden.
        auto row = [](const QStringList &path, const char *command, bool separator = false,
                      bool shown = true) {
            return MenuRow{path, QString::fromLatin1(command), separator, shown};
        };
        return QVector<MenuRow>{
            row(file, "acnPreferences"),
            row(file, "acnBackup"),
            row(userAdmin, "acnEditLogin"),
            row(userAdmin, "acnUserList"),
            row(file, "acnImportComp"),
            row(file, "acnImportMembers"),
            row(sysAdmin, "EditBroadcastLetters1"),
            row(sysAdmin, "MarkEventas1"),
            row(sysAdmin, "UpdateMembersTouchRating1"),
            row(sysAdmin, "acnRestoreBackup"),
            row(file, "acnSave"),
            row(file, "acnExit"),
            row(edit, "acnDelete"),
            row(edit, "acnCancelEdits"),
            row(view, "acnHome"),
            row(view, "acnAdmin"),
            row(view, "acnGraphTeeBlock", true),
            row(view, "acnTrendGraph"),
            row(reports, "CompileMonthlyReport"),
            row(reports, "acnTopPerformers", true),
            row(reports, "GapReport1"),
            row(reports, "DraftLettersforthisEvent1"),
            row(reports, "LettersthisEvent1"),
            row(reports, "acnExpansionRates"),
            row(help, "acnHelp"),
            row(help, "ImplementationPlan1"),
            row(help, "ProcessingChecklist1"),
            row(help, "HelpwithBackup1"),
            row(help, "acnSearchHelp", false, false),
            row(help, "TivraHelpWeblink1"),
            row(help, "acnMonitor"),
            row(help, "RaiseException1"),
            row(help, "acnvexoTracker", true),
            row(help, "EamViewerSupport1"),
            row(help, "acnAbout", true),
        };
    }();
    return rows;
}

// Collects each row's first path element in first-seen order and skips repeats, so the rows above
// give File, Edit, View, Reports and Help. path.first() needs a non-empty path, and every row here
// has one.
QStringList mainMenuTitles()
{
    QStringList titles;
    for (const MenuRow &r : mainMenuRows())
        if (!titles.contains(r.path.first()))
            titles << r.path.first();
    return titles;
}

// Command names only, without separators. acnBroadcastFirstLetter appears here and in no menu row
// or pop-up list.
const QStringList &toolBarCommands()
{
    static const QStringList names{
        QStringLiteral("acnSave"),          QStringLiteral("acnPreferences"),
        QStringLiteral("acnHome"),          QStringLiteral("acnAdmin"),
        QStringLiteral("acnTrendGraph"),    QStringLiteral("acnGraphTeeBlock"),
        QStringLiteral("acnBroadcastFirstLetter"), QStringLiteral("acnProcessComp"),
        QStringLiteral("acnImportComp"),    QStringLiteral("acnExit"),
    };
    return names;
}

namespace {
// Shared tail of two pop-up menus. Each "-" is a separator, not a command name, so it must not be
// passed to findCommand.
const QStringList &competitionTail()
{
    static const QStringList names{
        QStringLiteral("acnImportComp"),     QStringLiteral("acnProcessComp"),
        QStringLiteral("-"),                 QStringLiteral("acnUnProcessComp"),
        QStringLiteral("acnReprocessMemberGaps"), QStringLiteral("IgnorethisComp1"),
        QStringLiteral("acnToggleStrokeFlag"), QStringLiteral("acnFilterThisDay"),
        QStringLiteral("-"),                 QStringLiteral("acnDelete"),
        QStringLiteral("acnSave"),
    };
    return names;
}
} // namespace

// Returns the very same list object as competitionTail(), not a copy of it.
const QStringList &competitionPopupCommands()
{
    return competitionTail();
}

const QStringList &playerPopupCommands()
{
    // Built once by concatenation: the three player and group entries followed by the 11
    // competition entries, 14 entries in all with the two separators.
    static const QStringList names = QStringList{QStringLiteral("IgnorethisPlayer1"),
                                                 QStringLiteral("IgnorethisGroup1"),
                                                 QStringLiteral("IgnorethisGroup3")}
                                     + competitionTail();
    return names;
}

const QStringList &groupPopupCommands()
{
    // Has no separators. acnGraphTeeBlock is the one entry that also appears in the main menu
    // (View).
    static const QStringList names{
        QStringLiteral("ConfirmGAP1"),     QStringLiteral("IgnorethisGroup1"),
        QStringLiteral("IgnorethisGroup3"), QStringLiteral("acnGraphTeeBlock"),
        QStringLiteral("ToggleLateSwipe"), QStringLiteral("Lessthan4101"),
        QStringLiteral("MarkasComplete1"), QStringLiteral("CreateSlowPlayIssue1"),
        QStringLiteral("ResetAllIssues1"), QStringLiteral("AuditItem1"),
    };
    return names;
}

const QStringList &chartPopupCommands()
{
    // The only entry, so the chart's pop-up menu offers just this one command.
    static const QStringList names{QStringLiteral("SaveExpansionChart1")};
    return names;
}

// Order is top to bottom. RegisterPanel makes one button for each name, with the caption taken
// from the command table.
const QStringList &detailsButtonCommands()
{
    static const QStringList names{
        QStringLiteral("BitBtn1"), QStringLiteral("BitBtnIgnorePlayer"), QStringLiteral("BitBtnEmailMember"),
        QStringLiteral("BitBtn3"), QStringLiteral("BitBtn4"),            QStringLiteral("BitBtnEmailGroup"),
    };
    return names;
}

} // namespace tivra::app
