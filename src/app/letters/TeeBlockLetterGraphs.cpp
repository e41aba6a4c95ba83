#include "app/letters/TeeBlockLetterGraphs.h"

#include "reports/charts/TeeBlockChart.h"

#include <QFile>
#include <QFileInfo>

namespace tivra::app {

void TeeBlockLetterGraphs::makeLetterGraph(const followup::LetterGraphRequest &request)
{
    reports::TeeBlockRound round;
    round.batchId = request.batchId;
    round.teeBlock = request.teeBlock;
    round.description = request.description;
    round.groupTee = request.groupTee;
    round.stroke = request.stroke;
    const QString written = reports::RenderTeeBlockGraph(m_equipment, round, request.fieldDate);
    // The chart writes under the export folder of the settings; the broadcast
    // looks where it was told to.
    if (!request.filePath.isEmpty()
        && QFileInfo(written).absoluteFilePath() != QFileInfo(request.filePath).absoluteFilePath()) {
        QFile::remove(request.filePath);
        QFile::copy(written, request.filePath);
    }
}

} // namespace tivra::app
