#include "card/file_error.h"
#include "file_layer.h"
#include "windows_file_error.h"
#include "windows_file_name.h"

#include <windows.h>

#include <algorithm>
#include <random>

namespace card {

namespace {

int LastError() {
    return FileErrorCodeFor(::GetLastError());
}

HANDLE Handle(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

// Names arrive as UTF-8; the wide API takes any letter, whatever the ANSI code page.
bool Widen(const std::string& name, std::wstring& wide) {
    if (name.empty()) {
        return false;
    }
    const int size = static_cast<int>(name.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    wide.assign(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(), length);
    return wide.find(L'\0') == std::wstring::npos;
}

// Everything up to the last separator, drive letters included: where a name beside it goes.
std::string FolderPrefixOf(const std::string& path) {
    const auto end = path.find_last_of("/\\:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// Opens an existing file without ever waiting on it; only a file on a disk is kept, never a
// folder, a pipe or a device such as CON or NUL. A name that says it is a device or a pipe is not
// even opened.
int OpenDiskFile(const std::string& path, DWORD access, DWORD share, FileHandle& file) {
    std::wstring name;
    if (!Widen(path, name)) {
        return InvalidFilename;
    }
    if (NamesDeviceOrPipe(path)) {
        return FileAccessDenied;
    }
    const HANDLE handle = ::CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool refused = ::GetFileType(handle) != FILE_TYPE_DISK ||
                         !::GetFileInformationByHandle(handle, &information) ||
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Windows refuses to write a read-only file; so do we where the file system would not
    // (Wine run by root, for one).
    const bool readOnly = (access & GENERIC_WRITE) != 0 &&
                          (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (refused || readOnly) {
        ::CloseHandle(handle);
        return FileAccessDenied;
    }
    file = reinterpret_cast<FileHandle>(handle);
    return 0;
}

int OpenForReading(const std::string& path, FileHandle& file, std::uint64_t& size) {
    const int code = OpenDiskFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, file);
    LARGE_INTEGER length{};
    if (code == 0 && ::GetFileSizeEx(Handle(file), &length)) {
        size = static_cast<std::uint64_t>(length.QuadPart);
    }
    return code;
}

DWORD Chunk(std::size_t count) {
    return static_cast<DWORD>(std::min<std::size_t>(count, MAXDWORD));
}

int Read(FileHandle file, void* buffer, std::size_t count, std::size_t& moved) {
    DWORD n = 0;
    if (!::ReadFile(Handle(file), buffer, Chunk(count), &n, nullptr)) {
        return LastError();
    }
    moved = n;
    return 0;
}

int Write(FileHandle file, const void* buffer, std::size_t count, std::size_t& moved) {
    DWORD n = 0;
    if (!::WriteFile(Handle(file), buffer, Chunk(count), &n, nullptr)) {
        return LastError();
    }
    moved = n;
    return 0;
}

int Flush(FileHandle file) {
    return ::FlushFileBuffers(Handle(file)) ? 0 : LastError();
}

int Close(FileHandle file) {
    return ::CloseHandle(Handle(file)) ? 0 : LastError();
}

int InspectTarget(const std::string& path, SaveTarget& target) {
    std::wstring name;
    if (!Widen(path, name)) {
        return InvalidFilename;
    }
    target.path = path;
    if (NamesDeviceOrPipe(path)) {
        target.kind = TargetKind::Other;
        return 0;
    }
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            return FileErrorCodeFor(error);
        }
        target.kind = TargetKind::Missing;
        return 0;
    }
    target.kind =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TargetKind::Other : TargetKind::RegularFile;
    return 0;
}

// A short name, so that any name the folder accepts for the target leaves room for it.
std::string UnusedNameBeside(const std::string& path) {
    static std::minstd_rand random(std::random_device{}());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = FolderPrefixOf(path) + ".ocb-";
    for (int k = 0; k < 6; ++k) {
        name += letters[random() % (sizeof letters - 1)];
    }
    return name;
}

// What a replaced file keeps of its attributes; read-only files are never replaced.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

DWORD AttributesForNewFile(const SaveTarget& target) {
    std::wstring name;
    if (target.kind != TargetKind::RegularFile || !Widen(target.path, name)) {
        return FILE_ATTRIBUTE_NORMAL;
    }
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & KeptAttributes) == 0) {
        return FILE_ATTRIBUTE_NORMAL;
    }
    return attributes & KeptAttributes;
}

// Makes a new file under an unused name beside path; no existing file is ever taken over.
int ReserveNameBeside(const std::string& path, DWORD attributes, HANDLE& handle,
                      std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = UnusedNameBeside(path);
        std::wstring wide;
        if (!Widen(candidate, wide)) {
            return InvalidFilename;
        }
        handle =
            ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            name = candidate;
            return 0;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            return LastError();
        }
    }
    return LastError();
}

