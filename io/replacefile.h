#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tollendar {

enum class WaitForDisk { No, Yes };

// Replaces the file at path by the pieces, one after another: they go into a
// temporary file beside it, which is then renamed over it, so that readers
// see the old file or the new one, never a part. Links are kept and the
// file at the end of them replaced; a replaced file keeps its permissions.
// Refused: no name, a name holding a NUL, links in a circle, a folder, a
// device, pipe or socket, a file of the kernel's (/proc, /sys), a read-only
// file, a folder that does not exist. On failure the
// earlier file is untouched and no temporary is left behind; throws Error
// naming the file and the reason. The one exception: a writable file in a
// folder the user may not write into is rewritten in place; its room is
// taken first, so that a full disk leaves it as it was (and says so), and
// only a write that fails after that (a failing disk) cuts it.
// WaitForDisk::Yes returns only once the bytes are on the disk.
void replaceFile(const QString &path, const std::vector<QByteArray> &pieces, WaitForDisk wait = WaitForDisk::No);

// Every refusal of replaceFile that can be known before writing (the name,
// the folder, what stands there, a file another program holds), so that a
// set of files is checked before the first of them is written. Throws the
// Error replaceFile would.
void checkReplaceable(const QString &path);

// While one lives, a file that checkReplaceable passed is replaced without
// being looked at again: a set checked as one and then written at once.
class ChecksKept {
public:
    ChecksKept();
    ~ChecksKept();
    ChecksKept(const ChecksKept &) = delete;
    ChecksKept &operator=(const ChecksKept &) = delete;

private:
    bool owns_ = false;
};

} // namespace tollendar
