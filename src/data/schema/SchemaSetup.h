#pragma once
// Running the schema scripts, and making a new database from them.
#include <QString>
#include <exception>

namespace tivra::data {

class Connection;
class Transaction;

// Runs one script statement after statement in the transaction (the
// script's own COMMIT and AUTODDL commit it on the way).
void runSchemaScript(Transaction &transaction, const QString &script);

// Runs the repair script of the current version, committed.
void repairSchema(Connection &connection);

enum class SchemaRepair {
    AfterLastStep, // what every new or upgraded database gets
    None,          // a database as the steps alone made it, before any repair
};

// Base schema, then steps 1 .. lastStep, each committed; with all steps,
// the repair script follows unless `repair` says None.
void applySchema(Connection &connection, int lastStep, SchemaRepair repair = SchemaRepair::AfterLastStep);

struct NewDatabaseSpec
{
    QString path;      // file path (on the server when `server` is set)
    QString server;    // empty: the embedded engine
    QString user;      // becomes the owner of the database and its objects
    QString password;  // only for a server
    int clubId = 0;
};

// Creates the database (dialect 3, page size 8192, ISO8859_1), runs the base
// schema, every upgrade step and the repair script, and resets the club settings row to its
// defaults under `clubId`. Refuses a file that exists: throws
// NewDatabaseExists. Engine errors come as FbError; a file half made is
// dropped again.
void createNewDatabase(const NewDatabaseSpec &spec);

class NewDatabaseExists : public std::exception
{
public:
    const char *what() const noexcept override { return "the database file exists already"; }
};

} // namespace tivra::data
