// Linked into every program of a sanitizer build.

extern "C" {

// PDFium, inside Qt PDF, leaks a few small objects on every malformed PDF it is given; pages that
// are not valid PDFs are expected input. Nothing of ours is hidden by this.
const char* __lsan_default_suppressions() {
    return "leak:libQt6Pdf.so\n";
}
}
