/*
 * Test scaffolding for the import and processing services. ProcessingTest builds the schema into a
 * fresh TestDatabase and opens two transactions on its connection, a default one and a
 * read-committed work one. It hands both to a Workspace whose save hook commits them and counts
 * saves. SetUp also sends the data folder to a temporary directory and the import folder to the
 * fixtures, and ScriptedFileChooser records each open-file request and answers it from a queue.
 */
#pragma once
// A fresh database at the current schema, the two transactions of the data
// store, scripted boxes and a scripted file dialog, for the import and
// processing services.
#include "app/processing/Workspace.h"
#include "data/SchemaTestSupport.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <memory>

namespace tivra::test {

// Answers the open-file dialog from a queue; an empty answer is Cancel.
class ScriptedFileChooser : public app::FileChooser
{
public:
    // The request is recorded before the answer, so a test can check the folder, filter and
    // extension asked for even after the queue runs dry and the answer is Cancel.
    QString chooseOpenFile(const QString &startFolder, const QString &filter, const QString &defaultExt) override
    {
        asked.push_back({startFolder, filter, defaultExt});
        if (answers.empty())
            return {};
        const QString r = answers.front();
        answers.pop_front();
        return r;
    }
    struct Ask { QString folder, filter, ext; };
    std::deque<QString> answers;
    std::vector<Ask> asked;
};

inline QString fixturePath(const char *name)
{
    return QDir(QStringLiteral(TIVRA_TESTS_SOURCE_DIR "/app/fixtures"))
        .filePath(QString::fromLatin1(name));
}

class ProcessingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        schema::buildSchema(db);
        defaultTx = std::make_unique<data::Transaction>(db.connection());
        workTx = std::make_unique<data::Transaction>(db.connection(), data::Transaction::Isolation::ReadCommitted);
        ws = std::make_unique<app::Workspace>(db.connection(), *defaultTx, *workTx);
        ws->setSave([this] {
            ++saves;
            defaultTx->commit();
            workTx->commitAndRefresh();
        });
        settings::DataFolder = dataDir.path();
        // fixturePath("x") only serves to reach the fixtures folder; absolutePath drops the file
        // name.
        settings::ImportFolder = QFileInfo(fixturePath("x")).absolutePath();
        settings::SimulatedTeeBlocks = QStringLiteral("N");
        settings::PromptForTBSimulation = false;
    }
    void TearDown() override
    {
        // Released in reverse order of creation, the workspace first, since it was built on both
        // transactions.
        ws.reset();
        workTx.reset();
        defaultTx.reset();
    }

    QList<data::Row> rows(const QString &sql, const schema::Params &params = {})
    {
        return schema::rows(db.connection(), sql, params);
    }
    QVariant scalar(const QString &sql, const schema::Params &params = {})
    {
        return schema::scalar(db.connection(), sql, params);
    }
    int count(const QString &sql, const schema::Params &params = {}) { return scalar(sql, params).toInt(); }
    void exec(const QString &sql, const schema::Params &params = {}) { schema::exec(db.connection(), sql, params); }

    TestDatabase db;
    QTemporaryDir dataDir;
    std::unique_ptr<data::Transaction> defaultTx;
    std::unique_ptr<data::Transaction> workTx;
    std::unique_ptr<app::Workspace> ws;
    ScriptedPresenter boxes;
    ScriptedFileChooser files;
    int saves = 0;
};

} // namespace tivra::test
