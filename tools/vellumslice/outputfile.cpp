/*
 * Gathers the output in a memory buffer and passes it to a temporary file, which commit() flushes,
 * syncs, closes and renames over the target. The calls go open(), write() as often as needed, then
 * commit(). A failed system call on the way ends in fail(), which keeps the reason and drops the
 * file; with m_fd at -1, later writes and commits return false.
 */
#include "outputfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vellum {

namespace {

constexpr size_t kBufferBytes = 1 << 20;

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool OutputFile::fail(int error)
{
    m_error = "cannot write " + m_path + ": " + std::strerror(error);
    discard();
    return false;
}

bool OutputFile::open(const std::string &path)
{
    m_path = path;
    m_target = path;
    m_buffer.reserve(kBufferBytes);
    struct stat st
    {
    };
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // Without this test the temporary file would be written in full and only the final rename
    // would fail.
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        m_direct = true;
        m_fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return m_fd >= 0 || fail(errno);
    }
    // A link keeps pointing at the file: the new file replaces what it points to.
    char resolved[PATH_MAX];
    if (exists && ::realpath(path.c_str(), resolved))
        m_target = resolved;
    // The same directory means the same file system, which rename() needs. mkstemp() fills in the
    // X's in place.
    std::string name = m_target + ".XXXXXX";
    m_fd = ::mkstemp(&name[0]);
    if (m_fd < 0)
        return fail(errno);
    m_temp = name;
    // The permissions a plain new file gets, or those of the file it replaces.
    mode_t mode = 0666;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 turns
        // 0666 into 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(m_fd, mode);
    return true;
}

bool OutputFile::flush()
{
    const char *p = m_buffer.data();
    size_t left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        p += n;
        left -= size_t(n);
    }
    m_buffer.clear();
    return true;
}

bool OutputFile::write(const char *data, size_t size)
{
    if (m_fd < 0)
        return false;
    if (m_buffer.size() + size > kBufferBytes && !flush())
        return false;
    // The buffer is empty here: anything in it plus a block this large exceeded the limit and was
    // flushed above.
    if (size >= kBufferBytes) {
        m_buffer.assign(data, size);
        return flush();
    }
    m_buffer.append(data, size);
    return true;
}

bool OutputFile::commit()
{
    if (m_fd < 0 || !flush())
        return false;
    // Some file systems report a full disk only when the data reaches it.
    if (!m_direct && ::fsync(m_fd) != 0)
        return fail(errno);
    // The descriptor leaves m_fd before the close, so that discard() cannot close the same number
    // again after a failure.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (m_direct)
        return true;
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return fail(errno);
    // The name now belongs to no file of ours; the destructor must not unlink it.
    m_temp.clear();
    return true;
}

} // namespace Vellum
