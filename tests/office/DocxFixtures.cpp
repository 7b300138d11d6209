/*
 * Builds small office documents as bytes for tests. Most functions write a body in
 * WordprocessingML and hand it, with the relationships and extra parts it refers to, to `docx`,
 * which adds the fixed parts of a package and passes the lot to `zip`. `passwordProtected` goes
 * straight to `zip` with OpenDocument entries, while `compoundFile` writes an OLE container
 * through libgsf. Both container writers go through a temporary file and read it back by name, and
 * they report failure as an empty array. Ids in a body must match those in the relationships and
 * parts sent with it.
 */
#include "tests/office/DocxFixtures.h"

#include <QFile>
#include <QTemporaryFile>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <zip.h>

namespace fixtures {

// Packs the entries in list order and returns the finished archive. The temporary file is removed
// when `file` goes out of scope, so the bytes are read before returning.
QByteArray zip(const QList<ZipEntry>& entries) {
    QTemporaryFile file;
    // The unique name exists only once the file has been opened, so this must come before
    // `fileName()`.
    if (!file.open())
        return {};
    const QByteArray path = QFile::encodeName(file.fileName());
    int error = 0;
    // The temporary file already exists, so ZIP_TRUNCATE tells libzip to ignore what it holds and
    // start a new archive.
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return {};
    for (const ZipEntry& entry : entries) {
        // libzip reads the bytes when the archive is closed; `entries` outlives that.
        zip_source_t* source =
            zip_source_buffer(archive, entry.data.constData(), entry.data.size(), 0);
        // Without ZIP_FL_OVERWRITE, a name already in the archive makes this fail, so a repeated
        // entry name ends in an empty result.
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // libzip takes over the source only when the add succeeds; after a failure it is still
            // ours to free.
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
        // Entries are stored uncompressed. OpenDocument requires this of its `mimetype` entry,
        // which `passwordProtected` relies on.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        // A failed close leaves the archive open, so it still has to be released here.
        zip_discard(archive);
        return {};
    }
    // Opened afresh by name because libzip may put a new file in place of the old one, which the
    // handle in `file` would not see.
    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

namespace {

// The prefixes used in the bodies, comments, settings and font table. Each piece but the last ends
// in a space, which keeps the joined attributes apart.
const QString wordNamespaces = QStringLiteral(
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")");

// Page sizes and margins are in twentieths of a point: 11906 by 16838 is 595.3 by 841.9 points,
// which is A4 upright, and 1440 is one inch. As a direct child of w:body this element describes
// the last section and must come after all other content.
const QString portraitSection = QStringLiteral(
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/></w:sectPr>)");

// Inserts the text as it stands, so it must already be valid XML content, with any `&` or `<`
// escaped by the caller.
QString paragraph(const QString& text) {
    return QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(text);
}

} // namespace

// `bodyXml` is the inside of w:body, including its closing w:sectPr. `relationshipsXml` holds
// whole Relationship elements, whose internal targets are relative to `word/`, while names in
// `parts` are full paths from the package root.
QByteArray docx(const QString& bodyXml, const QString& relationshipsXml,
                const QList<ZipEntry>& parts) {
    // A part gets its type from an Override for its exact name, or else from its extension. A new
    // kind of part whose extension has no Default here needs an entry of its own.
    const QByteArray contentTypes =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Default Extension="png" ContentType="image/png"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(<Override PartName="/word/comments.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"/>)"
        R"(<Override PartName="/word/fontTable.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"/>)"
        R"(</Types>)";
    // Readers start from this relationship to find the main document, so its target must match the
    // entry name `word/document.xml` below.
    const QByteArray packageRelationships =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
        R"(</Relationships>)";
    const QByteArray documentRelationships =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
        relationshipsXml.toUtf8() + "</Relationships>";
    // Passing both values to one `arg` call replaces the markers in a single pass, so a `%1`
    // inside `bodyXml` survives as text. Chained calls would replace it.
    const QByteArray document =
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<w:document %1><w:body>%2</w:body></w:document>)")
            .arg(wordNamespaces, bodyXml)
            .toUtf8();
    QList<ZipEntry> entries = {
        {QStringLiteral("[Content_Types].xml"), contentTypes},
        {QStringLiteral("_rels/.rels"), packageRelationships},
        {QStringLiteral("word/_rels/document.xml.rels"), documentRelationships},
        {QStringLiteral("word/document.xml"), document}};
    return zip(entries + parts);
}

// Breaks go between pages only, since one after the last text would add an empty page. For 3 pages
// the body has three texts and two breaks; for 0 it holds just the section.
QByteArray portraitPages(int pages) {
    QString body;
    for (int page = 1; page <= pages; ++page) {
        body += paragraph(QStringLiteral("Page %1").arg(page));
        if (page < pages)
            body += QStringLiteral(R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)");
    }
    return docx(body + portraitSection);
}

// The first paragraph carries its own section properties, with width and height swapped to 16838
// by 11906. The text after it belongs to the final section, which is upright. With no w:type
// given, a section starts on a new page, so the two orientations fall on separate pages.
QByteArray landscapeThenPortrait() {
    // A section ends with the paragraph whose properties hold its w:sectPr.
    const QString landscapeSection = QStringLiteral(
        R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>)"
        R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/>)"
        R"(</w:sectPr></w:pPr><w:r><w:t>Wide first page</w:t></w:r></w:p>)");
    return docx(landscapeSection + paragraph(QStringLiteral("Tall second page")) + portraitSection);
}

