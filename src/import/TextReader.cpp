#include "import/TextReader.h"

#include "data/fb/WindowsText.h"

#include <QIODevice>
#include <stdexcept>

namespace tivra::import {

namespace {

QStringDecoder makeDecoder(TImportFormat format)
{
    // The byte-order marks are handled here, so the decoder must keep any later one.
    const auto flags = QStringConverter::Flag::ConvertInitialBom;
    switch (format) {
    case ifUnicode: return QStringDecoder(QStringConverter::Utf16LE, flags);
    case ifUTF8: return QStringDecoder(QStringConverter::Utf8, flags);
    case ifASCII: break;
    }
    // Single-byte text is decoded by the one codec of database text (fill).
    return QStringDecoder();
}

} // namespace

TextReader::TextReader(QIODevice &device, TImportFormat format)
    : m_device(device), m_format(format), m_decoder(makeDecoder(format))
{
    QByteArray head;
    if (m_format == ifUnicode) {
        head = m_device.read(2);
        if (head.size() < 2 || uchar(head[0]) != 0xFF || uchar(head[1]) != 0xFE)
            throw std::runtime_error(msg::MissingUnicodeHeader);
    } else if (m_format == ifUTF8) {
        head = m_device.peek(3);
        if (head.size() == 3 && uchar(head[0]) == 0xEF && uchar(head[1]) == 0xBB && uchar(head[2]) == 0xBF)
            m_device.read(3);
    }
}

bool TextReader::fill()
{
    if (m_deviceDone)
        return false;
    // Drop what the parser has consumed so only the unread text stays in memory.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const QByteArray chunk = m_device.read(ChunkSize);
    if (chunk.isEmpty()) {
        m_deviceDone = true;
        // A UTF-16 file of odd length leaves one byte behind; it is dropped.
        return false;
    }
    // One byte is one character: a chunk never ends inside one.
    m_buffer += m_format == ifASCII ? data::fromWindows1252(chunk) : m_decoder.decode(chunk);
    return true;
}

QChar TextReader::peek(qsizetype ahead)
{
    while (m_pos + ahead >= m_buffer.size()) {
        if (!fill())
            return QChar(EndOfText);
    }
    return m_buffer.at(m_pos + ahead);
}

QChar TextReader::get()
{
    const QChar c = peek();
    if (m_pos < m_buffer.size())
        ++m_pos;
    return c;
}

bool TextReader::atEnd()
{
    while (m_pos >= m_buffer.size()) {
        if (!fill())
            return true;
    }
    return false;
}

} // namespace tivra::import
