#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace card {

// The system's file operations under the card file routines: one implementation per system, in
// the system's folder (posix/posix_file_layer.cpp, windows/windows_file_layer.cpp). Names are
// UTF-8. Every operation returns 0 on success or the run time's error code for its failure (see
// file_error.h), which the routines raise as they are; no operation ever waits on a pipe, a
// device or another program.
using FileHandle = std::intptr_t;

// What a name to save to stands for.
enum class TargetKind {
    Missing,     // nothing by that name, in a folder that exists
    RegularFile, // an existing regular file
    Other,       // a folder, pipe, device or socket: never written
};

struct SaveTarget {
    std::string path; // the name with symbolic links followed: the file to write
    TargetKind kind = TargetKind::Missing;
    // The existing file as inspected, which every later open of it must find again, where the
    // system tells files apart by device and number.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

struct FileLayer {
    // An existing regular file, for reading; anything else is refused with FileAccessDenied.
    std::function<int(const std::string& path, FileHandle& file, std::uint64_t& size)>
        openForReading;
    // Moves up to count bytes; moved 0 is the end of the file.
    std::function<int(FileHandle file, void* buffer, std::size_t count, std::size_t& moved)> read;
    // Moves up to count bytes; moved 0 without an error means no byte could be written.
    std::function<int(FileHandle file, const void* buffer, std::size_t count, std::size_t& moved)>
        write;
    // Pushes what was written down to the disk.
    std::function<int(FileHandle file)> flush;
    std::function<int(FileHandle file)> close;

    // Resolves a name to save to; a missing folder is InvalidFilename.
    std::function<int(const std::string& path, SaveTarget& target)> inspectTarget;
    // A new, empty file in the target's folder, carrying the existing target's owner, group and
    // rights where the system keeps them on the file itself; no one else may open it meanwhile.
    // Its name is short and unique, or empty where the system makes the file without one until
    // nameTemporary. FileAccessDenied, with nothing made, where the folder allows no new file or
    // where a new file could not stand in for the existing one (it has further links, or rights
    // that the user cannot give a new file exactly): the save then writes in place.
    std::function<int(const SaveTarget& target, FileHandle& file, std::string& temporaryName)>
        createTemporaryBeside;
    // Gives the complete temporary file a name beside the target, if it has none yet.
    std::function<int(FileHandle file, const SaveTarget& target, std::string& temporaryName)>
        nameTemporary;
    // Moves the complete temporary file over the target in one step; FileAccessDenied only
    // where nothing has changed. Where the system keeps the old file under a spare name on the
    // way, that name comes back in spare, still to be removed.
    std::function<int(const std::string& temporaryName, const SaveTarget& target,
                      std::string& spare)>
        replace;
    std::function<int(const std::string& name)> remove;

    // The existing regular target, for writing in place from its start, where no new file can
    // replace it; refused as the system refuses writing to it, and with FileAccessDenied where
    // another file has taken its name since it was inspected.
    std::function<int(const SaveTarget& target, FileHandle& file)> openForWritingInPlace;
    std::function<int(FileHandle file, std::uint64_t size)> truncate;
};

const FileLayer& SystemFileLayer();

} // namespace card
