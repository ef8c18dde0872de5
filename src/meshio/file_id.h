// A file known by what it is, not by its name.
#pragma once

// A file by its device and inode: the same file under any name, link or hard link.
struct FileId
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileId&) const = default;
};
