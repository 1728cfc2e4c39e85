// What a replacing file takes over from the file it replaces, beside the bytes: the owner and
// group, the permission bits, and the extended attributes, the access list among them
// (system.posix_acl_access), so that a rewritten file is the same file to everyone who could use
// it before. Root gives the new file to the earlier owner; another user can only keep the group,
// when the user is in it, and the new file is then the user's, without the earlier group's
// rights handed to another group. Set-user-ID and set-group-ID bits and file capabilities are
// not taken over: the system clears them too whenever a file is written.
#pragma once

#include <sys/stat.h>

#include "platform/files/descriptor_posix.h"

namespace unzrp {

// `to` is the new file, `earlier` the replaced one's facts; `from` is the replaced file opened
// for reading, or invalid when it cannot be (its attributes are then left). A file system without
// modes or attributes, and an attribute the user may not set, are no reason to stop. Returns 0,
// or the errno of a failure that is one (a failing disk): the new file would not be like the
// earlier one.
int KeepOwnerAndAttributes(const Descriptor& from, int to, const struct stat& earlier);

}  // namespace unzrp
