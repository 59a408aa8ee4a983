// Places where writing fails, for the error texts of the writers: a disk that fills up halfway (the
// process's file size limit: writes beyond it fail with the system's "File too large" after a short
// write, as on a full disk) and a folder that cannot be written into.
#pragma once

#include <csignal>
#include <cstring>

#include <QFile>
#include <QString>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

// While it lives, no file of the process grows beyond bytes; a write across the limit is cut short
// and the next one fails with EFBIG (the signal that would end the process is ignored).
class Tfullplace {
public:
    explicit Tfullplace(rlim_t bytes) {
        oldhandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~Tfullplace() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldhandler);
    }
    Tfullplace(const Tfullplace&) = delete;
    Tfullplace& operator=(const Tfullplace&) = delete;
    bool active = false;
    // The system's reason, as the writers should report it.
    static QString reason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }

private:
    rlimit saved{};
    void (*oldhandler)(int) = nullptr;
};

// While it lives, folder (and the folders above it up to the first one that anybody may enter) is
// readable and enterable but not writable for this thread: its mode is 0555, and a process run by
// root checks the files as the user nobody (the file system user id of the calling thread; root
// would otherwise write anyway).
class Treadonlyfolder {
public:
    Treadonlyfolder(const QString& folder, const QString& parent) : dir(folder), top(parent) {
        QFile::setPermissions(top, QFile::permissions(top) | QFile::ExeOther | QFile::ReadOther | QFile::ExeGroup |
                                       QFile::ReadGroup);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::ExeOther);
        if (::geteuid() == 0)
            setfsuid(65534);
    }
    ~Treadonlyfolder() {
        if (::geteuid() == 0)
            setfsuid(0);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Treadonlyfolder(const Treadonlyfolder&) = delete;
    Treadonlyfolder& operator=(const Treadonlyfolder&) = delete;
    static QString reason() { return QString::fromLocal8Bit(std::strerror(EACCES)); }

private:
    QString dir, top;
};
