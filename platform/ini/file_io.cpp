#include "platform/ini/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::ini {
namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { if (m_fd >= 0) ::close(m_fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now so that a failing close (delayed write error) is seen.
    int close() { const int rc = ::close(m_fd); m_fd = -1; return rc; }

private:
    int m_fd;
};

[[noreturn]] void fail(const char* what, const QString& path, int err)
{
    throw FileError(QStringLiteral("Não foi possível %1 o arquivo \"%2\": %3")
                        .arg(QString::fromUtf8(what), path, QString::fromLocal8Bit(std::strerror(err)))
                        .toStdString());
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool endsWithLineBreak(int fd, off_t size)
{
    char last = 0;
    return size == 0 || (::pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}

// flock locks conflict between descriptors of one process as well, but a mutex keeps the
// threads of this process from queuing on the kernel for every entry.
std::mutex& appendMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

namespace {

// `privateMode`: the new file is created with mode 0600 and keeps it; otherwise it is
// created as any new file and takes the old file's mode.
void replaceWith(const QString& path, const QByteArray& bytes, bool privateMode)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && ::access(target.constData(), W_OK) != 0) fail("gravar", path, errno);
    if (existed && (old.st_mode & S_IWUSR) == 0) fail("gravar", path, EACCES);

    const QByteArray temp = target + ".tmp" + QByteArray::number(::getpid()) + '.'
                            + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    constexpr mode_t kPrivate = S_IRUSR | S_IWUSR;
    Fd fd(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, privateMode ? kPrivate : 0666));
    if (!fd.valid()) fail("gravar", path, errno);
    const bool modeSet = privateMode ? ::fchmod(fd.get(), kPrivate) == 0
                                     : (!existed || ::fchmod(fd.get(), old.st_mode & 07777) == 0);
    bool ok = modeSet
              && writeAll(fd.get(), bytes.constData(), bytes.size()) && ::fsync(fd.get()) == 0;
    int err = errno;
    if (fd.close() != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        fail("gravar", path, err);
    }
    // The rename itself reaches the disk with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

void replaceFile(const QString& path, const QByteArray& bytes)
{
    replaceWith(path, bytes, false);
}

void replacePrivateFile(const QString& path, const QByteArray& bytes)
{
    replaceWith(path, bytes, true);
}

void appendLines(const QString& path, const QByteArray& bytes, unsigned createMode)
{
    std::lock_guard guard(appendMutex());
    const QByteArray name = QFile::encodeName(path);
    Fd fd(::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, static_cast<mode_t>(createMode)));
    if (!fd.valid()) fail("gravar", path, errno);
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) fail("bloquear", path, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) fail("gravar", path, errno);
    // Read access is needed to look at the last byte; without it the entry goes as it is.
    Fd reader(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    const bool needBreak = reader.valid() && !endsWithLineBreak(reader.get(), st.st_size);
    const QByteArray data = needBreak ? QByteArray("\r\n") + bytes : bytes;
    if (!writeAll(fd.get(), data.constData(), data.size())) fail("gravar", path, errno);
    if (fd.close() != 0) fail("gravar", path, errno);  // also releases the lock
}

}  // namespace qv::ini