namespace {

// A paragraph showing the picture of relationship `relationship`, stored (r:embed) or linked
// (r:link) as `how` says.
QString pictureParagraph(const QString& how, const QString& relationship) {
    // `how` completes an attribute name: "embed" and "rId8" give `r:embed="rId8"`. The id must be
    // that of a relationship passed to `docx` with this body. The size appears twice, in wp:extent
    // and a:ext, in units of 914400 to the inch, so 952500 is 100 pixels at 96 per inch; change
    // both together.
    return QStringLiteral(
               R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="952500" cy="952500"/>)"
               R"(<wp:docPr id="1" name="Picture"/><a:graphic><a:graphicData )"
               R"(uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
               R"(<pic:nvPicPr><pic:cNvPr id="1" name="x.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
               R"(<pic:blipFill><a:blip r:%1="%2"/><a:stretch><a:fillRect/></a:stretch>)"
               R"(</pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" )"
               R"(cy="952500"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic>)"
               R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)")
        .arg(how, relationship);
}

} // namespace

// The id rId8 links the drawing to the relationship, and the target `media/picture.png` resolves
// against `word/` to the part added below. The bytes are stored unchecked, so a test may pass a
// broken image.
QByteArray embeddedPicture(const QByteArray& png) {
    const QString relationship = QStringLiteral(
        R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
        R"(relationships/image" Target="media/picture.png"/>)");
    return docx(paragraph(QStringLiteral("A stored picture:")) +
                    pictureParagraph(QStringLiteral("embed"), QStringLiteral("rId8")) +
                    portraitSection,
                relationship, {{QStringLiteral("word/media/picture.png"), png}});
}

// Writes a field in its long form: begin, instruction, separate, stored result, end. A reader that
// does not update the field shows `cached`, so giving it a text unlike the real result reveals
// whether an update took place. Quotes in the instruction become `&quot;`, which the XML parser
// turns back.
QByteArray field(const QString& instruction, const QString& cached) {
    const QString body =
        QStringLiteral(R"(<w:p><w:r><w:t xml:space="preserve">Before the field. </w:t></w:r>)"
                       R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
                       R"(<w:r><w:instrText xml:space="preserve"> %1 </w:instrText></w:r>)"
                       R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>%2</w:t></w:r>)"
                       R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)")
            .arg(instruction.toHtmlEscaped(), cached.toHtmlEscaped());
    return docx(body + portraitSection);
}

namespace {

// The comments part of a document with one comment, id 0, by "Reviewer", and its relationship.
ZipEntry commentsPart(const QString& remark) {
    return {QStringLiteral("word/comments.xml"),
            QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                           R"(<w:comments %1><w:comment w:id="0" w:author="Reviewer" )"
                           R"(w:initials="R"><w:p><w:r><w:t>%2</w:t></w:r></w:p>)"
                           R"(</w:comment></w:comments>)")
                .arg(wordNamespaces, remark.toHtmlEscaped())
                .toUtf8()};
}

// Uses rId7, so other relationships in the same document need a different id.
const QString kCommentsRelationship = QStringLiteral(
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
    R"(relationships/comments" Target="comments.xml"/>)");

} // namespace

// Puts three runs in one paragraph, with the comment spanning only the middle one.
QByteArray commentedWords(const QString& before, const QString& commented, const QString& after) {
    // Without `xml:space="preserve"` a reader may drop spaces at the edges of a run, and "one "
    // followed by "two" would become "onetwo".
    const auto run = [](const QString& text) {
        return QStringLiteral(R"(<w:r><w:t xml:space="preserve">%1</w:t></w:r>)")
            .arg(text.toHtmlEscaped());
    };
    // The range marks enclose the commented run, and the reference that anchors the comment
    // follows the range end in a run of its own.
    const QString body = QStringLiteral("<w:p>") + run(before) +
                         QStringLiteral(R"(<w:commentRangeStart w:id="0"/>)") + run(commented) +
                         QStringLiteral(R"(<w:commentRangeEnd w:id="0"/><w:r>)"
                                        R"(<w:commentReference w:id="0"/></w:r>)") +
                         run(after) + QStringLiteral("</w:p>") + portraitSection;
    return docx(body, kCommentsRelationship, {commentsPart("A remark about these words")});
}

