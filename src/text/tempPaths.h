// The private temporary files this process has in flight (a file being
// written beside its target, a document's converted text), so that a signal
// that ends the program can remove them before it does.
#pragma once

namespace Parlune {

// Keeps a copy of `path` until released; the slot to release, or -1 when the
// path is too long or every slot is taken (the file is then only removed on
// the ways out the program itself takes).
int holdTempPath(const char* path);

// Forgets the path of `slot` (-1 is ignored); call once the file is renamed
// into place or removed (a signal in between finds nothing under the path).
void releaseTempPath(int slot);

// Removes every file still held. Async-signal-safe: only unlink() and reads of
// fixed storage.
void removeHeldTempPaths();

}  // namespace Parlune
