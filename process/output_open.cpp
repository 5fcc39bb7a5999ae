#include "process/output_open.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

int OpenOutputNoWait(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
    return fd;
}

std::string OutputOpenProblem(int error) {
    if (error == ENXIO) return "no program is reading the FIFO";
    return std::strerror(error);
}
