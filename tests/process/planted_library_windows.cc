// A DLL that does nothing, beside the test program: as someone who can write to a program's
// folder would plant one there, under a name the program or a system DLL loads by.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE /*self*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
