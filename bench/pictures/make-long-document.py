#!/usr/bin/env python3
"""Writes a .docx of PAGES A4 pages of text (Latin and Chinese), one page break between pages.
Usage: make-long-document.py OUT.docx [PAGES]"""
import sys
import zipfile

out = sys.argv[1]
pages = int(sys.argv[2]) if len(sys.argv) > 2 else 100
line = ("Page {page} line {n}: the quick brown fox jumps over the lazy dog, "
        "敏捷的棕色狐狸跳过了懒狗。")
body = []
for page in range(1, pages + 1):
    body += [f"<w:p><w:r><w:t>{line.format(page=page, n=n)}</w:t></w:r></w:p>" for n in range(1, 31)]
    if page < pages:
        body.append('<w:p><w:r><w:br w:type="page"/></w:r></w:p>')
main = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="{main}">'
            f'<w:body>{"".join(body)}<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>'
            "</w:body></w:document>")
package = "http://schemas.openxmlformats.org/package/2006"
types = (f'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="{package}/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
         'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
         'officedocument.wordprocessingml.document.main+xml"/></Types>')
relationships = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{package}/'
                 'relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                 'officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
                 "</Relationships>")
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("[Content_Types].xml", types)
    archive.writestr("_rels/.rels", relationships)
    archive.writestr("word/document.xml", document)
