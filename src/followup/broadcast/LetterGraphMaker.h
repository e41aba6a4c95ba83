#pragma once
// Draws a missing letter graph for the broadcast. The charts provide it; the
// broadcast only asks for the file and mails what is there.
#include <QString>
#include <QVariant>

namespace tivra::followup {

struct LetterGraphRequest {
    int teeBlock = 0;
    QString description;
    QString graphic;       // file name, "Event-<batch>-<tee block>.jpg"
    QVariant stroke;
    QString groupTee;
    QString fieldDate;     // long date, the start of the graph's subtitle
    qint64 batchId = 0;
    QString filePath;      // where the file is expected
};

class LetterGraphMaker {
public:
    virtual ~LetterGraphMaker() = default;
    // Writes the graph to request.filePath; raises when it cannot.
    virtual void makeLetterGraph(const LetterGraphRequest& request) = 0;
};

} // namespace tivra::followup
