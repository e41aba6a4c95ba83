#pragma once
// Link colours given as text "R, G, B" (whole numbers, blanks allowed after
// the commas), as a browser keeps them.
#include <QColor>
#include <QString>

namespace tivra::app {

// R + 256 * G + 65536 * B, each part modulo 256 (0x00BBGGRR). A text that is
// not three comma-separated whole numbers throws std::invalid_argument with
// the conversion error's message.
unsigned ParseRgbTriple(const QString &text);

// The colour of a 0x00BBGGRR value.
QColor colourOfBgr(unsigned bgr);

} // namespace tivra::app
