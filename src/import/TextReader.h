#pragma once
// Reads the import file in chunks and hands out characters one by one, decoded
// as the import format says. Past the end of the text it hands out code 26.
// Single-byte text is Windows text: the bytes a club's Windows workstation
// writes, which the database keeps as they are.
#include "import/ImportTypes.h"

#include <QString>
#include <QStringDecoder>

class QIODevice;

namespace tivra::import {

class TextReader
{
public:
    static constexpr char16_t EndOfText = 26;
    static constexpr qint64 ChunkSize = 4096;

    // Throws std::runtime_error("Missing Unicode header!") for ifUnicode without FF FE.
    TextReader(QIODevice &device, TImportFormat format);

    QChar peek(qsizetype ahead = 0);
    QChar get();
    bool atEnd();

private:
    bool fill();

    QIODevice &m_device;
    TImportFormat m_format;
    QStringDecoder m_decoder;
    QString m_buffer;
    qsizetype m_pos = 0;
    bool m_deviceDone = false;
};

} // namespace tivra::import
