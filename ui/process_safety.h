// The process's own library search, narrowed before anything is loaded.
#pragma once

// Libraries loaded by name come from the system folder only, so a DLL put
// beside the program or into the current directory is never taken for a
// system one. Call first in WinMain.
void RestrictLibrarySearch();
