// tivra-createdb: makes a new, empty TivraManager database at the current
// schema version.
//
//   tivra-createdb [--club-id N] [--owner NAME] [--server HOST] PATH
//
// Without --server the file is made by the embedded engine. The password of
// a server login is read from the environment variable TIVRA_DB_PASSWORD,
// never from the command line.
#include "data/fb/FbError.h"
#include "data/schema/SchemaScripts.h"
#include "data/schema/SchemaSetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

// Turns the command line into a NewDatabaseSpec and passes it to createNewDatabase, mapping the
// outcome to an exit code: 0 when the database was created, 1 when it exists already, 2 for bad
// arguments and 3 for any other failure reported as a std::exception.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tivra-createdb"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a new TivraManager database (schema version %1).")
                                         .arg(tivra::data::CurrentSchemaVersion));
    parser.addHelpOption();
    const QCommandLineOption clubOption(QStringLiteral("club-id"), QStringLiteral("Club id of the settings row."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption ownerOption(QStringLiteral("owner"),
                                         QStringLiteral("Login that owns the database and its objects."),
                                         QStringLiteral("NAME"), QStringLiteral("VEXOCREATOR"));
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("Firebird server host; the path is then on the server."),
                                          QStringLiteral("HOST"));
    parser.addOption(clubOption);
    parser.addOption(ownerOption);
    parser.addOption(serverOption);
    parser.addPositionalArgument(QStringLiteral("path"), QStringLiteral("Database file to create."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // Zero paths or several paths are refused before anything is touched, with exit code 2.
    if (args.size() != 1) {
        std::fputs("tivra-createdb: give exactly one database path (see --help)\n", stderr);
        return 2;
    }
    bool ok = false;
    // The default "0" always parses, so only a given value that is not a whole number, such as
    // "abc", fails here; any whole number, negative included, is accepted.
    const int clubId = parser.value(clubOption).toInt(&ok);
    if (!ok) {
        std::fputs("tivra-createdb: --club-id takes a whole number\n", stderr);
        return 2;
    }

    tivra::data::NewDatabaseSpec spec;
    spec.server = parser.value(serverOption);
    // A local path is made absolute against the current directory; with --server the path is
    // passed exactly as typed, since it names a file on that host.
    spec.path = spec.server.isEmpty() ? QFileInfo(args.first()).absoluteFilePath() : args.first();
    spec.user = parser.value(ownerOption);
    // An unset variable yields an empty password.
    spec.password = qEnvironmentVariable("TIVRA_DB_PASSWORD");
    spec.clubId = clubId;

    // Missing parent folders are created only for a local file; the result of mkpath is not
    // checked.
    if (spec.server.isEmpty())
        QDir().mkpath(QFileInfo(spec.path).absolutePath());

    try {
        tivra::data::createNewDatabase(spec);
    } catch (const tivra::data::NewDatabaseExists &) {
        std::fprintf(stderr, "tivra-createdb: %s exists already; nothing was changed\n",
                     qPrintable(QDir::toNativeSeparators(spec.path)));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tivra-createdb: %s\n", e.what());
        return 3;
    }
    std::printf("Created %s (schema version %d)\n", qPrintable(QDir::toNativeSeparators(spec.path)),
                tivra::data::CurrentSchemaVersion);
    return 0;
}
