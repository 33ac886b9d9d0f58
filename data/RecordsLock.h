#pragma once
// One writer per records folder: an advisory lock (flock) on "jigsaw.lock" in the folder, held
// by a running game for its whole run and by an import while it adds a package. The lock file
// names its holder ("game" or "import" and the process id), so that whoever finds the folder
// taken can say by what. The lock goes with the process, however it ends.

#include <string>

class RecordsLock {
public:
    enum class Holder { Game, Import };

    RecordsLock() = default;
    RecordsLock(RecordsLock&& other) noexcept;
    RecordsLock& operator=(RecordsLock&& other) noexcept;
    RecordsLock(const RecordsLock&) = delete;
    RecordsLock& operator=(const RecordsLock&) = delete;
    ~RecordsLock();

    // Takes the lock of `folder` (ending with '/') for `holder`. A game tries once. An import
    // waits while another import holds the folder, up to `importPatienceSeconds`, and gives up
    // at once when a game does. On failure the lock is not held and `why` says, in words for the
    // player, what holds the folder or what went wrong.
    static RecordsLock take(const std::string& folder, Holder holder, std::string& why,
                            double importPatienceSeconds = 300);

    bool held() const { return fd >= 0; }
    // After a failed take: whether a game or an import holds the folder (rather than the lock
    // file being out of reach, as in a read-only folder).
    bool heldElsewhere() const { return busy; }
    // Lets go of the lock (also done by the destructor).
    void release();

    static constexpr const char* kFileName = "jigsaw.lock";

private:
    explicit RecordsLock(int fd) : fd(fd) {}
    int fd = -1;
    bool busy = false;
};
