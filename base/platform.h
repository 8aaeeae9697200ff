#pragma once
// The few calls that differ between Windows and other systems.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lumenra::platform {

// Windows: posts WM_SYSCOMMAND/SC_CLOSE to the first top-level window of class
// "#32770" titled "自定义数据管理器" (DZH's custom-data manager) and returns at once.
// Elsewhere it does nothing.
void CloseDataManagerDialog();

// True when a rename over this existing file was refused because another program
// holds it open (Windows sharing violation or access denied on an open file).
bool IsRenameRefusedByOpenFile(int systemError);

// System error codes below are errno values, or GetLastError() values on Windows.
// 0 means success.

// The system's own description of an error code.
QString ErrorText(int systemError);

// True when the error says that the file itself does not exist (as opposed to a
// folder on the way to it).
bool IsFileNotFoundError(int systemError);
// True when the error says that a folder on the way does not exist or is no folder.
bool IsPathNotFoundError(int systemError);
// True when the error says that the file is locked or the right to use it is missing.
bool IsAccessDeniedError(int systemError);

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
    // Writes all bytes (repeating partial writes).
    int write(QByteArrayView bytes);
    // Ends the file at size bytes.
    int truncate(qint64 size);
    // Forces written data to the disk.
    int flush();
    // Closes the handle; a handle still open at destruction is closed silently.
    int close();

private:
#ifdef Q_OS_WIN
    void *handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Renames from over to, replacing an existing to. writeThrough: return only when the
// rename is on the disk (Windows), or sync the folder afterwards (elsewhere).
int RenameReplacing(const QString &from, const QString &to, bool writeThrough);

// Deletes a file; 0 or the system error.
int RemoveFile(const QString &path);

// The mode bits of an existing file copied onto another (POSIX only; a no-op on
// Windows). Keeps a replaced file's permissions. Errors are ignored.
void CopyPermissions(const QString &fromExisting, const QString &to);

}  // namespace lumenra::platform
