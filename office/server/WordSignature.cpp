#include "WordSignature.h"

#include <QtEndian>

namespace office::server {

namespace {

// Word 2003 XML is told from other XML by its root element's namespace, as LibreOffice's own
// type detection does.
bool isWord2003Xml(const QByteArray& head) {
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    static const QByteArray wordMl("http://schemas.microsoft.com/office/word/2003/wordml");
    QByteArray text = head.startsWith(byteOrderMark) ? head.mid(byteOrderMark.size()) : head;
    text = text.trimmed();
    return text.startsWith('<') && text.contains(wordMl) && text.contains("wordDocument");
}

// Word 1 and 2 have no container around their file information block: besides its magic
// number, its text range must lie inside the file. LibreOffice would open anything else with
// that magic number as plain text, and lay out garbage.
bool isWord1Or2(const QByteArray& head, qint64 fileSize) {
    // The file information block's magic number, little-endian: 0xA5DB for Word 2, 0xA59B for
    // Word 1.
    if (!head.startsWith("\xDB\xA5") && !head.startsWith("\x9B\xA5"))
        return false;
    if (head.size() < 0x20)
        return false;
    const auto at = [&head](int offset) {
        return qFromLittleEndian<quint32>(head.constData() + offset);
    };
    const quint32 textStart = at(0x18);
    const quint32 textEnd = at(0x1C);
    return textStart >= 0x20 && textStart <= textEnd && textEnd <= fileSize;
}

} // namespace

bool looksLikeWordDocument(const QByteArray& head, qint64 fileSize) {
    static const QByteArray zip("PK\x03\x04", 4);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    static const QByteArray rtf("{\\rtf");
    return head.startsWith(zip) || head.startsWith(compound) || head.startsWith(rtf) ||
           isWord1Or2(head, fileSize) || isWord2003Xml(head);
}

} // namespace office::server
