/*
 * Takes an flock on the folder's lock file and hands it out as a move-only object that owns the
 * descriptor. The lock alone decides who has the folder; the text in the file only helps to choose
 * between waiting and giving up, and to word the message. take opens the file and tries the lock
 * without blocking, then either records the holder or closes the descriptor again.
 */
#include "data/RecordsLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(50);

// The first word of the lock file: who holds it ("game", "import"), or empty when unknown.
std::string holderOf(int fd) {
    char text[64] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0)
        return {};
    const std::string line(text, static_cast<size_t>(got));
    return line.substr(0, line.find(' '));
}

void writeHolder(int fd, RecordsLock::Holder holder) {
    const std::string text = std::string(holder == RecordsLock::Holder::Game ? "game" : "import") +
                             " " + std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
RecordsLock::RecordsLock(RecordsLock&& other) noexcept
    : fd(std::exchange(other.fd, -1)), busy(other.busy) {}

RecordsLock& RecordsLock::operator=(RecordsLock&& other) noexcept {
    if (this != &other) {
        // Without this the descriptor held so far would leak and keep its folder locked.
        release();
        fd = std::exchange(other.fd, -1);
        busy = other.busy;
    }
    return *this;
}

RecordsLock::~RecordsLock() {
    release();
}

void RecordsLock::release() {
    if (fd >= 0) {
        ::close(fd);  // closing the only descriptor of the open file lets go of the lock
        fd = -1;
    }
}

RecordsLock RecordsLock::take(const std::string& folder, Holder holder, std::string& why,
                              double importPatienceSeconds) {
    const std::string path = folder + kFileName;
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor and holding
    // the lock after this process ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "the lock file " + path + " cannot be opened (" + std::strerror(errno) + ")";
        return RecordsLock();
    }
    RecordsLock failed;
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(importPatienceSeconds);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            writeHolder(fd, holder);
            return RecordsLock(fd);
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            why = "the records folder cannot be locked (" + std::string(std::strerror(errno)) + ")";
            break;
        }
        const std::string other = holderOf(fd);
        // An empty holder counts as worth waiting for: the text is gone for a moment between
        // writeHolder's truncation and its write, and the next round reads it again.
        const bool waitForIt = holder == Holder::Import && other != "game" &&
                               std::chrono::steady_clock::now() < giveUp;
        if (!waitForIt) {
            why = other == "import" ? "an import of pictures is adding to " + folder
                                    : "another Jigsaw is open on " + folder;
            failed.busy = true;
            break;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
    ::close(fd);
    return failed;
}
