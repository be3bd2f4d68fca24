#pragma once
// An open POSIX file descriptor, closed when it goes out of scope.

#include <unistd.h>

namespace lineo {

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { close(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Closes now; false when the close reports an error (of a write the system had delayed).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

} // namespace lineo
