#pragma once
// The few calls that differ between Windows and other systems: one header, one source
// file per system (platform_win.cpp, platform_posix.cpp); <windows.h> is included in
// platform_win.cpp only.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdio>

namespace lumenra::platform {

// Windows: posts WM_SYSCOMMAND/SC_CLOSE to the first top-level window of class
// "#32770" titled "自定义数据管理器" (DZH's custom-data manager) and returns at once.
// Elsewhere it does nothing.
void CloseDataManagerDialog();

// True where the file system takes paths without regard to letter case (Windows).
bool PathsIgnoreCase();

// POSIX: ignores SIGXFSZ, so that a write past a file-size limit (ulimit -f) fails
// with EFBIG and is reported, instead of ending the process half-way. Elsewhere a no-op.
void IgnoreFileSizeLimitSignal();

// True when a rename over this existing file was refused because another program
// holds it open (Windows sharing violation or access denied on an open file).
bool IsRenameRefusedByOpenFile(int systemError);

// System error codes below are errno values, or GetLastError() values on Windows.
// 0 means success.

// The system's code for "no such file" (ENOENT, ERROR_FILE_NOT_FOUND).
extern const int kFileNotFoundError;
// The system's code for "not enough memory" (ENOMEM, ERROR_NOT_ENOUGH_MEMORY).
extern const int kOutOfMemoryError;

// The system's own description of an error code.
QString ErrorText(int systemError);

// True when the error says that the file itself does not exist (as opposed to a
// folder on the way to it).
bool IsFileNotFoundError(int systemError);
// True when the error says that a folder on the way does not exist or is no folder.
bool IsPathNotFoundError(int systemError);
// True when the error says that the file is locked or the right to use it is missing.
bool IsAccessDeniedError(int systemError);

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
// The system error that stands for "may not be written" (EACCES, ERROR_ACCESS_DENIED).
int AccessDeniedError();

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

// Renames from over to, replacing an existing to. writeThrough: return only when the
// rename is on the disk (Windows), or sync the folder afterwards (elsewhere).
int RenameReplacing(const QString &from, const QString &to, bool writeThrough);

// Makes the renames into a folder durable: POSIX syncs the folder. Windows makes each
// rename durable by itself (writeThrough) and does nothing here.
void SyncFolder(const QString &folder);
// True where RenameReplacing's writeThrough is a SyncFolder afterwards, so that several
// renames into one folder can share a single one.
bool RenameDurableBySyncFolder();

// True where a file may be renamed over while this program holds it open (POSIX). The
// old file's storage is then given back when the last handle closes, so a writer can
// leave that work to another thread instead of paying for it inside the rename.
bool RenameOverOpenFileIsAtomic();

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
    qint64 modified = 0;  // last write time in the system's finest unit
    quint64 identity = 0; // inode number (POSIX); 0 on Windows
    bool operator==(const FileStamp &) const = default;
};
FileStamp StampOf(const QString &path);


// Asks the system to back a large buffer that is about to be filled with large pages
// (Linux: transparent huge pages), which saves most of the page faults of its first
// touch and much of the cost of giving it back. Only a hint: nothing else changes, and
// where it is not supported nothing happens.
void PreferLargePages(void *data, qsizetype bytes);

// True when the stream (stdout, stderr) is a terminal, not a file or a pipe.
bool IsTerminal(std::FILE *stream);

// Standard output and error without line-break translation (Windows turns LF into CR LF
// in text mode, which would double the CR of CR LF text). Elsewhere it does nothing.
void SetStandardStreamsBinary();

// Windows: true when Explorer started the program (a double-click, a shortcut, the
// Start menu) in a console made for it alone, which closes when it ends; false when it
// shares the console of a command prompt, has none, or was started by another program
// (a scheduled task). Elsewhere false.
bool HasOwnConsole();

// Windows: the form of an absolute path that the system's file functions take beyond
// MAX_PATH ("\\?\C:\..." or "\\?\UNC\server\share\..."), with "/" turned into "\"
// and "." and ".." resolved, for paths too long for the plain form; a shorter path in its
// native form. Elsewhere the path as it is.
QString SystemPath(const QString &path);

// Code page 936 conversion of text that is not pure ASCII (codec.h handles the rest):
// the system's own conversion on Windows, Qt's "GBK" converter elsewhere.
QString DecodeCodePage936(QByteArrayView bytes);
QByteArray EncodeCodePage936(QStringView text);

// One run of a program to its end, for the benchmark: no standard input, standard output
// and error into outputPath.
struct MeasuredRun {
    int status = -1;         // exit status; -1 when it did not start or did not end normally
    double wallSeconds = 0;  // from the start to the end of the child
    long peakKb = 0;         // its peak resident set (peak working set on Windows)
};
MeasuredRun RunMeasured(const QStringList &command, const QString &outputPath);

}  // namespace lumenra::platform
