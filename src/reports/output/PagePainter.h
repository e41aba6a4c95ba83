#pragma once
// Draws prepared pages with a QPainter: the preview, the printer and the PDF
// file all go through here.
#include "reports/engine/RenderedReport.h"

class QPainter;
class QPagedPaintDevice;

namespace tivra::reports {

// Draws one page; `pixelsPerMm` is the scale of the painter's device. The
// painter's state is restored afterwards.
void paintPage(QPainter &painter, const RenderedPage &page, double pixelsPerMm);

// Every page of the report, a new device page for each; pages are 1-based and
// inclusive, 0 meaning all.
void paintReport(QPagedPaintDevice &device, QPainter &painter, const RenderedReport &report, int fromPage = 0,
                 int toPage = 0);

} // namespace tivra::reports
