#pragma once
// Files through the system's own calls: facts and stamps of a file, an unbuffered
// handle, deleting and linking, and the path form the system takes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lumenra::platform {

// True where the file system takes paths without regard to letter case (Windows).
bool PathsIgnoreCase();

// What a writer needs to know about a file before replacing it, from one lookup that
// does not follow a symbolic link.
struct FileFacts {
    bool exists = false;    // something (file, folder, link) has this name
    bool link = false;      // it is a symbolic link
    bool readOnly = false;  // an existing regular file that may not be written (see IsReadOnlyFile)
    unsigned mode = 0;      // POSIX permission bits
};
FileFacts InspectFile(const QString &path);

// True for an existing file that its owner marked as not to be written: no write
// permission for its owner or for this process (POSIX), or the read-only attribute
// (Windows). A rename would replace such a file regardless, so writers ask first.
bool IsReadOnlyFile(const QString &path);

// A file handle without buffering of its own; every call returns 0 or a system error.
class NativeFile {
public:
    enum class Mode {
        Read,       // existing file, read only
        Truncate,   // created or emptied, write only
        Append,     // created as needed, writes go to the end
        ReadWrite,  // created as needed, not emptied, position at the first byte
    };

    NativeFile() = default;
    ~NativeFile();
    NativeFile(const NativeFile &) = delete;
    NativeFile &operator=(const NativeFile &) = delete;

    int open(const QString &path, Mode mode);
    bool isOpen() const;
    // Reads from the current position to the end of the file.
    int readAll(QByteArray &out);
    // The file's size in bytes.
    int size(qint64 &out);
    // Reads up to length bytes at offset without moving the position; got is less than
    // length only at the end of the file. Calls on one file may run on several threads.
    int readAt(qint64 offset, char *out, qint64 length, qint64 &got);
    // Writes all bytes (repeating partial writes).
    int write(QByteArrayView bytes);
    // Ends the file at size bytes.
    int truncate(qint64 size);
    // Forces written data to the disk.
    int flush();
    // Starts writing the data written so far to the disk without waiting for it (Linux:
    // sync_file_range). Only a hint, for a file about to be renamed over another: ext4
    // does that work inside such a rename otherwise. Nothing happens elsewhere.
    void startWriteback();
    // Gives the open file the permission bits of another file (POSIX: fchmod; a no-op
    // on Windows). Keeps a replaced file's permissions without a second path lookup.
    int setModeOf(const FileFacts &facts);
    // Closes the handle; a handle still open at destruction is closed silently.
    int close();

private:
#ifdef Q_OS_WIN
    void *handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Deletes a file; 0 or the system error.
int RemoveFile(const QString &path);

// Gives the existing file a second name, link (a hard link: both names share the same
// bytes until one of them is replaced by a rename); 0 or the system error (file systems
// without links, such as FAT32 or many network shares, refuse it).
int MakeHardLink(const QString &existing, const QString &link);

// What tells a file's version apart cheaply: a rewrite changes the time, a replacement
// by rename the identity (where the system gives one without opening the file).
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;   // last write time in the system's finest unit
    quint64 identity = 0;  // inode number (POSIX); 0 on Windows
    bool operator==(const FileStamp &) const = default;
};
FileStamp StampOf(const QString &path);

// Windows: the form of an absolute path that the system's file functions take beyond
// MAX_PATH ("\\?\C:\..." or "\\?\UNC\server\share\..."), with "/" turned into "\"
// and "." and ".." resolved, for paths too long for the plain form; a shorter path in its
// native form. Elsewhere the path as it is.
QString SystemPath(const QString &path);

}  // namespace lumenra::platform
