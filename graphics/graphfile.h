// The SVG and PDF output file of a render pass. Writes go through an own buffer to an unbuffered
// file so that every write error surfaces as an EInOutError; a file can also be opened in memory
// (tests and benchmarks read the exact bytes back).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QString>

class QSaveFile;

// The input/output error raised out of the render pass when its document cannot be written.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Tgraphfile {
public:
    Tgraphfile();
    ~Tgraphfile();
    Tgraphfile(const Tgraphfile&) = delete;
    Tgraphfile& operator=(const Tgraphfile&) = delete;

    // Opens the named file for writing (into a temporary file that replaces it at close); false with
    // the reason in error on failure.
    bool open(const QString& filename, QString& error);
    // Opens an in-memory file; its bytes stay readable through data() after close().
    void openmemory();
    bool isopen() const { return opened; }
    // Writes bytes; throws EInOutError when the file cannot take them.
    void write(std::string_view bytes);
    // Writes the line and a line feed.
    void writeln(std::string_view line);
    // Flushes and closes: the written file takes the place of the named one. Throws EInOutError when
    // the last bytes cannot be written, leaving the named file as it was. Closing a closed file does
    // nothing.
    void close();
    // Closes without writing: the named file stays as it was.
    void discard();
    // The bytes of an in-memory file.
    const std::string& data() const { return memory; }

private:
    void flush();
    std::unique_ptr<QSaveFile> file;
    std::string buffer;
    std::string memory;
    bool opened = false;
    bool inmemory = false;
};