// One paragraph with a comment, a tracked insertion and a tracked deletion. Accepting the changes
// gives "Reviewed text with inserted words"; rejecting them gives "Reviewed text and deleted
// words". Removed text sits in w:delText rather than w:t.
QByteArray commentAndChanges(bool viewHidesChanges) {
    const QString body =
        QStringLiteral(
            R"(<w:p><w:r><w:t xml:space="preserve">Reviewed </w:t></w:r>)"
            R"(<w:commentRangeStart w:id="0"/><w:r><w:t>text</w:t></w:r>)"
            R"(<w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r>)"
            R"(<w:ins w:id="1" w:author="Reviewer" w:date="2024-05-01T10:00:00Z">)"
            R"(<w:r><w:t xml:space="preserve"> with inserted words</w:t></w:r></w:ins>)"
            R"(<w:del w:id="2" w:author="Reviewer" w:date="2024-05-01T10:00:00Z">)"
            R"(<w:r><w:delText xml:space="preserve"> and deleted words</w:delText></w:r></w:del>)"
            R"(</w:p>)") +
        portraitSection;
    QString relationships = kCommentsRelationship;
    QList<ZipEntry> parts{commentsPart("A remark on the text")};
    // The body is the same either way. The flag only adds settings that ask for a view without
    // revision marks, so a test can compare output with and without that request.
    if (viewHidesChanges) {
        relationships += QStringLiteral(
            R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/)"
            R"(2006/relationships/settings" Target="settings.xml"/>)");
        parts.append({QStringLiteral("word/settings.xml"),
                      QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                     R"(<w:settings %1><w:revisionView w:markup="0" )"
                                     R"(w:insDel="0" w:formatting="0"/></w:settings>)")
                          .arg(wordNamespaces)
                          .toUtf8()});
    }
    return docx(body, relationships, parts);
}

// The font is named for all four script classes, so the choice does not depend on which characters
// `text` holds. Likewise, bold is set by w:b and, for complex scripts, w:bCs. The size is in half
// points, so 32 means 16 points.
QByteArray textInFont(const QString& font, const QString& text, bool bold) {
    const QString body =
        QStringLiteral(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="%1" w:hAnsi="%1" w:eastAsia="%1" )"
                       R"(w:cs="%1"/>%3<w:sz w:val="32"/></w:rPr><w:t>%2</w:t></w:r></w:p>)")
            .arg(font.toHtmlEscaped(), text.toHtmlEscaped(),
                 bold ? QStringLiteral("<w:b/><w:bCs/>") : QString());
    return docx(body + portraitSection);
}

// Names a font in the text and describes it in the font table, which gives a reader hints for a
// substitute when the font is not installed. `family`, `pitch` and `language` go in unescaped, so
// they must be plain values such as "roman", "fixed" and "en-US".
QByteArray textInDescribedFont(const QString& font, const QString& family, const QString& pitch,
                               const QString& language, const QString& text) {
    const QString body =
        QStringLiteral(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="%1" w:hAnsi="%1" w:eastAsia="%1" )"
                       R"(w:cs="%1"/><w:lang w:val="%2" w:eastAsia="%2"/><w:sz w:val="32"/>)"
                       R"(</w:rPr><w:t>%3</w:t></w:r></w:p>)")
            .arg(font.toHtmlEscaped(), language, text.toHtmlEscaped());
    // The entry applies by name, so the font must be spelled here just as in w:rFonts above.
    const QByteArray fontTable =
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<w:fonts %1><w:font w:name="%2"><w:family w:val="%3"/>)"
                       R"(<w:pitch w:val="%4"/></w:font></w:fonts>)")
            .arg(wordNamespaces, font.toHtmlEscaped(), family, pitch)
            .toUtf8();
    const QString relationship = QStringLiteral(
        R"(<Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
        R"(relationships/fontTable" Target="fontTable.xml"/>)");
    return docx(body + portraitSection, relationship,
                {{QStringLiteral("word/fontTable.xml"), fontTable}});
}

// Nests 3000 tables of one cell each around a single word, so laying out the outermost means
// working through every level inside it.
QByteArray slowDocument() {
    const QString open =
        QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>"
                       "<w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>");
    // A table cell must end with a paragraph, so each level adds an empty one after the table it
    // contains.
    const QString close = QStringLiteral("<w:p/></w:tc></w:tr></w:tbl>");
    // Both counts must stay equal, or the tags no longer balance and the XML cannot be parsed.
    return docx(open.repeated(3000) + "<w:p><w:r><w:t>deep</w:t></w:r></w:p>" +
                close.repeated(3000) + "<w:p/><w:sectPr/>");
}

