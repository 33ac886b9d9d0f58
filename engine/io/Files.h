#pragma once
// Where the game's files live and how they are read and written.
// Content (pictures, sounds, scene files, catalogue) is looked up by relative name in the content
// folder; names that would leave it are refused. The save folder holds the player's records.
// Saves are atomic and durable: a temporary file in the same folder, synced, renamed over the old
// one, and the folder synced so that the rename itself survives a power cut.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Files {
public:
    static Files* getInstance();

    // The content folder (absolute path, no trailing slash needed).
    void setContentRoot(const std::string& folder);
    const std::string& getContentRoot() const { return contentRoot; }

    // The save folder; `saveFolder` ends with '/' and creates the folder on first use.
    // Default: $XDG_DATA_HOME/<app name>/, else ~/.local/share/<app name>/, else
    // ./<app name>-data/. A relative folder is made absolute against the working folder when it is
    // set, so that its files are never taken for content names. An empty folder brings the default
    // back.
    void setSaveFolder(const std::string& folder);
    // The name of the application's folders (the default save folder's last part); set it
    // before the save folder is first used.
    void setAppName(const std::string& name) { appName = name; }
    std::string saveFolder();

    // Content names that begin with `prefix` (for example "player/") are looked up below
    // `folder` instead of the content folder, prefix included: "player/a/1.jpg" is
    // `folder` + "player/a/1.jpg". Lets files that the game writes itself load by content name.
    // An empty `folder` stands for the save folder as it is when a name is looked up. A
    // later call for the same prefix replaces the earlier one.
    void mountFolder(const std::string& prefix, const std::string& folder);
    // Forgets the content root, the save folder and every mount, as at start-up (tests).
    void resetFolders();

    // The absolute path of content name `name`, or nothing when the name is refused (absolute,
    // empty, or leaving the content folder through "..") or no such file exists.
    std::optional<std::string> contentPath(const std::string& name) const;
    // Whether `name` stays inside the content folder.
    static bool isSafeContentName(const std::string& name);

    // Whole-file reads. An absolute path is read as it is; any other name is content.
    // Nothing when the file cannot be read.
    std::optional<std::vector<uint8_t>> readBytes(const std::string& pathOrName) const;
    std::optional<std::string> readText(const std::string& pathOrName) const;
    bool fileExists(const std::string& pathOrName) const;
    // Whether `pathOrName` is found missing for the first time since the content root was set:
    // every loader asks before it says that a file is missing, so that one missing file gives one
    // line however many screens, scene nodes and loaders need it.
    bool isFirstReportOfMissing(const std::string& pathOrName);

    // Replaces the file at absolute `path` with `data` atomically; false (and one log line naming
    // the step, errno left at its cause) when any step fails. The file then holds its old content
    // whole, except after a failed folder sync, when it holds the new content whole but may not
    // survive a power cut.
    [[nodiscard]] static bool writeFileAtomically(const std::string& path, const std::string& data);
    // A host whose save folder is a working copy of storage that takes the files later (the
    // browser's) hands every atomic write that succeeded on from there: the listener gets the
    // path and the write's number (1, 2, ... in the order of the writes), and the host tells
    // through reportHandedOnSaves how they fared. Until then such a write is pending. Null for
    // none: every write is then complete when writeFileAtomically returns.
    static void setSaveListener(
        std::function<void(const std::string& path, uint64_t number)> listener);
    // From the host: the writes numbered up to `upTo` are in its storage (`failure` empty), or
    // could not be put there (`failure` says why, in words for the player). The storage holds
    // the whole folder once a later write is stored, so a stored number also settles every
    // earlier one, failed or not.
    static void reportHandedOnSaves(uint64_t upTo, const std::string& failure);
    // The number of the last write handed on; 0 before the first, and always without a listener.
    static uint64_t lastHandedOnSave();
    // How write `number` (from lastHandedOnSave; 0 for one not handed on, which is complete)
    // stands: pending until the host reports it, then stored (`failure` empty) or failed.
    struct HandedOnSave {
        bool pending = false;
        std::string failure;
    };
    static HandedOnSave handedOnSave(uint64_t number);

    // The steps of an atomic write, in order.
    enum class SaveStep { Create, Write, Sync, Rename, FolderSync };
    // Makes `step` of every later atomic write fail as if its system call had failed with
    // `cause` (an errno value), so that tests can check what each failure leaves behind and says;
    // nothing restores normal writes.
    static void failSaveStepForTesting(std::optional<SaveStep> step, int cause = EIO);

    // Creates a folder and its parents, each folder made synced into its parent; true if it
    // exists afterwards.
    static bool createDirectories(const std::string& folder);
    // Puts the entries of `folder` (files made, renamed or removed in it) on disk; false, with
    // errno, when that fails.
    [[nodiscard]] static bool syncFolder(const std::string& folder);
    // Puts the content of the file at `path` on disk; false, with errno, when that fails.
    [[nodiscard]] static bool syncFile(const std::string& path);

private:
    std::optional<std::string> resolve(const std::string& pathOrName) const;

    struct Mount {
        std::string prefix;
        std::string folder;  // ends with '/'; empty for the save folder
    };

    std::string contentRoot;
    std::string saveFolderPath;
    std::string appName = "app";
    std::vector<Mount> mounts;
    std::set<std::string> reportedMissing;
};

}  // namespace engine
