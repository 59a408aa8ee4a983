/*
 * Cuts rendered documents into lines so that a test can compare just the drawing part. svgbody and
 * pdfbody each run a render pass through the fixture, split its text and keep what stands between
 * the opening and closing line of the clipped part. The other helpers write bytes to disk and run
 * external programs.
 */
#include "graphtestutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final LF adds no empty line, but empty lines inside stay: "a\n\nb\n" gives "a", "" and
    // "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
        start = end + 1;
    }
    return lines;
}

bool hasline(const std::string& text, const std::string& line) {
    for (const auto& l : splitlines(text))
        if (l == line)
            return true;
    return false;
}

std::string pdfstream(const std::string& pdf) {
    // The content object is the last one with a stream (image objects come before it).
    const size_t a = pdf.rfind(">>\r\nstream\r\n");
    const size_t b = pdf.rfind("endstream\r\nendobj");
    if (a == std::string::npos || b == std::string::npos || b < a)
        return std::string();
    // 12 is the length of the marker found at a: ">>", CR LF, "stream", CR LF.
    return pdf.substr(a + 12, b - a - 12);
}

std::string writetemp(const std::string& name, const std::string& bytes) {
    // Static, so all calls share one folder; a repeated name replaces the earlier file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromStdString(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path.toStdString();
}

int runtool(const QString& program, const QStringList& arguments, std::string* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(60000);
    if (output)
        *output = p.readAll().toStdString();
    // A program that crashes gives -1 too, like one that does not start.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool havetool(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// The lines of the clipped group (SVG) and of the clipped content (PDF) of one pass.
std::vector<std::string> svgbody(Tgraphfixture& f) {
    const auto lines = splitlines(f.svg());
    std::vector<std::string> r;
    bool in = false;
    for (const auto& l : lines) {
        // The closing line is tested before the push and the opening line after it, so neither
        // ends up in the result.
        if (l == "</g>")
            in = false;
        if (in)
            r.push_back(l);
        if (l == "<g clip-path=\"url(#cliprect)\">")
            in = true;
    }
    return r;
}
std::vector<std::string> pdfbody(Tgraphfixture& f) {
    const auto lines = splitlines(pdfstream(f.pdf()));
    std::vector<std::string> r;
    bool in = false;
    for (const auto& l : lines) {
        if (l == "Q ")
            in = false;
        if (in)
            r.push_back(l);
        // Only the start of the line is compared, so the rest may vary with the graph's size.
        if (l.rfind("q 60 70 ", 0) == 0)
            in = true;
    }
    return r;
}