// `pages` scales the amount of text and is not an exact page count, since no breaks are inserted
// and layout decides where pages end. Each step adds 20 paragraphs of three 73-character
// sentences, 4380 characters in all.
QByteArray manyFullPages(int pages) {
    const QString line =
        QStringLiteral("Many words fill this line so that every page is full of text to lay out. ");
    QString body;
    body.reserve(pages * 2000);
    for (int page = 0; page < pages; ++page)
        for (int p = 0; p < 20; ++p)
            body += paragraph(line + line + line);
    return docx(body + portraitSection);
}

// The picture is referred to by `r:link` and an external relationship, so the package holds no
// image data and a reader has to fetch `url` to show it. `url` goes into an attribute unescaped,
// so an `&` in it must arrive as `&amp;`.
QByteArray linkedPicture(const QString& url) {
    const QString drawing = QStringLiteral(
        R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="952500" cy="952500"/>)"
        R"(<wp:docPr id="1" name="Linked"/><a:graphic><a:graphicData )"
        R"(uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
        R"(<pic:nvPicPr><pic:cNvPr id="1" name="x.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
        R"(<pic:blipFill><a:blip r:link="rId9"/><a:stretch><a:fillRect/></a:stretch>)"
        R"(</pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" )"
        R"(cy="952500"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic>)"
        R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)");
    const QString relationship =
        QStringLiteral(R"(<Relationship Id="rId9" )"
                       R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                       R"(relationships/image" Target="%1" TargetMode="External"/>)")
            .arg(url);
    return docx(paragraph(QStringLiteral("A linked picture:")) + drawing + portraitSection,
                relationship);
}

// Builds an OpenDocument text whose manifest declares `content.xml` encrypted. The zip itself is
// not encrypted, so a reader can see from the manifest that a password is needed. The content is a
// filler pattern rather than real encrypted text, so this serves to test detection, not opening
// with a password.
QByteArray passwordProtected() {
    const QByteArray manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml" manifest:size="4096">)"
        R"(<manifest:encryption-data manifest:checksum-type="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k" manifest:checksum="AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=">)"
        R"(<manifest:algorithm manifest:algorithm-name="http://www.w3.org/2001/04/xmlenc#aes256-cbc" manifest:initialisation-vector="AAAAAAAAAAAAAAAAAAAAAA=="/>)"
        R"(<manifest:start-key-generation manifest:start-key-generation-name="http://www.w3.org/2000/09/xmldsig#sha256" manifest:key-size="32"/>)"
        R"(<manifest:key-derivation manifest:key-derivation-name="PBKDF2" manifest:key-size="32" manifest:iteration-count="1000" manifest:salt="AAAAAAAAAAAAAAAAAAAAAA=="/>)"
        R"(</manifest:encryption-data></manifest:file-entry></manifest:manifest>)";
    QByteArray sealed(1024, '\0');
    // Gives the same bytes on every run: 7, 138, 13 and so on. As 131 is odd, all 256 values occur
    // before the pattern repeats, four times over the 1024 bytes.
    for (int i = 0; i < sealed.size(); ++i)
        sealed[i] = static_cast<char>((i * 131 + 7) & 0xff);
    // OpenDocument wants `mimetype` as the first entry so that the type can be read at a fixed
    // place near the start; keep this order.
    return zip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                {QStringLiteral("content.xml"), sealed},
                {QStringLiteral("META-INF/manifest.xml"), manifest}});
}

// Creates a compound file with one stream per name at the top level, for tests that depend on
// which streams are there. All streams get the same 16 bytes.
QByteArray compoundFile(const QStringList& streams) {
    QTemporaryFile file;
    if (!file.open())
        return {};
    GsfOutput* output =
        gsf_output_stdio_new(QFile::encodeName(file.fileName()).constData(), nullptr);
    if (output == nullptr)
        return {};
    GsfOutfile* storage = gsf_outfile_msole_new(output);
    // The storage keeps its own reference to the output, so ours can be dropped now.
    g_object_unref(output);
    for (const QString& name : streams) {
        // FALSE asks for a stream rather than a nested storage.
        GsfOutput* stream = gsf_outfile_new_child(storage, name.toUtf8().constData(), FALSE);
        // The 14 bytes not listed are zero.
        static const guint8 bytes[16] = {0xEC, 0xA5};
        gsf_output_write(stream, sizeof bytes, bytes);
        gsf_output_close(stream);
        g_object_unref(stream);
    }
    // Closing the storage writes out the container's structure, so it must follow the closing of
    // every stream and come before the file is read back.
    const bool closed = gsf_output_close(GSF_OUTPUT(storage));
    g_object_unref(storage);
    if (!closed)
        return {};
    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

// Replaces an existing file and returns true only if it opened and the write took all the bytes.
// An empty array counts as success and leaves an empty file. Missing directories are not created,
// so the call then returns false.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace fixtures