int CreateTemporaryBeside(const SaveTarget& target, FileHandle& file, std::string& name) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const int code = ReserveNameBeside(target.path, AttributesForNewFile(target), handle, name);
    if (code == 0) {
        file = reinterpret_cast<FileHandle>(handle);
    }
    return code;
}

// Made with its name already.
int NameTemporary(FileHandle, const SaveTarget&, std::string&) {
    return 0;
}

bool Exists(const std::wstring& name) {
    return ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The existing file gives way to the new one, which takes over its access rights. The old one is
// first kept under a spare name, reserved beforehand so that no other file can be in its way,
// which the save removes once the new file is in place.
int ReplaceExisting(const std::wstring& temporary, const std::wstring& target,
                    const std::string& targetPath, std::string& keptOld) {
    HANDLE reserved = INVALID_HANDLE_VALUE;
    std::string spareName;
    if (const int code = ReserveNameBeside(targetPath, FILE_ATTRIBUTE_NORMAL, reserved, spareName);
        code != 0) {
        return code;
    }
    ::CloseHandle(reserved);
    std::wstring spare;
    Widen(spareName, spare);
    if (::ReplaceFileW(target.c_str(), temporary.c_str(), spare.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr)) {
        keptOld = spareName;
        return 0;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The old file is under the spare name and the new one could not take its place.
        ::MoveFileExW(spare.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    // Once the old file has its own name again the spare is only the empty reserved file; until
    // then it is the one copy of the old file, and stays.
    if (Exists(target)) {
        ::DeleteFileW(spare.c_str());
    }
    return FileErrorCodeFor(error);
}

int Replace(const std::string& temporaryName, const SaveTarget& target, std::string& spare) {
    std::wstring temporary;
    std::wstring name;
    if (!Widen(temporaryName, temporary) || !Widen(target.path, name)) {
        return InvalidFilename;
    }
    if (target.kind == TargetKind::RegularFile) {
        return ReplaceExisting(temporary, name, target.path, spare);
    }
    return ::MoveFileExW(temporary.c_str(), name.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastError();
}

int Remove(const std::string& name) {
    std::wstring wide;
    if (!Widen(name, wide)) {
        return InvalidFilename;
    }
    return ::DeleteFileW(wide.c_str()) ? 0 : LastError();
}

// Others may go on reading the file, but no other program may write it meanwhile.
int OpenForWritingInPlace(const SaveTarget& target, FileHandle& file) {
    return OpenDiskFile(target.path, GENERIC_WRITE, FILE_SHARE_READ, file);
}

int Truncate(FileHandle file, std::uint64_t size) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(Handle(file), position, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(Handle(file))) {
        return LastError();
    }
    return 0;
}

} // namespace

const FileLayer& SystemFileLayer() {
    static const FileLayer layer{
        OpenForReading,
        Read,
        Write,
        Flush,
        Close,
        InspectTarget,
        CreateTemporaryBeside,
        NameTemporary,
        Replace,
        Remove,
        OpenForWritingInPlace,
        Truncate,
    };
    return layer;
}

} // namespace card
