// The process's DLL search, narrowed before anything is loaded by name.
#pragma once

// Keeps the program's own folder and the current folder out of the DLL
// search, leaving the system folder: a self-extractor usually runs from a
// folder anyone can write to. Process-wide; calls that the system lacks are
// skipped.
void restrict_dll_search();
